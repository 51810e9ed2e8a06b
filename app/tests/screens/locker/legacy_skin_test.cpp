// A saved skin as the 3-D figure gets it: a 64 x 64 skin as stored, a
// legacy 64 x 32 skin in the 64 x 64 layout with mirrored left limbs and
// its solid hat cleared.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/launcher/screens/locker/skins.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using Words = std::vector<std::uint32_t>;

std::vector<std::uint8_t> png(std::uint32_t width, std::uint32_t height, const Words& pixels) {
  return *dori_canvas::codec::encode_png(width, height, pixels);
}

// Every pixel of the legacy skin says where it came from: opaque, red = x,
// green = y.
Words tagged_legacy() {
  Words pixels(64 * 32);
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) pixels[y * 64 + x] = 0xFF000000u | x << 16 | y << 8 | 0x11u;
  }
  return pixels;
}

constexpr std::uint32_t from(std::uint32_t x, std::uint32_t y) { return 0xFF000000u | x << 16 | y << 8 | 0x11u; }

dori_canvas::codec::Pixels upgraded(const Words& legacy) {
  const auto bytes = upgrade_legacy_png(png(64, 32, legacy));
  EXPECT_TRUE(bytes);
  auto decoded = dori_canvas::codec::decode(*bytes, dori_canvas::codec::kOwnPicture);
  EXPECT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 64u);
  EXPECT_EQ(decoded->height, 64u);
  return std::move(*decoded);
}

TEST(LegacySkin, SkinsOfTheNewLayoutAndOtherBytesPassAsTheyAre) {
  Words square(64 * 64, 0xFF336699u);
  const std::vector<std::uint8_t> modern = png(64, 64, square);
  EXPECT_EQ(upgrade_legacy_png(modern), modern) << "byte for byte";
  const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  EXPECT_EQ(upgrade_legacy_png(garbage), garbage);
}

TEST(LegacySkin, TheLeftLimbsAreTheRightOnesMirrored) {
  const dori_canvas::codec::Pixels skin = upgraded(tagged_legacy());
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return skin.argb[y * 64 + x]; };
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(at(20 + x, 52 + y), from(7 - x, 20 + y)) << "left leg front " << x << ", " << y;
      EXPECT_EQ(at(36 + x, 52 + y), from(47 - x, 20 + y)) << "left arm front " << x << ", " << y;
    }
  }
  EXPECT_EQ(at(10, 10), from(10, 10)) << "the legacy rows are kept";
  // Rows 32 to 63 hold only the copied limbs: the left leg at x 16 to 31 and
  // the left arm at x 32 to 47, from row 48 (their tops at 20 to 27 and 36 to 43).
  for (std::uint32_t y = 32; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const bool top = y < 52 && ((x >= 20 && x < 28) || (x >= 36 && x < 44));
      const bool sides = y >= 52 && x >= 16 && x < 48;
      if (y < 48 || !(top || sides)) {
        EXPECT_EQ(at(x, y) >> 24, 0u) << x << ", " << y;
      }
    }
  }
}

TEST(LegacySkin, ASolidHatIsClearedAndAnySeeThroughPixelKeepsIt) {
  const auto hat = [](const dori_canvas::codec::Pixels& skin) { return skin.argb[4 * 64 + 40]; };
  Words legacy = tagged_legacy();
  EXPECT_EQ(hat(upgraded(legacy)), 0u) << "every hat pixel at least half opaque";
  legacy[15 * 64 + 63] = 0x7F000000u;
  EXPECT_EQ(hat(upgraded(legacy)), from(40, 4)) << "one pixel under 128";
}

}  // namespace
}  // namespace dori_launcher::screens::locker::view
