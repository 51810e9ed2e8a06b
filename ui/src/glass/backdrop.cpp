/*
 * Prepares ARGB pixel buffers for the backdrop. One function blurs a picture along one axis; the
 * others reduce scene-sized pictures to the pixels that matter. block_side finds how large the
 * squares of equal colour are, a size that one_pixel_a_block can use to keep one pixel for each,
 * and crop_layer cuts an overlay down to its visible box. They share no state and check buffer
 * sizes before indexing.
 */
#include "dori/ui/glass/backdrop.hpp"

#include <algorithm>
#include <vector>

#include "dori/ui/glass/pixel_scenes.hpp"

namespace dori_ui::glass::backdrop {

// The steps choose the axis: for width w, rows use line_step w and pixel_step 1, columns the
// reverse. src and dst must not overlap, because pixels behind the current one are read again.
void box_blur_pass(std::span<const std::uint32_t> src, std::span<std::uint32_t> dst, std::size_t lines,
                   std::size_t length, std::size_t line_step, std::size_t pixel_step) {
  if (lines == 0 || length == 0) return;
  // The highest index touched: 4 lines of 5 pixels with steps 5 and 1 give 3 * 5 + 4 = 19.
  const std::size_t last = (lines - 1) * line_step + (length - 1) * pixel_step;
  if (last >= src.size() || last >= dst.size()) return;
  constexpr long kRadius = 9;
  constexpr std::uint32_t kWindow = 2 * kRadius + 1;
  const auto end = static_cast<long>(length) - 1;
  for (std::size_t line = 0; line < lines; ++line) {
    const std::size_t base = line * line_step;
    // Positions beyond an end repeat the edge pixel, so the window holds 19 samples everywhere and
    // the divisor stays fixed.
    auto at = [&](long k) { return src[base + static_cast<std::size_t>(std::clamp(k, 0L, end)) * pixel_step]; };
    std::uint32_t r = 0, g = 0, b = 0;
    for (long k = -kRadius; k <= kRadius; ++k) {
      const std::uint32_t p = at(k);
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      b += p & 0xFF;
    }
    for (long j = 0; j <= end; ++j) {
      dst[base + static_cast<std::size_t>(j) * pixel_step] = 0xFF000000u | (r / kWindow) << 16 | (g / kWindow) << 8 | b / kWindow;
      const std::uint32_t out = at(j - kRadius);
      const std::uint32_t in = at(j + kRadius + 1);
      // Moving from j to j + 1 drops pixel j - 9 and adds j + 10. The dropped one is part of the
      // sum, so the unsigned subtraction cannot wrap.
      r = r - ((out >> 16) & 0xFF) + ((in >> 16) & 0xFF);
      g = g - ((out >> 8) & 0xFF) + ((in >> 8) & 0xFF);
      b = b - (out & 0xFF) + (in & 0xFF);
    }
  }
}

std::int32_t block_side(std::span<const std::uint32_t> picture) {
  using pixel_scenes::kSceneHeight;
  using pixel_scenes::kSceneWidth;
  if (picture.size() != pixel_scenes::kScenePixels) return 1;
  // One pass: a pixel unlike its square's corner halves the side. The
  // pixels before it matched the corners of the larger squares, and so the
  // corners of the smaller ones inside them, which come earlier in the pass.
  std::int32_t side = 8;
  for (std::int32_t y = 0; y < kSceneHeight && side > 1; ++y) {
    const std::uint32_t* row = picture.data() + std::size_t(y) * kSceneWidth;
    for (std::int32_t x = 0; x < kSceneWidth && side > 1;) {
      const std::uint32_t corner = picture[std::size_t(y / side * side) * kSceneWidth + std::size_t(x / side * side)];
      if (row[x] == corner) {
        ++x;
      } else {
        // x stays put, so the same pixel is tested again: x = 5 is compared with column 0 at side
        // 8, then with column 4 at side 4.
        side /= 2;
      }
    }
  }
  return side;
}

std::vector<std::uint32_t> one_pixel_a_block(std::span<const std::uint32_t> picture, std::int32_t block) {
  using pixel_scenes::kSceneHeight;
  using pixel_scenes::kSceneWidth;
  // block < 1 is tested before the remainders, which would otherwise divide by zero.
  if (picture.size() != pixel_scenes::kScenePixels || block < 1 || kSceneWidth % block || kSceneHeight % block) {
    return {};
  }
  std::vector<std::uint32_t> out;
  out.reserve(std::size_t(kSceneWidth / block) * std::size_t(kSceneHeight / block));
  for (std::int32_t y = 0; y < kSceneHeight; y += block) {
    for (std::int32_t x = 0; x < kSceneWidth; x += block) out.push_back(picture[std::size_t(y) * kSceneWidth + x]);
  }
  return out;
}

CroppedLayer crop_layer(std::span<const std::uint32_t> overlay) {
  using pixel_scenes::kSceneHeight;
  using pixel_scenes::kSceneWidth;
  if (overlay.size() != pixel_scenes::kScenePixels) return {};
  std::int32_t left = kSceneWidth, right = -1, top = kSceneHeight, bottom = -1;
  for (std::int32_t y = 0; y < kSceneHeight; ++y) {
    const auto row = overlay.subspan(std::size_t(y) * kSceneWidth, kSceneWidth);
    // Alpha is the top byte, so a larger value means that the pixel is not fully transparent.
    const auto shows = [](std::uint32_t p) { return p > 0x00FFFFFFu; };
    const auto first = std::find_if(row.begin(), row.end(), shows);
    if (first == row.end()) continue;
    const auto last = std::find_if(row.rbegin(), row.rend(), shows);
    left = std::min(left, static_cast<std::int32_t>(first - row.begin()));
    // A reverse iterator's distance to rend is its index plus one: a last visible pixel at 7 gives
    // 8 - 1.
    right = std::max(right, static_cast<std::int32_t>(row.rend() - last) - 1);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom < 0) return {};
  // right and bottom are inclusive: left 3 and right 7 make a width of 5.
  CroppedLayer out{left, top, right - left + 1, bottom - top + 1, std::nullopt};
  std::vector<std::uint32_t> box;
  box.reserve(std::size_t(out.width) * std::size_t(out.height));
  for (std::int32_t y = top; y <= bottom; ++y) {
    const auto row = overlay.subspan(std::size_t(y) * kSceneWidth + std::size_t(left), std::size_t(out.width));
    box.insert(box.end(), row.begin(), row.end());
  }
  out.picture = image::Image::from_argb(std::uint32_t(out.width), std::uint32_t(out.height), box);
  return out;
}

}  // namespace dori_ui::glass::backdrop
