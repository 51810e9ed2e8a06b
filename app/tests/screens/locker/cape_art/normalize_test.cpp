/*
 * Checks how cape pictures of several layouts are scaled and padded into a texture 64 wide, or a
 * multiple of it, and when normalize() returns the picture it was given. The source pixels encode
 * their own position, so one misplaced sample fails the comparison.
 */
#include "dori/launcher/screens/locker/cape_art/normalize.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dori_launcher::screens::locker::cape_art {
namespace {

// Every pixel its own opaque colour from its place.
Picture numbered(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t y = 0; y < h; ++y) {
    // x sits above 12 bits of y, so colours stay distinct while both sides are below 4096: (3, 5)
    // gives 0xFF003005.
    for (std::uint32_t x = 0; x < w; ++x) pixels.push_back(0xFF000000u | x << 12 | y);
  }
  return Picture::from_pixels(w, h, std::move(pixels));
}

TEST(Normalize, KnownLayoutsLandInTheStandardOne) {
  const struct {
    const char* name;
    std::uint32_t w, h;
    Kind kind;
    std::uint64_t max_width;
    std::uint32_t out_w, out_h;
    std::uint32_t copied_w, copied_h;  // the top-left area the source fills
  } cases[] = {
      {"OptiFine 46 x 22", 46, 22, Kind::OptiFine, 2048, 64, 32, 46, 22},
      {"OptiFine 92 x 44", 92, 44, Kind::OptiFine, 2048, 128, 64, 92, 44},
      {"cropped 22 x 17", 22, 17, Kind::Cropped, 2048, 64, 32, 22, 17},
      {"cropped 44 x 34 held to 64 wide", 44, 34, Kind::Cropped, 64, 64, 32, 22, 17},
      {"standard 128 x 64 held to 64 wide", 128, 64, Kind::Standard, 64, 64, 32, 64, 32},
      {"standard 100 x 50 to scale 2", 100, 50, Kind::Standard, 2048, 128, 64, 128, 64},
      {"square 128 x 128 held to 64 wide", 128, 128, Kind::StandardWithElytra, 64, 64, 64, 64, 64},
      {"tiny", 10, 5, Kind::Standard, 2048, 64, 32, 64, 32},
  };
  for (const auto& c : cases) {
    const Picture source = numbered(c.w, c.h);
    const Picture out = normalize(source, c.kind, c.max_width);
    ASSERT_EQ(out.width(), c.out_w) << c.name;
    // The scale counts widths of 64, so it must agree with the real result: 2 for a texture 128
    // wide.
    EXPECT_EQ(64 * normalized_scale(source, c.kind, c.max_width), c.out_w) << c.name;
    ASSERT_EQ(out.height(), c.out_h) << c.name;
    for (std::uint32_t y = 0; y < out.height(); ++y) {
      for (std::uint32_t x = 0; x < out.width(); ++x) {
        // Nearest sampling, rounded down: 44 x 34 held to 64 wide fills 22 x 17, so column 5 comes
        // from 5 * 44 / 22 = 10. Outside the filled area the texture is transparent.
        const std::uint32_t expected =
            x < c.copied_w && y < c.copied_h
                ? source.at(std::min(x * c.w / c.copied_w, c.w - 1), std::min(y * c.h / c.copied_h, c.h - 1))
                : 0u;
        ASSERT_EQ(out.at(x, y), expected) << c.name << " at " << x << ", " << y;
      }
    }
  }
}

TEST(Normalize, AnUnchangedStandardTextureIsTheSameSharedPicture) {
  const Picture standard = numbered(128, 64);
  // Already at a whole scale and within the limit, so nothing is copied.
  EXPECT_TRUE(normalize(standard, Kind::Standard, 2048).shares_with(standard));
  const Picture square = numbered(64, 64);
  EXPECT_TRUE(normalize(square, Kind::StandardWithElytra, 2048).shares_with(square));
  // An OptiFine texture is always laid out anew, even at 64 x 32.
  const Picture wide = numbered(64, 32);
  EXPECT_FALSE(normalize(wide, Kind::OptiFine, 2048).shares_with(wide));
  EXPECT_EQ(normalize(Picture(), Kind::Standard, 2048).width(), 64u) << "an empty picture gives a blank texture";
}

}  // namespace
}  // namespace dori_launcher::screens::locker::cape_art
