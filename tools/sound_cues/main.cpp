// Synthesises the interface sound cues: writes one WAV file per cue
// (16-bit PCM, stereo, 44100 Hz, canonical 44-byte header) into a folder,
// and a C++ source that embeds them with their names in table order.
//   dori_sound_cues <wav folder> <source.cpp> <header to include>
// The output depends on nothing but this file: no clock, no system random.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "../common/incbin.hpp"
#include "../common/synth.hpp"

namespace {

using namespace dori_tools::synth;

// Five variants of a family: lengths spread evenly over [shortest, longest],
// pitches a few semitones apart, panned slightly apart.
template <class Make>
void family(std::vector<Cue>& cues, const std::string& name, double shortest, double longest, Make make) {
  // Read by the same index as the pans below; variant 0 keeps the base pitch and the centre.
  static constexpr std::array<int, 5> kSemitones = {0, 2, -2, 3, -3};
  static constexpr std::array<double, 5> kPans = {0, 0.12, -0.12, 0.2, -0.2};
  for (int i = 0; i < 5; ++i) {
    // Turns semitones into a frequency ratio: +2 gives about 1.122, so 900 * r is about 1010.
    const double r = std::pow(2.0, kSemitones[i] / 12.0);
    // The first variant has the bare name, the others a suffix from _1 to _4. Dividing by 4 puts
    // the last one exactly on the longest length: "click" gets 125, 140, 155, 170 and 185.
    Cue cue{i == 0 ? name : name + "_" + std::to_string(i), shortest + (longest - shortest) * i / 4.0, kPans[i], {}, {}};
    // Name, length and pan are already set here; the callback fills in the tones and noises, and a
    // list it leaves alone stays empty.
    make(cue, r);
    cues.push_back(std::move(cue));
  }
}

// Builds a cue without variants, with pan 0; leaving out the noises gives a cue of tones alone.
Cue single(std::string name, double length_ms, std::vector<Tone> tones, std::vector<Noise> noises = {}) {
  return Cue{std::move(name), length_ms, 0, std::move(tones), std::move(noises)};
}

// The cues in table order.
std::vector<Cue> cue_list() {
  // The order of the calls below is the order of the embedded table, with each family's five
  // variants side by side.
  std::vector<Cue> cues;
  family(cues, "back", 120, 190, [](Cue& c, double r) {
    c.tones = {{0, 900 * r, 560 * r, 1, 3, 38}, {0, 1800 * r, 1120 * r, 0.25, 2, 20}};
  });
  family(cues, "click", 125, 185, [](Cue& c, double r) {
    c.tones = {{0, 1750 * r, 1600 * r, 0.7, 1, 14}, {0, 620 * r, 560 * r, 0.5, 1, 28}};
    c.noises = {{0, 3200 * r, 2400 * r, 0.8, 0.5, 5}};
  });
  // Both tones are multiplied by r, so their 3:2 relation (880 to 1320) holds in every variant.
  family(cues, "confirm", 230, 270, [](Cue& c, double r) {
    c.tones = {{0, 880 * r, 880 * r, 0.8, 4, 60, 1}, {85, 1320 * r, 1320 * r, 1, 4, 70, 1}};
  });
  family(cues, "drag", 130, 180, [](Cue& c, double r) {
    c.noises = {{0, 700 * r, 2600 * r, 1, 40, 50}};
    c.tones = {{0, 300 * r, 420 * r, 0.15, 30, 60}};
  });
  family(cues, "drop", 140, 205, [](Cue& c, double r) {
    c.tones = {{0, 320 * r, 110 * r, 1, 2, 45}};
    c.noises = {{0, 500 * r, 300 * r, 0.6, 1, 20}};
  });
  cues.push_back(single("error", 510, {{0, 330, 320, 1, 5, 90, 3}, {200, 247, 240, 1, 5, 120, 3}}));
  family(cues, "hover", 24, 27, [](Cue& c, double r) { c.tones = {{0, 2600 * r, 2500 * r, 1, 1, 6}}; });
  cues.push_back(single("launch", 3000,
                        {{300, 220, 220, 0.5, 900, 900}, {400, 277.2, 277.2, 0.4, 900, 900},
                         {500, 329.6, 329.6, 0.4, 900, 900}, {600, 440, 440, 0.35, 900, 800}},
                        {{0, 200, 4200, 1, 1300, 700}}));
  cues.push_back(single("launcher_start", 5200,
                        {{0, 261.6, 261.6, 0.6, 20, 1500}, {300, 329.6, 329.6, 0.55, 20, 1500},
                         {600, 392, 392, 0.5, 20, 1500}, {900, 523.3, 523.3, 0.45, 20, 1600},
                         {1200, 659.3, 659.3, 0.4, 20, 1800}, {0, 130.8, 130.8, 0.3, 1500, 2000}}));
  cues.push_back(single("menu_close", 490, {{0, 880, 400, 0.6, 10, 160}}, {{0, 3000, 900, 0.5, 20, 140}}));
  cues.push_back(single("menu_open", 720, {{0, 400, 900, 0.6, 60, 250}}, {{0, 900, 3200, 0.5, 80, 220}}));
  cues.push_back(single("notify", 1300,
                        {{0, 1046.5, 1046.5, 0.8, 3, 380}, {0, 2888, 2888, 0.15, 2, 120},
                         {180, 1318.5, 1318.5, 1, 3, 420}, {180, 3639, 3639, 0.15, 2, 130}}));
  family(cues, "page", 500, 550, [](Cue& c, double r) {
    c.noises = {{0, 500 * r, 3000 * r, 1, 180, 150}};
    c.tones = {{60, 520 * r, 700 * r, 0.1, 120, 150}};
  });
  family(cues, "slider", 19, 23, [](Cue& c, double r) {
    c.tones = {{0, 3200 * r, 3000 * r, 1, 0.5, 4}};
    // The 5000 values are not multiplied by r, so this noise is the same in all five variants
    // while the tone above shifts.
    c.noises = {{0, 5000, 5000, 0.3, 0.3, 2}};
  });
  family(cues, "tab", 115, 175, [](Cue& c, double r) {
    c.tones = {{0, 1200 * r, 1320 * r, 1, 2, 30}};
    c.noises = {{0, 2800 * r, 2800 * r, 0.4, 0.5, 4}};
  });
  // Mirrors toggle_on: the same 990 and 660 in the opposite order. Change the two together to keep
  // them a pair.
  family(cues, "toggle_off", 110, 180, [](Cue& c, double r) {
    c.tones = {{0, 990 * r, 990 * r, 1, 2, 22}, {45, 660 * r, 660 * r, 1, 2, 30}};
  });
  family(cues, "toggle_on", 110, 185, [](Cue& c, double r) {
    c.tones = {{0, 660 * r, 660 * r, 1, 2, 22}, {45, 990 * r, 990 * r, 1, 2, 30}};
  });
  return cues;
}

}  // namespace

// Returns 2 for a wrong number of arguments, before anything is rendered or written; otherwise the
// exit code is whatever write_embedded returns.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: dori_sound_cues <wav folder> <source.cpp> <header>\n";
    return 2;
  }
  // Pairs of cue name and WAV bytes. All cues are rendered into memory before write_embedded is
  // called.
  std::vector<std::pair<std::string, std::string>> clips;
  // Every cue is rendered with the same 0.8; the pan goes to wav_bytes rather than to render.
  for (const Cue& cue : cue_list()) clips.emplace_back(cue.name, wav_bytes(render(cue, 0.8), cue.pan));
  // The folder is made absolute against the working directory, so "out" run from /build becomes
  // /build/out; the other two arguments are passed on as typed.
  return write_embedded({"tools/sound_cues", "dori_ui_sound_cue_", "Cue", "dori_ui::ui_sounds", "cue_table"},
                        std::filesystem::absolute(argv[1]), argv[2], argv[3], clips);
}
