#pragma once
// The cloak texture card tests and benchmarks render.

#include <cstdint>

#include "dori/core/data/gif_frames.hpp"

namespace launcher_test {

// A 64 x 32 cloak texture: a red cloak with a yellow band and a blue lining;
// `shade` tells frames of one animation apart.
inline dori_core::data::gif_frames::Frame fixture_cape(std::uint8_t shade = 0) {
  dori_core::data::gif_frames::Frame frame;
  frame.image.width = 64;
  frame.image.height = 32;
  frame.image.pixels.assign(64 * 32 * 4, 0);
  for (std::uint32_t y = 0; y < 17; ++y) {
    for (std::uint32_t x = 0; x < 22; ++x) {
      std::uint8_t* p = &frame.image.pixels[(y * 64 + x) * 4];
      const bool band = y >= 7 && y < 10;
      const bool lining = x >= 11;
      p[0] = lining ? 40 : 200;
      p[1] = band ? 200 : static_cast<std::uint8_t>(30 + shade);
      p[2] = lining ? 220 : 40;
      p[3] = 255;
    }
  }
  frame.delay_ms = 100;
  return frame;
}

}  // namespace launcher_test
