/*
 * Checks how a picture of ARGB pixels becomes a chain of premultiplied RGBA levels and how that
 * chain is sampled. from_image builds the base level and halves it down to one texel; sample_level
 * reads one level with filtering and repeats, and sample picks or blends levels by the level of
 * detail. from_image_enlarged must give the same results as enlarging the picture first, while
 * storing fewer texels.
 */
#include "dori/ui/scene3d/texture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

namespace dori_ui::scene3d::texture {
namespace {

// Each row has one alpha and each column one colour, which covers all 65536 pairs. Adding 127
// before dividing by 255 rounds to nearest: colour 1 at alpha 128 gives 255 / 255 = 1, at alpha
// 127 it gives 254 / 255 = 0.
TEST(Texture, EveryColourAndAlphaPremultipliesRoundedToNearest) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(65536);
  for (std::uint32_t a = 0; a < 256; ++a) {
    // Green runs against red and blue, so a swap of green with either of them shows.
    for (std::uint32_t c = 0; c < 256; ++c) pixels.push_back(a << 24 | c << 16 | (255 - c) << 8 | c);
  }
  const auto tex = from_image(256, 256, pixels);
  const Level& base = tex->levels()[0];
  ASSERT_EQ(base.texels.size(), 65536u * 4);
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t c = 0; c < 256; ++c) {
      const std::uint8_t* t = &base.texels[(a * 256 + c) * 4];
      ASSERT_EQ(t[0], (c * a + 127) / 255) << "red " << c << " alpha " << a;
      ASSERT_EQ(t[1], ((255 - c) * a + 127) / 255) << "green " << 255 - c << " alpha " << a;
      ASSERT_EQ(t[2], (c * a + 127) / 255);
      ASSERT_EQ(t[3], a);
    }
  }
  const std::uint32_t opaque[] = {0xFF336699};
  EXPECT_EQ(from_image(1, 1, opaque)->levels()[0].texels, (std::vector<std::uint8_t>{0x33, 0x66, 0x99, 0xFF}));
}

// Each side halves rounding down and stops at 1 by itself: 5 x 1 goes to 2 x 1, then 1 x 1.
TEST(Texture, MipChainHalvesDownToOneTexel) {
  struct Case {
    std::uint64_t width, height;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sizes;
  };
  const Case cases[] = {
      {5, 1, {{5, 1}, {2, 1}, {1, 1}}},
      {1, 1, {{1, 1}}},
      {4, 2, {{4, 2}, {2, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> pixels(c.width * c.height, 0xFFFFFFFF);
    const auto tex = from_image(c.width, c.height, pixels);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sizes;
    for (const Level& l : tex->levels()) {
      sizes.emplace_back(l.width, l.height);
      EXPECT_EQ(l.texels.size(), l.width * l.height * 4);
    }
    EXPECT_EQ(sizes, c.sizes) << c.width << " x " << c.height;
  }
  // Eight halvings take 256 to 1, which with the base makes nine levels; the height is already 1
  // after six and stays there.
  EXPECT_EQ(from_image(256, 64, std::vector<std::uint32_t>(256 * 64))->levels().size(), 9u);
}

TEST(Texture, HalvingAveragesEvenSizesAndTakesTheMiddleOfThree) {
  // Each channel averages (0 + 255 + 255 + 0) / 4 = 127.5, which rounds up to 128.
  Level square{{0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0}, 2, 2};
  EXPECT_EQ(next_level(square).texels, (std::vector<std::uint8_t>{128, 128, 128, 128}));
  // Red must come out as the middle 20, not as the mean of all three, which would be about 77.
  Level row{{10, 0, 0, 0, 20, 0, 0, 0, 200, 0, 0, 0}, 3, 1};
  EXPECT_EQ(next_level(row).texels, (std::vector<std::uint8_t>{20, 0, 0, 0}));
}

// The last case needs two pixels and gets one. Every case still has a level 0, so a caller can
// sample the result without checking for an empty chain.
TEST(Texture, EmptyOrShortPicturesGiveOneTransparentTexel) {
  const std::uint32_t one[] = {0xFFFFFFFF};
  for (const auto& [w, h, n] : {std::tuple{0u, 4u, 1u}, std::tuple{4u, 0u, 1u}, std::tuple{2u, 1u, 1u}}) {
    const auto tex = from_image(w, h, std::span(one, n));
    ASSERT_EQ(tex->levels().size(), 1u);
    EXPECT_EQ(tex->levels()[0].width, 1u);
    EXPECT_EQ(tex->levels()[0].texels, (std::vector<std::uint8_t>{0, 0, 0, 0})) << w << " x " << h;
  }
}

// A 4 x 1 picture whose columns are red 0, 40, 80 and 240.
std::shared_ptr<const Texture> ramp() {
  const std::uint32_t pixels[] = {0xFF000000, 0xFF280000, 0xFF500000, 0xFFF00000};
  return from_image(4, 1, pixels);
}

TEST(Texture, SamplingRepeatsOutsideTheUnitSquare) {
  // Column i has its centre at (i + 0.5) / 4. So u = 0.5 falls at column position 0.5 * 4 - 0.5 =
  // 1.5, halfway between red 40 and 80, and u = 1 at 3.5, halfway between 240 and the wrapped 0.
  const auto tex = ramp();
  // u = 1 lies between the last column and the first.
  EXPECT_EQ(sample_level(tex->levels(), 0, 1.0, 0.5)[0], (240.0f * 0.5f + 0.0f * 0.5f) / 255.0f);
  EXPECT_EQ(sample_level(tex->levels(), 0, -0.25, 0.5), sample_level(tex->levels(), 0, 0.75, 0.5));
  EXPECT_EQ(sample_level(tex->levels(), 0, 0.5, 0.5)[0], (80.0f * 0.5f + 40.0f * 0.5f) / 255.0f);
  EXPECT_EQ(sample_level(tex->levels(), 0, 0.5, 7.5)[3], 1.0f) << "rows repeat too";
}

TEST(Texture, LevelOfDetailPicksAndBlendsLevels) {
  // At u = 0.3 red is 28 on level 0 (0.7 of the way from 0 to 40) and 34 on level 1 (0.1 of the
  // way from 20 to 160), so a level of detail of 0.25 gives 29.5, before the division by 255.
  const auto tex = ramp();  // levels 4, 2 and 1 wide
  const auto& levels = tex->levels();
  const double u = 0.3;
  EXPECT_EQ(sample(levels, u, 0.5, -3), sample_level(levels, 0, u, 0.5));
  EXPECT_EQ(sample(levels, u, 0.5, 7), sample_level(levels, 2, u, 0.5)) << "past the last level";
  // Blending would add a trace of level 2, so exact equality holds only if so small a fraction is
  // dropped.
  EXPECT_EQ(sample(levels, u, 0.5, 1.00005), sample_level(levels, 1, u, 0.5));
  const float a = sample_level(levels, 0, u, 0.5)[0];
  const float b = sample_level(levels, 1, u, 0.5)[0];
  EXPECT_EQ(sample(levels, u, 0.5, 0.25)[0], a + 0.25f * (b - a));
  // NaN fails every comparison, so it can slip through a range check; it has to end at level 0
  // before it is turned into an index.
  EXPECT_EQ(sample(levels, u, 0.5, std::nan("")), sample_level(levels, 0, u, 0.5));
}

// The picture with each pixel a factor x factor square, as it is enlarged
// before it is made a texture.
std::vector<std::uint32_t> enlarge(const std::vector<std::uint32_t>& pixels, std::uint64_t width, std::uint64_t height,
                                   std::uint64_t factor) {
  std::vector<std::uint32_t> out;
  for (std::uint64_t y = 0; y < height * factor; ++y) {
    // Integer division repeats the source pixels: with factor 2, output columns 0 to 3 read
    // columns 0, 0, 1, 1.
    for (std::uint64_t x = 0; x < width * factor; ++x) out.push_back(pixels[y / factor * width + x / factor]);
  }
  return out;
}

// Counts the texels really stored, which for a level with a shift are fewer than its width times
// its height.
std::size_t kept_bytes(const Texture& tex) {
  std::size_t bytes = 0;
  for (const Level& l : tex.levels()) bytes += l.texels.size();
  return bytes;
}

// A picture enlarged by a whole factor samples as the texture of the
// enlarged picture does, bit for bit, on every level, at any coordinate
// (repeats and level blends among them), while each of its larger levels
// keeps a texel of each pixel of the picture once for the factor's power of
// two (a skin's 64 x 64 enlarged eight times: its 512 x 512 level, 1 MiB
// of texels, then 16 KiB).
TEST(Texture, AnEnlargedPictureSamplesAsTheEnlargedPicturesTextureKeepingItsOwnPixels) {
  struct Case {
    std::uint64_t width, height, factor;
    std::size_t most_bytes;  // kept over all levels
  };
  const Case cases[] = {
      {8, 8, 8, 8 * 8 * 4 * 5},        // four levels of the picture's texels, then the smaller ones
      {5, 3, 4, 5 * 3 * 4 * 4},        // odd sides, halving unevenly past the picture's size
      {3, 2, 12, 9 * 6 * 4 * 4},       // three times made, four kept
      {4, 4, 3, 12 * 12 * 4 * 2},      // odd: made whole
      {1, 1, 2, 4 * 2},
      {64, 64, 8, 64 * 64 * 4 * 5},
  };
  // The fixed seed gives the same pixels on each run, so a failure can be repeated.
  std::mt19937 random(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " times " + std::to_string(c.factor));
    std::vector<std::uint32_t> pixels(c.width * c.height);
    for (std::uint32_t& p : pixels) {
      // About a third of the pixels each are clear, half clear and opaque. The clear ones still
      // carry a random colour, which premultiplying must wipe out.
      const std::uint32_t alpha = random() % 3 == 0 ? 0 : random() % 2 == 0 ? 0x80 : 0xFF;
      p = alpha << 24 | (random() & 0xFFFFFF);
    }
    const auto kept = from_image_enlarged(c.width, c.height, pixels, c.factor);
    const auto whole =
        from_image(c.width * c.factor, c.height * c.factor, enlarge(pixels, c.width, c.height, c.factor));
    const std::vector<Level>& a = kept->levels();
    const std::vector<Level>& b = whole->levels();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t n = 0; n < a.size(); ++n) {
      EXPECT_EQ(a[n].width, b[n].width) << "level " << n;
      EXPECT_EQ(a[n].height, b[n].height) << "level " << n;
      EXPECT_EQ(whole_texels(a[n]), b[n].texels) << "level " << n;
      // Width and height are those of the enlarged picture, while storage is shifted down. For 8 x
      // 8 enlarged eight times, the levels 64, 32, 16 and 8 wide each store 8 x 8 texels, 256
      // bytes; the smaller levels add 84, for 1108 bytes against the limit of 1280.
      EXPECT_EQ(a[n].texels.size(), (a[n].width >> a[n].shift) * (a[n].height >> a[n].shift) * 4) << "level " << n;
    }
    EXPECT_LE(kept_bytes(*kept), c.most_bytes);
    std::uniform_real_distribution<double> coordinate(-1.3, 2.3), lod(-0.5, 9);
    for (int i = 0; i < 4000; ++i) {
      // The coordinates reach past the unit square on both sides to cover the wrap. Every fourth
      // sample reads level 0 alone, where the stored and the full texels differ most in number.
      const double u = coordinate(random), v = coordinate(random), at = i % 4 == 0 ? 0.0 : lod(random);
      const Rgba32 x = sample(a, u, v, at), y = sample(b, u, v, at);
      // Comparing bytes is stricter than ==, which takes 0 and -0 as equal.
      ASSERT_EQ(std::memcmp(x.data(), y.data(), sizeof x), 0) << u << ", " << v << " at " << at;
    }
  }
  const std::uint32_t one[] = {0xFFFFFFFF};
  EXPECT_EQ(from_image_enlarged(2, 1, one, 8)->levels()[0].texels, (std::vector<std::uint8_t>{0, 0, 0, 0}))
      << "too few pixels: one clear texel";
  const std::uint32_t two[] = {0xFF010203, 0xFF040506};
  EXPECT_EQ(from_image_enlarged(2, 1, two, 0)->levels()[0].texels,
            (std::vector<std::uint8_t>{1, 2, 3, 0xFF, 4, 5, 6, 0xFF}))
      << "a factor of 0 as 1";
}

}  // namespace
}  // namespace dori_ui::scene3d::texture
