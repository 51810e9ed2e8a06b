/*
 * Checks box_blur_pass on tiny hand-worked pictures: averaging, forced alpha, strides and refused
 * sizes.
 */
#include "dori/ui/glass/backdrop.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dori_ui::glass::backdrop {
namespace {

TEST(BoxBlur, OnePixelLineKeepsItsColourOpaque) {
  const std::vector<std::uint32_t> src{0x40123456};
  std::vector<std::uint32_t> dst(1);
  // The last four arguments are line count, pixels per line, step between lines and step between
  // pixels; the source alpha 0x40 must come out as 0xFF.
  box_blur_pass(src, dst, 1, 1, 1, 1);
  EXPECT_EQ(dst[0], 0xFF123456u);
}

TEST(BoxBlur, BlackToWhiteEdgeRisesOverTheWindow) {
  std::vector<std::uint32_t> src(40, 0xFF000000);
  for (std::size_t i = 20; i < 40; ++i) src[i] = 0xFFFFFFFF;
  std::vector<std::uint32_t> dst(40);
  box_blur_pass(src, dst, 1, 40, 40, 1);
  EXPECT_EQ(dst[10] & 0xFF, 0u);
  // The window is 19 pixels, nine each side: at 11 it covers 2 to 20, so one white pixel gives 255
  // / 19 = 13, rounded down.
  EXPECT_EQ(dst[11] & 0xFF, 13u);
  EXPECT_EQ(dst[20] & 0xFF, 10 * 255 / 19u);
  EXPECT_EQ(dst[28] & 0xFF, 18 * 255 / 19u);
  EXPECT_EQ(dst[29] & 0xFF, 255u);
}

TEST(BoxBlur, ColumnsThroughStridesAndTooSmallBuffers) {
  // Two columns of a 2 x 3 picture: the second column stays untouched
  // when only the first line is blurred.
  const std::vector<std::uint32_t> src{0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000};
  std::vector<std::uint32_t> dst(6, 0);
  box_blur_pass(src, dst, 1, 3, 1, 2);
  EXPECT_EQ(dst[0], 0xFF0000FFu);
  EXPECT_EQ(dst[4], 0xFF0000FFu);
  EXPECT_EQ(dst[1], 0u);
  std::vector<std::uint32_t> small(2, 7);
  // The line's last pixel would land at index 4, past the two held, so nothing at all is written.
  box_blur_pass(src, small, 1, 3, 1, 2);
  EXPECT_EQ(small, (std::vector<std::uint32_t>{7, 7}));
  box_blur_pass(src, dst, 1, 0, 1, 1);  // an empty line writes nothing
}

}  // namespace
}  // namespace dori_ui::glass::backdrop
