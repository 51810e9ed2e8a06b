// Draws the cosmetic texture atlas of the resource folder, aura/atlas.png:
// a 2048 x 2048 picture of white mask shapes and of colour pictures.
//   dori_atlas <file.png>
//
// Mask cell n is the 256-pixel square at column n mod 8, row n div 8, drawn
// 4 pixels in from its edges, so that a box filter that reduces the whole
// picture's alpha to 512 x 512 (reading columns 4j - 2 .. 4j + 1) keeps
// every shape in its own 64-pixel cell. Mask cells are white wherever they
// are not transparent; the alpha shapes them:
//    0 a soft round glow          6 a ring (radius 0.74) in a glow
//    7 a cloud puff              14 a slot reel's 7 in its frame
//   24 a feather                 25 a blossom petal
//   26 a crystal shard           27 a flame
//   28 a four-pointed sparkle    29 a butterfly's wing (root at the left)
//   30 a stretch of ribbon       31 half of a taiji
//   32 a koi from above          33 a blade with guard and grip
//   34 a paper lantern           35 a gear wheel
//   36 a lily pad                37 a clock face
//   38 an ember                  39 a scythe's crescent sweep
//   40 a snowflake               41 a burst of light
//   42 a scorch mark             43 a gravestone
//   44 a coin with a star        45 a fiery wing panel (root at the left)
//   46 a crescent moon           47 a sleep letter Z
//   48 a four-leaf clover        49 the clover's shine
// Colour cell n is the 128-pixel square at column n mod 16, row n div 16,
// drawn 8 pixels in from its edges; cells 196..207 and 212..220 lie on
// mask cells 50..55, which stay free:
//   196 a plain box face         197 a round cut gem
//   198 a green banknote         199 a star
//   200 a heart                  201 a leaf
//   202 a flower                 203..207, 212 rune stones
//   213 a gem                    214 a star
//   215 a heart                  216 a flower
//   217 a slime face             218 a drop
//   219 a splash                 220 a plain banknote to be tinted
// Cells this file draws nothing into stay transparent. The pixels depend
// only on this file and its neighbours: shapes are made of arithmetic and
// square roots, no other mathematical function and no random numbers.

#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

#include "../common/incbin.hpp"
#include "cells.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "geometry.hpp"

namespace {

using namespace dori_atlas;

constexpr int kSize = 2048;
constexpr int kSamples = 4;  // per pixel and axis

struct Square {
  int left;
  int top;
  int drawn;  // pixels on a side
};

// The colour of pixel (px, py) of the square from kSamples x kSamples
// samples of `at` (straight colour, the alpha-weighted mean).
template <class At>
std::uint32_t sample(const Square& s, int px, int py, At&& at) {
  double a = 0, r = 0, g = 0, b = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const double x = ((px + (sx + 0.5) / kSamples) / s.drawn) * 2.0 - 1.0;
      const double y = ((py + (sy + 0.5) / kSamples) / s.drawn) * 2.0 - 1.0;
      const Rgba c = at(x, y);
      const double alpha = clamp01(c.a);
      a += alpha;
      r += clamp01(c.r) * alpha;
      g += clamp01(c.g) * alpha;
      b += clamp01(c.b) * alpha;
    }
  }
  const auto alpha = static_cast<std::uint32_t>(std::lround(a / (kSamples * kSamples) * 255.0));
  if (alpha == 0) return 0;
  const auto channel = [&](double sum) { return static_cast<std::uint32_t>(std::lround(sum / a * 255.0)); };
  return alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

template <class At>
void draw(std::vector<std::uint32_t>& pixels, const Square& s, At&& at) {
  for (int py = 0; py < s.drawn; ++py) {
    for (int px = 0; px < s.drawn; ++px) {
      const std::uint32_t argb = sample(s, px, py, at);
      if (argb != 0)
        pixels[static_cast<std::size_t>(s.top + py) * kSize + static_cast<std::size_t>(s.left + px)] = argb;
    }
  }
}

void draw_mask(std::vector<std::uint32_t>& pixels, const MaskCell& cell) {
  constexpr int kCell = kSize / 8;
  constexpr int kMargin = 4;
  const Square s{(cell.number % 8) * kCell + kMargin, (cell.number / 8) * kCell + kMargin, kCell - 2 * kMargin};
  draw(pixels, s, [&](double x, double y) { return Rgba{1, 1, 1, cell.shape(x, y)}; });
}

void draw_colour(std::vector<std::uint32_t>& pixels, const ColourCell& cell) {
  constexpr int kCell = 128;
  constexpr int kInset = 8;
  const Square s{(cell.number % 16) * kCell + kInset, (cell.number / 16) * kCell + kInset, kCell - 2 * kInset};
  draw(pixels, s, cell.picture);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dori_atlas <file.png>\n";
    return 2;
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSize) * kSize, 0);
  for (const MaskCell& cell : mask_cells()) draw_mask(pixels, cell);
  for (const ColourCell& cell : colour_cells()) draw_colour(pixels, cell);
  const auto png = dori_canvas::codec::encode_png(kSize, kSize, pixels);
  if (!png) {
    std::cerr << "dori_atlas: " << png.error().message << "\n";
    return 1;
  }
  if (!dori_tools::write_file(argv[1], std::string_view(reinterpret_cast<const char*>(png->data()), png->size()))) {
    std::cerr << "dori_atlas: couldn't write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
