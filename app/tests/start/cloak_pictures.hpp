#pragma once
// Pictures the cloak import tests pick, encoded as PNG files are.

#include <cstdint>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"

namespace dori_launcher::testing {

inline std::string png_bytes(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& pixels) {
  const auto bytes = dori_canvas::codec::encode_png(w, h, pixels);
  return std::string(bytes->begin(), bytes->end());
}

// A 64 x 32 texture in the standard layout: the faces opaque, the rest clear.
inline std::string standard_png() {
  std::vector<std::uint32_t> px(64 * 32, 0);
  for (std::uint32_t y = 0; y < 17; ++y) {
    for (std::uint32_t x = 0; x < 22; ++x) px[y * 64 + x] = 0xFFE0302Au;
  }
  return png_bytes(64, 32, px);
}

// A 200 x 100 photo: every pixel a colour of its own.
inline std::string photo_png() {
  std::vector<std::uint32_t> px(200 * 100);
  std::uint32_t seed = 7;
  for (auto& p : px) {
    seed = seed * 1664525u + 1013904223u;
    p = 0xFF000000u | (seed >> 8);
  }
  return png_bytes(200, 100, px);
}

}  // namespace dori_launcher::testing
