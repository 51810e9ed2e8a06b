#pragma once
// The skins the figure benchmarks wear, as PNG bytes: the built-in one,
// whose outer layer is empty, and one whose both layers are opaque all
// over, every pixel its own colour, as a player's skin with a full outer
// layer (hat, jacket, sleeves, trousers) is at its heaviest: every opaque
// outer pixel is a block of the relief, and none share a colour.

#include <cstdint>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/skin.hpp"

namespace dori_bench {

inline std::vector<std::uint8_t> figure_skin_png(bool layered) {
  if (!layered) {
    const dori_canvas::image::Image skin = dori_canvas::image::builtin_skin();
    return *dori_canvas::codec::encode_png(skin.width(), skin.height(), skin.pixels());
  }
  std::vector<std::uint32_t> p(64 * 64);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) >> 8);
  return *dori_canvas::codec::encode_png(64, 64, p);
}

}  // namespace dori_bench
