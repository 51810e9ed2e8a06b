#pragma once
// The embedded sound cues (tools/sound_cues writes them at build time) and
// their decoding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace dori_ui::ui_sounds {

// One recording: a canonical WAV file, 16-bit PCM, stereo, 44100 Hz.
struct Cue {
  std::string_view name;
  std::span<const std::uint8_t> wav;
};

// Interleaved stereo samples.
using Samples = std::vector<std::int16_t>;

inline constexpr int kRate = 44100;
inline constexpr int kChannels = 2;

// Every cue, in table order.
std::span<const Cue> cue_table();
// The table indexes of a family: the entry named `family` and every entry
// named family + "_" + one ASCII digit, in table order.
std::vector<std::size_t> family_entries(std::string_view family);
// The samples of a WAV file in the cue format; null when it is not one.
std::shared_ptr<const Samples> decode(std::span<const std::uint8_t> wav);

}  // namespace dori_ui::ui_sounds
