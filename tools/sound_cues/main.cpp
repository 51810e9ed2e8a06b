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

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A partial: a pitch gliding exponentially from f0 to f1 over the cue, a
// linear attack, then an exponential decay; `harmonics` adds odd overtones
// for a buzzier colour.
struct Tone {
  double start_ms;
  double f0;
  double f1;
  double amp;
  double attack_ms;
  double decay_ms;
  int harmonics = 0;
};

// Band-limited noise: white noise through a resonant band-pass whose centre
// glides from c0 to c1, with the same envelope shape as a tone.
struct Noise {
  double start_ms;
  double c0;
  double c1;
  double amp;
  double attack_ms;
  double decay_ms;
};

struct Cue {
  std::string name;
  double length_ms;
  double pan;  // -1 left .. 1 right
  std::vector<Tone> tones;
  std::vector<Noise> noises;
};

double envelope(double t_ms, double start, double attack, double decay) {
  const double t = t_ms - start;
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Mono samples in [-1, 1], peak-normalised to `peak`, with a 4 ms fade at the end.
std::vector<double> render(const Cue& cue, double peak) {
  const auto frames = static_cast<std::size_t>(std::lround(cue.length_ms * kRate / 1000.0));
  std::vector<double> out(frames, 0.0);
  const double length_s = cue.length_ms / 1000.0;
  for (const Tone& tone : cue.tones) {
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      const double t_ms = 1000.0 * static_cast<double>(i) / kRate;
      const double freq = tone.f0 * std::pow(tone.f1 / tone.f0, t_ms / 1000.0 / length_s);
      phase += kTwoPi * freq / kRate;
      double wave = std::sin(phase);
      for (int h = 1; h <= tone.harmonics; ++h) wave += std::sin(phase * (2 * h + 1)) / (2 * h + 1);
      out[i] += tone.amp * wave * envelope(t_ms, tone.start_ms, tone.attack_ms, tone.decay_ms);
    }
  }
  std::uint64_t x = dori_tools::fnv1a(cue.name);
  for (const Noise& noise : cue.noises) {
    double low = 0;
    double band = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      const double white = static_cast<double>(x >> 11) / 9007199254740992.0 * 2 - 1;
      const double t_ms = 1000.0 * static_cast<double>(i) / kRate;
      const double centre = noise.c0 * std::pow(noise.c1 / noise.c0, t_ms / cue.length_ms);
      // State-variable filter, Q about 2.
      const double f = 2 * std::sin(std::numbers::pi * std::min(centre, kRate / 6.0) / kRate);
      low += f * band;
      const double high = white - low - 0.5 * band;
      band += f * high;
      out[i] += noise.amp * band * envelope(t_ms, noise.start_ms, noise.attack_ms, noise.decay_ms);
    }
  }
  double max = 0;
  for (double v : out) max = std::max(max, std::abs(v));
  const double gain = max > 0 ? peak / max : 0;
  const std::size_t fade = std::min<std::size_t>(frames, kRate * 4 / 1000);
  for (std::size_t i = 0; i < frames; ++i) {
    out[i] *= gain;
    if (i + fade >= frames) out[i] *= static_cast<double>(frames - 1 - i) / static_cast<double>(fade);
  }
  return out;
}

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::string wav_bytes(const std::vector<double>& mono, double pan) {
  const double angle = (pan + 1) * std::numbers::pi / 4;
  const double gains[2] = {std::cos(angle) * std::numbers::sqrt2, std::sin(angle) * std::numbers::sqrt2};
  const auto data_size = static_cast<std::uint32_t>(mono.size() * 4);
  std::string out = "RIFF";
  put32(out, 36 + data_size);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 2);
  put32(out, kRate);
  put32(out, kRate * 4);
  put16(out, 4);
  put16(out, 16);
  out += "data";
  put32(out, data_size);
  for (double v : mono) {
    for (double g : gains) {
      const double s = std::clamp(v * g, -1.0, 1.0) * 32767.0;
      put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s))));
    }
  }
  return out;
}

// Five variants of a family: lengths spread evenly over [shortest, longest],
// pitches a few semitones apart, panned slightly apart.
template <class Make>
void family(std::vector<Cue>& cues, const std::string& name, double shortest, double longest, Make make) {
  static constexpr std::array<int, 5> kSemitones = {0, 2, -2, 3, -3};
  static constexpr std::array<double, 5> kPans = {0, 0.12, -0.12, 0.2, -0.2};
  for (int i = 0; i < 5; ++i) {
    const double r = std::pow(2.0, kSemitones[i] / 12.0);
    Cue cue{i == 0 ? name : name + "_" + std::to_string(i), shortest + (longest - shortest) * i / 4.0, kPans[i], {}, {}};
    make(cue, r);
    cues.push_back(std::move(cue));
  }
}

Cue single(std::string name, double length_ms, std::vector<Tone> tones, std::vector<Noise> noises = {}) {
  return Cue{std::move(name), length_ms, 0, std::move(tones), std::move(noises)};
}

// The cues in table order.
std::vector<Cue> cue_list() {
  std::vector<Cue> cues;
  family(cues, "back", 120, 190, [](Cue& c, double r) {
    c.tones = {{0, 900 * r, 560 * r, 1, 3, 38}, {0, 1800 * r, 1120 * r, 0.25, 2, 20}};
  });
  family(cues, "click", 125, 185, [](Cue& c, double r) {
    c.tones = {{0, 1750 * r, 1600 * r, 0.7, 1, 14}, {0, 620 * r, 560 * r, 0.5, 1, 28}};
    c.noises = {{0, 3200 * r, 2400 * r, 0.8, 0.5, 5}};
  });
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
    c.noises = {{0, 5000, 5000, 0.3, 0.3, 2}};
  });
  family(cues, "tab", 115, 175, [](Cue& c, double r) {
    c.tones = {{0, 1200 * r, 1320 * r, 1, 2, 30}};
    c.noises = {{0, 2800 * r, 2800 * r, 0.4, 0.5, 4}};
  });
  family(cues, "toggle_off", 110, 180, [](Cue& c, double r) {
    c.tones = {{0, 990 * r, 990 * r, 1, 2, 22}, {45, 660 * r, 660 * r, 1, 2, 30}};
  });
  family(cues, "toggle_on", 110, 185, [](Cue& c, double r) {
    c.tones = {{0, 660 * r, 660 * r, 1, 2, 22}, {45, 990 * r, 990 * r, 1, 2, 30}};
  });
  return cues;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: dori_sound_cues <wav folder> <source.cpp> <header>\n";
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The bytes go in through the assembler; a digest of each file in the
  // source makes a compiler cache see a changed cue.
  std::ostringstream assembly;
  std::ostringstream table;
  std::ostringstream symbols;
  const std::vector<Cue> cues = cue_list();
  for (std::size_t i = 0; i < cues.size(); ++i) {
    const std::string bytes = wav_bytes(render(cues[i], 0.8), cues[i].pan);
    const std::filesystem::path file = folder / (cues[i].name + ".wav");
    if (!dori_tools::write_file(file, bytes)) {
      std::cerr << "cannot write " << file << "\n";
      return 1;
    }
    const std::string symbol = "dori_ui_sound_cue_" + std::to_string(i);
    assembly << dori_tools::incbin_line(symbol, file, bytes);
    symbols << "extern const unsigned char " << symbol << "[];\n";
    table << "      Cue{\"" << cues[i].name << "\", {" << symbol << ", " << bytes.size() << "}},\n";
  }
  std::ostringstream source;
  source << "// Generated at build time by tools/sound_cues; do not edit.\n"
         << "#include \"" << argv[3] << "\"\n\n"
         << "asm(\".section .rodata\\n\"\n" << assembly.str() << "    \".previous\\n\");\n\n"
         << "extern \"C\" {\n" << symbols.str() << "}\n\n"
         << "namespace dori_ui::ui_sounds {\n\n"
         << "std::span<const Cue> cue_table() {\n"
         << "  static const Cue table[] = {\n" << table.str() << "  };\n"
         << "  return table;\n}\n\n}  // namespace dori_ui::ui_sounds\n";
  if (!dori_tools::write_file(argv[2], source.str())) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
