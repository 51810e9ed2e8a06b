/*
 * Puts the front of a skin together on a plain 16x32 pixel vector and enlarges it four times into
 * a 64x128 image. Base pieces go first and the second layer over them, since later copies replace
 * earlier ones. The size checks come before any copying because copy() indexes without checks.
 */
#include "dori/canvas/image/skin_front.hpp"

#include <cstdint>
#include <vector>

namespace dori_canvas::image {
namespace {

// Two 4-wide arms beside an 8-wide body make 16 columns; 8 rows of head, 12 of body and 12 of legs
// make 32.
constexpr std::uint32_t kFigureWidth = 16;
constexpr std::uint32_t kFigureHeight = 32;
constexpr std::uint32_t kScale = 4;

struct Piece {
  std::uint32_t x, y, w, h, to_x, to_y;
};

// Copies one rectangle of the skin to the figure; `over` copies only the
// pixels that are not fully transparent, replacing without blending.
void copy(const codec::Pixels& skin, std::vector<std::uint32_t>& figure, const Piece& p, bool over) {
  for (std::uint32_t y = 0; y < p.h; ++y) {
    for (std::uint32_t x = 0; x < p.w; ++x) {
      // Rows step by the skin's own width, so skins wider than 64 are read correctly from their
      // left part.
      const std::uint32_t pixel = skin.argb[static_cast<std::size_t>(p.y + y) * skin.width + p.x + x];
      if (over && (pixel >> 24) == 0) continue;
      figure[static_cast<std::size_t>(p.to_y + y) * kFigureWidth + p.to_x + x] = pixel;
    }
  }
}

}  // namespace

std::optional<Image> skin_front_picture(const codec::Pixels& skin, bool slim) {
  const bool legacy = skin.height == 32;
  if (skin.width < 64 || (!legacy && skin.height < 64)) return std::nullopt;
  // Extra words are tolerated, missing ones are not.
  if (skin.argb.size() < static_cast<std::size_t>(skin.width) * skin.height) return std::nullopt;
  const std::uint32_t a = slim ? 3 : 4;
  std::vector<std::uint32_t> figure(kFigureWidth * kFigureHeight, 0);
  const Piece base[] = {
      {8, 8, 8, 8, 4, 0},
      {20, 20, 8, 12, 4, 8},
      {44, 20, a, 12, 4 - a, 8},
      legacy ? Piece{44, 20, a, 12, 12, 8} : Piece{36, 52, a, 12, 12, 8},
      {4, 20, 4, 12, 4, 20},
      legacy ? Piece{4, 20, 4, 12, 8, 20} : Piece{20, 52, 4, 12, 8, 20},
  };
  for (const Piece& p : base) copy(skin, figure, p, false);
  // Most outer pieces start at row 36 or below, past the end of a 32-row skin.
  if (!legacy) {
    const Piece outer[] = {
        {40, 8, 8, 8, 4, 0},        {20, 36, 8, 12, 4, 8}, {44, 36, a, 12, 4 - a, 8},
        {52, 52, a, 12, 12, 8},     {4, 36, 4, 12, 4, 20}, {4, 52, 4, 12, 8, 20},
    };
    for (const Piece& p : outer) copy(skin, figure, p, true);
  }
  std::vector<std::uint32_t> big(kFigureWidth * kScale * kFigureHeight * kScale);
  for (std::uint32_t y = 0; y < kFigureHeight * kScale; ++y) {
    for (std::uint32_t x = 0; x < kFigureWidth * kScale; ++x) {
      // Dividing picks the source pixel: (5, 9) reads figure pixel (1, 2).
      big[static_cast<std::size_t>(y) * kFigureWidth * kScale + x] = figure[(y / kScale) * kFigureWidth + x / kScale];
    }
  }
  return Image::from_pixels(kFigureWidth * kScale, kFigureHeight * kScale, std::move(big));
}

}  // namespace dori_canvas::image
