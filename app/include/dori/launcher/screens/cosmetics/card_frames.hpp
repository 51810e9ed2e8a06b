#pragma once
// The timing of an animated cloak card: which of its frames is due.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dori/core/data/gif_frames.hpp"

namespace dori_launcher::screens::cosmetic_ui {

// A frame shows for its delay, or 20 ms when that is 20 ms or less.
inline std::uint64_t effective_delay(const dori_core::data::gif_frames::Frame& frame) {
  return frame.delay_ms <= 20 ? 20 : frame.delay_ms;
}

// The sum of the effective delays.
inline std::uint64_t cycle_ms(const std::vector<dori_core::data::gif_frames::Frame>& frames) {
  std::uint64_t sum = 0;
  for (const auto& frame : frames) sum += effective_delay(frame);
  return sum;
}

// The frame due `elapsed_ms` after frame 0 began (0 without frames).
inline std::size_t due_frame(const std::vector<dori_core::data::gif_frames::Frame>& frames, std::uint64_t elapsed_ms) {
  std::uint64_t left = elapsed_ms % std::max<std::uint64_t>(cycle_ms(frames), 1);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::uint64_t delay = effective_delay(frames[i]);
    if (left < delay) return i;
    left -= delay;
  }
  return 0;
}

}  // namespace dori_launcher::screens::cosmetic_ui
