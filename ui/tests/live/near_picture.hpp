#pragma once
// An OpenGL picture of a 3-D frame against the processor's picture of the
// same frame, both opaque over their background. llvmpipe places its 4
// samples and snaps its edges (8 bits below the pixel) its own way and
// shades in 32-bit floats, the processor's rasteriser in doubles with its
// own sample pattern: inside a face the two differ by rounding only (1
// measured), while a pixel on the silhouette or a seam between faces may
// count one sample of 4 differently, a quarter of the colours' gap (50
// measured over a dark page). So: every pixel inside a face (its expected
// neighbours within 12 of it) within 4, as the golden check of the
// processor's own picture; 99.5 % of all pixels within 3; at most one pixel
// in 500 off by more than 8 (3 of 102,400 measured).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace dori_ui::testing {

inline int channel_gap(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

// How far a picture is from the expected one.
struct PictureGap {
  std::size_t all = 0, near = 0, far = 0, far_inside = 0;  // pixels: all, within 3, beyond 8, of those inside a face
  int worst = 0, worst_inside = 0;

  // 99.5 % within 3, at most one pixel in 500 beyond 8.
  bool counts_hold() const { return near * 1000 >= all * 995 && far * 500 <= all; }
  std::string text() const {
    return std::to_string(near) + " of " + std::to_string(all) + " pixels within 3, " + std::to_string(far) +
           " beyond 8 (" + std::to_string(far_inside) + " inside a face), at most " + std::to_string(worst) + " (" +
           std::to_string(worst_inside) + " inside a face)";
  }
};

// Both pictures w x h, packed ARGB rows; none when the sizes differ.
inline std::optional<PictureGap> picture_gap(const std::vector<std::uint32_t>& picture,
                                             const std::vector<std::uint32_t>& expected, int w, int h) {
  PictureGap g;
  g.all = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (picture.size() != g.all || expected.size() != g.all || g.all == 0) return std::nullopt;
  const auto index = [w](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t want = expected[index(x, y)];
      const int gap = channel_gap(picture[index(x, y)], want);
      // Inside a face: the expected neighbours all close to the pixel.
      bool inside = true;
      for (int dy = -1; dy <= 1 && inside; ++dy) {
        for (int dx = -1; dx <= 1 && inside; ++dx) {
          inside = channel_gap(expected[index(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1))], want) <= 12;
        }
      }
      g.near += gap <= 3;
      g.far += gap > 8;
      g.worst = std::max(g.worst, gap);
      if (inside) {
        g.worst_inside = std::max(g.worst_inside, gap);
        g.far_inside += gap > 8;
      }
    }
  }
  return g;
}

inline ::testing::AssertionResult near_picture(const std::vector<std::uint32_t>& picture,
                                               const std::vector<std::uint32_t>& expected, int w, int h) {
  const std::optional<PictureGap> g = picture_gap(picture, expected, w, h);
  if (!g) return ::testing::AssertionFailure() << "sizes differ";
  if (g->counts_hold() && g->worst_inside <= 4) return ::testing::AssertionSuccess() << g->text();
  return ::testing::AssertionFailure() << g->text();
}

}  // namespace dori_ui::testing
