#include "dori/launcher/screens/locker/cape_art/picture.hpp"

#include <gtest/gtest.h>

#include <vector>
#include "screens/locker/cape_art/picture_fixtures.hpp"

namespace dori_launcher::screens::locker::cape_art {
namespace {

using testing::filled;

TEST(CapePicture, RgbaBytesAndArgbWordsConvertBothWays) {
  const RgbaImage rgba{2, 1, {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD}};
  const Picture p = Picture::from_rgba(rgba);
  EXPECT_EQ(p.at(0, 0), 0x44112233u);
  EXPECT_EQ(p.at(1, 0), 0xDDAABBCCu);
  EXPECT_EQ(p.to_rgba(), rgba);
  // Bytes missing at the end read as 0.
  const Picture short_one = Picture::from_rgba(RgbaImage{2, 1, {1, 2, 3, 4}});
  EXPECT_EQ(short_one.at(1, 0), 0u);
  const Picture copy = p;
  EXPECT_TRUE(copy.shares_with(p));
}

TEST(CapePicture, ShadeCutsEachColourChannelAndKeepsAlpha) {
  EXPECT_EQ(shade(0xFF1B1B22u, 0.8), 0xFF15151Bu);
  EXPECT_EQ(shade(0x80FFFFFFu, 0.45), 0x80727272u);
  EXPECT_EQ(shade(0x00C8C8C8u, 2.0), 0x00FFFFFFu);
}

TEST(MostCommon, EqualCountsAreDecidedByBucketNotArrival) {
  using Entry = ColourCounts::Entry;
  const auto winner = [](std::vector<std::uint32_t> keys) {
    ColourCounts counts;
    for (std::uint32_t k : keys) counts.add(k);
    return most_common(counts.entries());
  };
  // 0x10 is in bucket 0 and 0x08 in bucket 8 of a 16-slot table.
  EXPECT_EQ(winner({0x08, 0x10, 0x08, 0x10})->key, 0x10u);
  EXPECT_EQ(winner({0x10, 0x08, 0x10, 0x08})->key, 0x10u);
  // One bucket: the one counted first.
  EXPECT_EQ(winner({0x100, 0x000, 0x000, 0x100})->key, 0x100u);
  EXPECT_EQ(winner({0x000, 0x100, 0x100, 0x000})->key, 0x000u);
  // A higher count wins whatever its bucket.
  EXPECT_EQ(*winner({0x08, 0x10, 0x08}), (Entry{0x08, 2}));
  // Thirteen keys make the table 32 slots: 0x10 moves to bucket 16, after 0x08.
  std::vector<std::uint32_t> many;
  for (std::uint32_t i = 0; i < 11; ++i) many.push_back(0x010000 * (i + 1));
  for (int i = 0; i < 5; ++i) many.insert(many.end(), {0x10, 0x08});
  EXPECT_EQ(winner(many)->key, 0x08u);
  EXPECT_FALSE(most_common({}));
}

TEST(SampleRegion, TakesAtMostAbout32SamplesAnAxisWhateverTheSize) {
  const struct {
    std::uint32_t w, h;
    Region region;
    std::size_t samples;
  } cases[] = {
      {64, 32, kOuterFace, 10 * 16},
      {4096, 2048, kOuterFace, 32 * 32},
      {1000, 500, kOuterFace, 40 * 36},  // columns 15 to 171 in steps of 4, rows 15 to 265 in steps of 7
      {64, 32, Region{60, 0, 10, 10}, 4 * 10},
      {64, 32, Region{64, 0, 10, 10}, 0},
      {0, 0, kOuterFace, 0},
  };
  for (const auto& c : cases) {
    const Picture p = filled(c.w, c.h, 0xFF000000u);
    const auto samples = sample_region(p, c.region, c.w / 64.0);
    EXPECT_EQ(samples.size(), c.samples) << c.w << "x" << c.h;
  }
}

TEST(SampleRegion, OpaqueFractionCountsAlphaFrom128) {
  std::vector<std::uint32_t> pixels(64 * 32, 0x7FFFFFFFu);
  // The outer face's left half opaque (columns 1 to 5).
  for (std::uint32_t y = 1; y < 17; ++y) {
    for (std::uint32_t x = 1; x < 6; ++x) pixels[y * 64 + x] = 0x80000000u;
  }
  EXPECT_DOUBLE_EQ(opaque_fraction(Picture::from_pixels(64, 32, pixels), 1.0), 0.5);
  EXPECT_DOUBLE_EQ(opaque_fraction(filled(1, 1, 0xFF000000u), 1.0), 0.0) << "no samples";
}

TEST(BorderColour, FramedPicturesAndTheBackgroundTheyGive) {
  // A transparent frame around an opaque block of 0xFF204060 and 0xFF406080.
  std::vector<std::uint32_t> framed(20 * 10, 0u);
  for (std::uint32_t y = 2; y < 8; ++y) {
    for (std::uint32_t x = 2; x < 18; ++x) framed[y * 20 + x] = x < 10 ? 0xFF204060u : 0xFF406080u;
  }
  const Picture transparent_frame = Picture::from_pixels(20, 10, framed);
  EXPECT_EQ(border_colour(transparent_frame), kTransparentKey);
  // 0.35 x the average (0x30, 0x50, 0x70).
  EXPECT_EQ(auto_background(transparent_frame), 0xFF101C27u);
  EXPECT_EQ(auto_background(filled(30, 30, 0u)), 0xFF1B1B22u);

  // A coloured frame is the background itself, as its key.
  std::vector<std::uint32_t> coloured(20 * 10, 0xFF4C8D2Bu);
  coloured[5 * 20 + 5] = 0xFFFFFFFFu;
  EXPECT_EQ(border_colour(Picture::from_pixels(20, 10, coloured)), 0x488828u);
  EXPECT_EQ(auto_background(Picture::from_pixels(20, 10, coloured)), 0xFF488828u);

  // Half one colour, half another: no key reaches 60%.
  std::vector<std::uint32_t> halves(20 * 20, 0xFFFF0000u);
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 10; x < 20; ++x) halves[y * 20 + x] = 0xFF0000FFu;
  }
  EXPECT_FALSE(border_colour(Picture::from_pixels(20, 20, halves)));
  EXPECT_FALSE(border_colour(Picture()));
}

}  // namespace
}  // namespace dori_launcher::screens::locker::cape_art
