#include "dori/core/shared/wear_tint.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

namespace wt = dori_core::shared::wear_tint;
using wt::Rgb;

constexpr std::uint32_t argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 0xFF) {
  return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// A mask of one red value everywhere.
std::vector<std::uint32_t> flat_mask(std::size_t count, std::uint8_t red) {
  return std::vector<std::uint32_t>(count, argb(red, 0, 0));
}

Rgb rgb_of(std::uint32_t p) {
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)};
}

TEST(WearTint, ColoursOfValues) {
  const struct {
    std::uint32_t value;
    std::optional<Rgb> color;
  } cases[] = {
      {1, Rgb{255, 38, 38}},   {61, Rgb{255, 255, 38}}, {121, Rgb{38, 255, 38}},     {241, Rgb{38, 38, 255}},
      {120, Rgb{42, 255, 38}}, {360, Rgb{255, 38, 42}}, {0x01123456, Rgb{0x12, 0x34, 0x56}},
      {0x01000000, Rgb{0, 0, 0}}, {0, std::nullopt},    {361, std::nullopt},           {0x02000000, std::nullopt},
      {0x00FF0000, std::nullopt}, {0x03123456, std::nullopt}, {0xFFFFFFFF, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wt::color_of(c.value), c.color) << std::hex << c.value;
    EXPECT_EQ(wt::is_valid(c.value), c.color.has_value()) << std::hex << c.value;
  }
}

TEST(WearTint, InvalidValuesAndAnUnmaskedTextureChangeNothing) {
  const std::vector<std::uint32_t> original{argb(10, 20, 30), argb(200, 100, 50, 0x80), argb(90, 90, 90)};
  const struct {
    std::uint32_t value;
    std::uint8_t mask_red;
  } cases[] = {{361, 255}, {0x02000000, 255}, {0x00FF0000, 255}, {0, 255}, {1, 5}, {1, 0}};
  for (const auto& c : cases) {
    std::vector<std::uint32_t> texture = original;
    const auto mask = flat_mask(3, c.mask_red);
    wt::tint(texture, 3, 1, {mask, 3, 1}, c.value);
    EXPECT_EQ(texture, original) << c.value << " under a mask of red " << int(c.mask_red);
  }
}

TEST(WearTint, AtTheReferenceLuminanceAFullMaskGivesTheTintAndBrighterPixelsMoveAtMost60PercentToWhite) {
  // Nine pixels of luminance 5.5 (the middle of their histogram bin) set
  // the reference; the tenth is white.
  std::vector<std::uint32_t> texture(10, argb(0, 0, 50, 0x99));
  texture[9] = argb(255, 255, 255);
  const auto mask = flat_mask(10, 255);
  wt::tint(texture, 10, 1, {mask, 10, 1}, 1);
  EXPECT_EQ(rgb_of(texture[0]), (Rgb{255, 38, 38}));
  EXPECT_EQ(texture[0] >> 24, 0x99u) << "alpha stays";
  // 46 times as bright: the highlight stops 60 % of the way to white.
  EXPECT_EQ(rgb_of(texture[9]), (Rgb{255, 168, 168}));

  // A little brighter moves a little: (r - 1) x 0.45 of the way.
  std::vector<std::uint32_t> soft(10, argb(100, 150, 200));
  soft[9] = argb(255, 255, 255);  // 255 / 140.5 = 1.81 times the reference
  wt::tint(soft, 10, 1, {mask, 10, 1}, 241);
  EXPECT_EQ(rgb_of(soft[0]), (Rgb{38, 38, 255}));
  const float e = (255.0f / 140.5f - 1.0f) * 0.45f;
  EXPECT_NEAR(rgb_of(soft[9]).red, 38 + (255 - 38) * e, 1.0);
  EXPECT_EQ(rgb_of(soft[9]).blue, 255);

  // Darker pixels are darker shades of the tint.
  std::vector<std::uint32_t> dark(10, argb(100, 150, 200));
  dark[9] = argb(50, 75, 100);  // half the reference
  wt::tint(dark, 10, 1, {mask, 10, 1}, 121);
  EXPECT_NEAR(rgb_of(dark[9]).red, 19, 1);
  EXPECT_NEAR(rgb_of(dark[9]).green, 127, 1);
  EXPECT_NEAR(rgb_of(dark[9]).blue, 19, 1);
}

TEST(WearTint, AHalfMaskGoesAboutHalfWay) {
  std::vector<std::uint32_t> texture(4, argb(100, 150, 200));
  const auto mask = flat_mask(4, 128);
  wt::tint(texture, 2, 2, {mask, 2, 2}, 0x01FF0000);
  // Target (255, 0, 0): each channel half way from where it was.
  const Rgb got = rgb_of(texture[0]);
  EXPECT_NEAR(got.red, (100 + 255) / 2.0, 1.0);
  EXPECT_NEAR(got.green, 150 / 2.0, 1.0);
  EXPECT_NEAR(got.blue, 200 / 2.0, 1.0);
}

TEST(WearTint, AHalfSizeMaskWeighsTwoByTwoBlocks) {
  // A 4 x 4 texture under a 2 x 2 mask whose top-left and bottom-right
  // pixels are full: exactly the two matching 2 x 2 blocks change.
  const std::uint32_t grey = argb(0, 0, 50);
  std::vector<std::uint32_t> texture(16, grey);
  const std::vector<std::uint32_t> mask{argb(255, 0, 0), argb(0, 0, 0), argb(0, 9, 9), argb(255, 0, 0)};
  wt::tint(texture, 4, 4, {mask, 2, 2}, 121);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      const bool masked = (x < 2) == (y < 2);
      EXPECT_EQ(texture[y * 4 + x] != grey, masked) << x << ", " << y;
    }
  }
  EXPECT_EQ(rgb_of(texture[0]), (Rgb{38, 255, 38}));
}

TEST(WearTint, MaskPixelsPastTheEndOfItsDataWeighNothing) {
  // The mask says 2 x 2 but holds one pixel: only the top-left block has a
  // weight, the rest of the texture stays as it was.
  const std::uint32_t grey = argb(120, 120, 120);
  std::vector<std::uint32_t> texture(16, grey);
  const std::vector<std::uint32_t> mask{argb(255, 0, 0)};
  wt::tint(texture, 4, 4, {mask, 2, 2}, 1);
  for (std::size_t i = 0; i < texture.size(); ++i) {
    const bool top_left = i % 4 < 2 && i / 4 < 2;
    EXPECT_EQ(texture[i] != grey, top_left) << i;
  }
  // No data at all: nothing changes.
  std::vector<std::uint32_t> untouched(16, grey);
  wt::tint(untouched, 4, 4, {{}, 2, 2}, 1);
  EXPECT_EQ(untouched, std::vector<std::uint32_t>(16, grey));
  // Data but no size: nothing either.
  wt::tint(untouched, 4, 4, {mask, 0, 0}, 1);
  EXPECT_EQ(untouched, std::vector<std::uint32_t>(16, grey));
}

}  // namespace
