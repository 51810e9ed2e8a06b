// Synthesises the kill-effect preview sounds: writes one WAV file per effect
// (16-bit PCM, mono, 44100 Hz, canonical 44-byte header) into a folder, and
// a C++ source that embeds them with their effect names.
//   dori_kill_fx_sounds <wav folder> <source.cpp> <header to include>
// The output depends on nothing but this file and the shared synthesiser.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "../common/incbin.hpp"
#include "../common/synth.hpp"

namespace {

using dori_tools::synth::Cue;

std::vector<Cue> clips() {
  // name, length ms, pan (unused), tones {start, f0, f1, amp, attack, decay, harmonics},
  // noises {start, c0, c1, amp, attack, decay}
  return {
      {"gg", 520, 0, {{0, 523.3, 523.3, 1, 4, 120}, {140, 784, 784, 1, 4, 260}}, {}},
      {"grave", 900, 0, {{0, 110, 82, 1, 20, 420, 2}, {0, 220, 164, 0.3, 30, 300}}, {{0, 300, 120, 0.5, 40, 300}}},
      {"glitch", 420, 0, {{0, 1800, 300, 0.7, 1, 60, 3}, {120, 900, 2400, 0.6, 1, 50, 3}}, {{0, 6000, 2000, 0.6, 1, 80}}},
      {"katana", 480, 0, {{30, 3200, 2600, 0.4, 2, 220}}, {{0, 2000, 9000, 1, 20, 60}}},
      {"meteor", 850, 0, {{0, 180, 45, 1, 10, 380, 1}}, {{0, 4000, 200, 1, 60, 300}}},
      {"reaper", 800, 0, {{0, 330, 160, 0.8, 60, 320, 2}, {0, 495, 240, 0.4, 60, 320}}, {{0, 900, 400, 0.4, 80, 260}}},
      {"shadow", 700, 0, {{0, 140, 120, 1, 120, 300}, {0, 147, 126, 0.8, 120, 300}}, {{0, 500, 300, 0.3, 150, 250}}},
      {"vortex", 900, 0, {{0, 200, 1600, 0.8, 100, 500, 1}}, {{0, 400, 3000, 0.7, 200, 400}}},
      {"jackpot", 700, 0, {{0, 1046.5, 1046.5, 1, 2, 60}, {90, 1318.5, 1318.5, 1, 2, 60},
                           {180, 1568, 1568, 1, 2, 60}, {270, 2093, 2093, 1, 2, 260}}, {}},
      {"orbital", 820, 0, {{0, 1400, 90, 1, 5, 300, 1}}, {{120, 3000, 150, 1, 10, 320}}},
      {"phoenix", 880, 0, {{0, 440, 1320, 0.8, 40, 400, 1}}, {{0, 1200, 5000, 0.6, 30, 380}}},
      {"shatter", 600, 0, {{0, 4200, 3900, 0.4, 1, 90}, {20, 5600, 5200, 0.3, 1, 70}}, {{0, 7000, 3000, 1, 1, 160}}},
      {"thunder", 900, 0, {{0, 60, 40, 0.6, 5, 500}}, {{0, 2500, 150, 1, 2, 420}}},
      {"tornado", 900, 0, {{0, 300, 500, 0.3, 200, 500}}, {{0, 600, 2400, 1, 250, 400}}},
      {"blackhole", 900, 0, {{0, 900, 40, 1, 30, 600, 2}}, {{0, 1500, 100, 0.5, 50, 500}}},
      {"frostbite", 700, 0, {{0, 2637, 2637, 0.6, 2, 250}, {60, 3520, 3520, 0.5, 2, 230}}, {{0, 8000, 6000, 0.5, 5, 200}}},
      {"supernova", 900, 0, {{0, 80, 40, 1, 3, 500, 1}, {0, 2000, 600, 0.5, 3, 300}}, {{0, 5000, 300, 1, 2, 450}}},
      {"lineclear", 600, 0, {{0, 659.3, 659.3, 1, 2, 70}, {80, 880, 880, 1, 2, 70}, {160, 1318.5, 1318.5, 1, 2, 240, 1}}, {}},
      {"voxelbreak", 480, 0, {{0, 260, 180, 0.7, 1, 90, 2}}, {{0, 1800, 900, 1, 1, 110}, {120, 1500, 700, 0.7, 1, 90}}},
      {"cuberocket", 900, 0, {{0, 150, 600, 0.6, 30, 500, 1}}, {{0, 800, 4000, 1, 40, 450}}},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: dori_kill_fx_sounds <wav folder> <source.cpp> <header>\n";
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> list;
  for (const Cue& clip : clips()) {
    list.emplace_back(clip.name, dori_tools::synth::wav_bytes(dori_tools::synth::render(clip, 0.8), 0, 1));
  }
  return dori_tools::synth::write_embedded({"tools/kill_fx_sounds", "dori_kill_fx_sound_", "KillFxClip",
                                            "dori_launcher::screens::cosmetic_ui", "kill_fx_clips"},
                                           std::filesystem::absolute(argv[1]), argv[2], argv[3], list);
}
