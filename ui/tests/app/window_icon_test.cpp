/*
 * Checks that icon_pixels turns an encoded PNG into a width, a height and RGBA bytes, and gives no
 * icon for bytes that do not decode; the pictures are encoded in memory, so the tests need no
 * file.
 */
#include "app/window_icon.hpp"

#include <gtest/gtest.h>

#include "dori/ui/image.hpp"

namespace dori_ui::app {
namespace {

std::vector<std::uint8_t> png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb) {
  const std::optional<image::Image> picture = image::Image::from_argb(width, height, argb);
  EXPECT_TRUE(picture);
  // A failed encode gives empty bytes, so the caller's own check on the icon still decides the
  // test.
  return picture ? picture->encode_png().value_or(std::vector<std::uint8_t>{}) : std::vector<std::uint8_t>{};
}

TEST(WindowIcon, PixelsComeOutAsRgbaBytesRowByRow) {
  const std::optional<IconPixels> icon =
      icon_pixels(png(2, 2, {0xFF102030, 0xFF405060, 0x00000000, 0xFFFFFFFF}));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 2);
  EXPECT_EQ(icon->height, 2);
  // 0xFF102030 holds alpha first, so its bytes come out as 10 20 30 FF, with alpha moved to the
  // end.
  EXPECT_EQ(icon->rgba, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF, 0, 0, 0, 0, 0xFF,
                                                   0xFF, 0xFF, 0xFF}));
}

TEST(WindowIcon, WhatDoesNotDecodeGivesNoIcon) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> cut = png(4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00));
  cut.resize(cut.size() / 2);
  const Case cases[] = {
      {"nothing", {}},
      {"not a picture", {'i', 'c', 'o', 'n'}},
      {"half a PNG", cut},
  };
  for (const Case& c : cases) EXPECT_FALSE(icon_pixels(c.bytes)) << c.name;
}

}  // namespace
}  // namespace dori_ui::app
