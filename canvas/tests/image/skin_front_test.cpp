#include "dori/canvas/image/skin.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dori_canvas::image::front_test {
namespace {

// Every pixel says where it came from: red = x, green = y, blue 0x11;
// opaque, except the outer layer areas, which are transparent until painted.
constexpr std::uint32_t at(std::uint32_t x, std::uint32_t y) { return 0xff000000u | (x << 16) | (y << 8) | 0x11u; }

bool outer_area(std::uint32_t x, std::uint32_t y) {
  return (y < 16 && x >= 32 && x < 64) || (y >= 32 && y < 48 && x < 64) || (y >= 48 && y < 64 && (x < 16 || (x >= 48 && x < 64)));
}

codec::Pixels tagged(std::uint32_t width, std::uint32_t height) {
  codec::Pixels skin{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      if (!outer_area(x, y)) skin.argb[static_cast<std::size_t>(y) * width + x] = at(x & 0xff, y & 0xff);
    }
  }
  return skin;
}

void paint(codec::Pixels& skin, std::uint32_t x, std::uint32_t y, std::uint32_t pixel) {
  skin.argb[static_cast<std::size_t>(y) * skin.width + x] = pixel;
}

// The figure pixel (x, y) of the 16 x 32 front view, read from the middle
// of its 4 x 4 block; every block must be one colour.
std::uint32_t figure(const Image& picture, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t pixel = picture.get(x * 4, y * 4);
  for (std::uint32_t dy = 0; dy < 4; ++dy) {
    for (std::uint32_t dx = 0; dx < 4; ++dx) EXPECT_EQ(picture.get(x * 4 + dx, y * 4 + dy), pixel) << x << "," << y;
  }
  return pixel;
}

TEST(SkinFrontPicture, ArmsAreThreeOrFourWide) {
  struct Case {
    bool slim;
    std::uint32_t right_from, left_to;  // figure columns the arms cover: [right_from, 4) and [12, left_to)
  } cases[] = {{true, 1, 15}, {false, 0, 16}};
  for (const Case& c : cases) {
    const auto picture = skin_front_picture(tagged(64, 64), c.slim);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 64u);
    ASSERT_EQ(picture->height(), 128u);
    for (std::uint32_t x = 0; x < 4; ++x) {
      const std::uint32_t right = figure(*picture, x, 8);
      if (x < c.right_from) {
        EXPECT_EQ(right, 0u) << "slim " << c.slim << " x " << x;
      } else {
        EXPECT_EQ(right, at(44 + x - c.right_from, 20)) << "slim " << c.slim << " x " << x;
      }
    }
    for (std::uint32_t x = 12; x < 16; ++x) {
      const std::uint32_t left = figure(*picture, x, 8);
      EXPECT_EQ(left, x < c.left_to ? at(36 + x - 12, 52) : 0u) << "slim " << c.slim << " x " << x;
    }
    EXPECT_EQ(figure(*picture, 4, 0), at(8, 8)) << "head";
    EXPECT_EQ(figure(*picture, 11, 19), at(27, 31)) << "body";
    EXPECT_EQ(figure(*picture, 4, 20), at(4, 20)) << "right leg";
    EXPECT_EQ(figure(*picture, 8, 31), at(20, 63)) << "left leg";
  }
}

TEST(SkinFrontPicture, OuterLayerReplacesWhereNotTransparent) {
  codec::Pixels skin = tagged(64, 64);
  // Opaque, half-transparent and one-alpha pixels all replace; the rest of
  // each outer area stays transparent and leaves the base showing.
  struct Paint {
    std::uint32_t x, y, pixel, fx, fy;
  } paints[] = {
      {40, 8, 0xff0000ffu, 4, 0},   {20, 36, 0x800000ffu, 4, 8}, {44, 36, 0x01abcdefu, 0, 8},
      {52, 52, 0xff00ff00u, 12, 8}, {4, 36, 0xffff0000u, 4, 20}, {4, 52, 0xff123456u, 8, 20},
  };
  for (const Paint& p : paints) paint(skin, p.x, p.y, p.pixel);
  const auto picture = skin_front_picture(skin, false);
  ASSERT_TRUE(picture);
  for (const Paint& p : paints) EXPECT_EQ(figure(*picture, p.fx, p.fy), p.pixel) << p.x << "," << p.y;
  EXPECT_EQ(figure(*picture, 5, 0), at(9, 8)) << "a transparent hat pixel keeps the face";
  EXPECT_EQ(figure(*picture, 0, 0), 0u) << "outside the figure";
}

TEST(SkinFrontPicture, OldSkinMirrorsTheRightSideAndHasNoOuterLayer) {
  codec::Pixels skin = tagged(64, 32);
  paint(skin, 40, 8, 0xff0000ffu);  // a hat pixel: old skins show none
  const auto picture = skin_front_picture(skin, false);
  ASSERT_TRUE(picture);
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(figure(*picture, 12 + x, 8 + y), at(44 + x, 20 + y)) << "left arm " << x << "," << y;
      EXPECT_EQ(figure(*picture, 8 + x, 20 + y), at(4 + x, 20 + y)) << "left leg " << x << "," << y;
    }
  }
  EXPECT_EQ(figure(*picture, 4, 0), at(8, 8));
}

TEST(SkinFrontPicture, SizeRule) {
  struct Case {
    std::uint32_t width, height;
    bool picture;
  } cases[] = {{64, 64, true}, {64, 32, true}, {128, 128, true}, {64, 48, false}, {32, 64, false}, {64, 31, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(skin_front_picture(tagged(c.width, c.height), false).has_value(), c.picture) << c.width << "x" << c.height;
  }
  // A larger skin is read at the 64-pixel layout from its top-left corner.
  const auto big = skin_front_picture(tagged(128, 128), false);
  ASSERT_TRUE(big);
  EXPECT_EQ(figure(*big, 4, 0), at(8, 8));
  // Fewer words than the size names: no picture rather than a read past them.
  codec::Pixels short_skin = tagged(64, 64);
  short_skin.argb.resize(100);
  EXPECT_FALSE(skin_front_picture(short_skin, false));
}

}  // namespace
}  // namespace dori_canvas::image::front_test
