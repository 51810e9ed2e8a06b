/*
 * Checks how a skin picture of several possible shapes is brought to one square sheet, and how
 * that sheet becomes a texture. normalize_skin takes encoded bytes, so sheet_of first writes the
 * pixels as PNG and the tests go through real decoding. The coded pattern stores each pixel's
 * position in its colour, so a moved or mirrored pixel tells where it came from. An empty result
 * means the picture was refused.
 */
#include "dori/ui/skin3d/skin_sheet.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/large_pictures.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "image/encoders.hpp"
#include "memory_peak.hpp"
#include "skin3d/wear_fixture.hpp"

namespace dori_ui::skin3d::model {
namespace {

using testing::bytes_of;
using testing::png_of;

// A skin picture whose every pixel tells where it lies: opaque, red and
// green its column and row (mod 256), blue 7.
std::vector<std::uint32_t> coded(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint32_t> out(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Pixel (5, 3) is 0xFF050307. In sheets up to 256 wide no two pixels are alike.
    for (std::uint32_t x = 0; x < width; ++x) out[std::size_t{y} * width + x] = 0xFF000007u | (x % 256) << 16 | (y % 256) << 8;
  }
  return out;
}

std::optional<SkinPixels> sheet_of(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb) {
  const std::string png = png_of(width, height, argb);
  return normalize_skin(bytes_of(png));
}

std::uint32_t at(const SkinPixels& s, std::uint32_t x, std::uint32_t y) { return s.pixels[std::size_t{y} * s.width + x]; }

// Every pixel of the rectangle (skin units times s) satisfies the test.
template <class F>
bool all_in(const SkinPixels& s, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, F test) {
  // The bounds are in the 64 layout and half open; k turns them into real pixels of a larger skin.
  const std::uint32_t k = s.width / 64;
  for (std::uint32_t y = y0 * k; y < y1 * k; ++y) {
    for (std::uint32_t x = x0 * k; x < x1 * k; ++x) {
      if (!test(at(s, x, y))) return false;
    }
  }
  return true;
}

TEST(SkinSheet, AHalfHeightSkinGainsMirroredLeftLimbs) {
  // Scale 2 shows that the limbs are copied at the skin's own resolution.
  for (std::uint32_t s : {1u, 2u}) {
    const auto sheet = sheet_of(64 * s, 32 * s, coded(64 * s, 32 * s));
    ASSERT_TRUE(sheet) << s;
    ASSERT_EQ(sheet->width, 64 * s);
    ASSERT_EQ(sheet->pixels.size(), std::size_t{64} * s * 64 * s);
    // The left leg's front (20, 52)-(24, 64) is the right leg's front
    // (4, 20)-(8, 32) with its columns reversed; the left arm's front
    // (36, 52)-(40, 64) the right arm's (44, 20)-(48, 32).
    for (std::uint32_t k = 0; k < 12 * s; ++k) {
      for (std::uint32_t c = 0; c < 4 * s; ++c) {
        // With s = 1 and c = 0, column 4 of the right leg must arrive at column 23 of the left,
        // the far edge of its face.
        EXPECT_EQ(at(*sheet, 20 * s + 4 * s - 1 - c, 52 * s + k), at(*sheet, 4 * s + c, 20 * s + k)) << s;
        EXPECT_EQ(at(*sheet, 36 * s + 4 * s - 1 - c, 52 * s + k), at(*sheet, 44 * s + c, 20 * s + k)) << s;
      }
    }
    // The left leg's outer side (24, 52) takes the right leg's outer side (0, 20).
    EXPECT_EQ(at(*sheet, 24 * s + 4 * s - 1, 52 * s), at(*sheet, 0, 20 * s));
    // These areas of the outer layer have no source in a half-height skin and must stay
    // transparent, or the figure would wear blocks there.
    const auto clear = [](std::uint32_t p) { return p == 0; };
    EXPECT_TRUE(all_in(*sheet, 0, 48, 16, 64, clear)) << s;
    EXPECT_TRUE(all_in(*sheet, 48, 48, 64, 64, clear)) << s;
    // The corner cells no row fills are opaque black.
    for (std::uint32_t x : {16u, 28u, 32u, 44u}) {
      // They lie inside the base region, where the alpha is forced to full, so an untouched 0
      // turns into opaque black.
      EXPECT_TRUE(all_in(*sheet, x, 48, x + 4, 52, [](std::uint32_t p) { return p == 0xFF000000u; })) << s << ": " << x;
    }
  }
}

TEST(SkinSheet, TheHatOfAHalfHeightSkinGoesOnlyWhenWhollyOpaque) {
  std::vector<std::uint32_t> argb = coded(64, 32);
  const auto opaque = sheet_of(64, 32, argb);
  ASSERT_TRUE(opaque);
  // The coded pattern is opaque throughout, so the whole hat area is cleared.
  EXPECT_TRUE(all_in(*opaque, 32, 0, 64, 16, [](std::uint32_t p) { return p == 0; })) << "an opaque hat is no hat";
  EXPECT_EQ(at(*opaque, 31, 0), argb[31]) << "the head beside it stays";

  // A single pixel with alpha 127 is enough to keep the whole hat.
  argb[5 * 64 + 40] = 0x7F000000u;  // one pixel below alpha 128
  const auto kept = sheet_of(64, 32, argb);
  ASSERT_TRUE(kept);
  EXPECT_EQ(at(*kept, 41, 5), argb[5 * 64 + 41]);
  // The hat is not a base region, so the pixel keeps its low alpha.
  EXPECT_EQ(at(*kept, 40, 5), 0x7F000000u);

  // The hat rule is for half-height skins only.
  const auto modern = sheet_of(64, 64, coded(64, 64));
  ASSERT_TRUE(modern);
  EXPECT_EQ(at(*modern, 40, 5), coded(64, 64)[5 * 64 + 40]) << "a modern skin keeps its opaque hat";
}

TEST(SkinSheet, BaseRegionsBecomeOpaqueWithTheirColours) {
  std::vector<std::uint32_t> argb(64 * 64, 0);
  const struct {
    std::uint32_t x, y;
    bool base;
  } spots[] = {{3, 3, true}, {31, 15, true}, {40, 20, true}, {63, 31, true}, {16, 48, true}, {47, 63, true},
               {32, 0, false}, {8, 40, false}, {0, 48, false}, {50, 50, false}};
  for (const auto& spot : spots) argb[spot.y * 64 + spot.x] = 0x80FF00FFu;
  const auto sheet = sheet_of(64, 64, argb);
  ASSERT_TRUE(sheet);
  for (const auto& spot : spots) {
    // Only the alpha byte changes: 0x80FF00FF becomes 0xFFFF00FF in a base region and stays as it
    // is elsewhere.
    EXPECT_EQ(at(*sheet, spot.x, spot.y), spot.base ? 0xFFFF00FFu : 0x80FF00FFu) << spot.x << ", " << spot.y;
  }
  EXPECT_EQ(at(*sheet, 0, 0), 0xFF000000u) << "a clear base pixel becomes opaque black";
}

TEST(SkinSheet, PicturesThatAreNoSkinGiveNone) {
  // The width must be a multiple of 64 up to 1024 and the height equal to it or half of it: 96 and
  // 63 fail the first rule, 64 x 48, 64 x 128 and 64 x 31 the second, 2048 the limit.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{96, 96},   {64, 48}, {64, 128},
                                                             {63, 63},   {64, 31}, {2048, 2048}};
  for (const auto& [w, h] : sizes) {
    EXPECT_FALSE(sheet_of(w, h, std::vector<std::uint32_t>(std::size_t{w} * h, 0xFF102030u))) << w << " x " << h;
  }
  const std::string junk = "not a picture";
  EXPECT_FALSE(normalize_skin(bytes_of(junk)));
  EXPECT_TRUE(sheet_of(1024, 1024, std::vector<std::uint32_t>(1024 * 1024, 0xFF102030u))) << "the widest skin";
  EXPECT_TRUE(sheet_of(128, 128, coded(128, 128)));
}

// A skin of a few kilobytes claiming 8192 x 8192 is refused by its header:
// its 256 MiB of pixels are never decoded.
TEST(SkinSheet, ALargeSkinIsRefusedBeforeItsPixelsAreDecoded) {
  const std::string png = dori::testsupport::large_png(8192, 8192);
  // Started after the PNG was made, so the file's own bytes do not count.
  dori_bench::PeakAbove peak;
  peak.start();
  EXPECT_FALSE(normalize_skin(bytes_of(png)));
  peak.stop();
  // 32 MiB leaves room for the decoder's small needs but is far below the 256 MiB of the full
  // picture.
  EXPECT_LT(peak.kib(), 32 * 1024) << "KiB held while refusing it";
  // Shows that the refusal above is due to the size and not to the way large_png writes its files.
  EXPECT_TRUE(normalize_skin(bytes_of(dori::testsupport::large_png(1024, 1024)))) << "the widest skin still reads";
}

TEST(SkinSheet, TexturesAreEnlargedToAtLeast384) {
  // The width is doubled until it reaches 384: 64 goes through 128 and 256 to 512, 192 needs one
  // doubling, and 1024 stays as it is.
  const std::pair<std::uint32_t, std::uint64_t> sizes[] = {{64, 512}, {128, 512}, {192, 384}, {1024, 1024}};
  for (const auto& [w, texture] : sizes) {
    const auto sheet = sheet_of(w, w, coded(w, w));
    ASSERT_TRUE(sheet) << w;
    const auto made = skin_texture(*sheet);
    EXPECT_EQ(made->levels()[0].width, texture) << w;
    EXPECT_EQ(made->levels()[0].height, texture) << w;
  }
}

TEST(SkinSheet, AnAnimatedSkinGivesItsFirstFrame) {
  // Two 64 x 64 frames: the first all red, the second all blue.
  const std::vector<std::uint32_t> palette{0xFF0000, 0x0000FF, 0, 0};
  const testing::Bytes gif =
      testing::encode_gif(64, 64, palette,
                          {testing::GifFrame{0, 0, 64, 64, std::vector<std::uint8_t>(64 * 64, 0), 10, 1, -1},
                           testing::GifFrame{0, 0, 64, 64, std::vector<std::uint8_t>(64 * 64, 1), 10, 1, -1}});
  const auto sheet = normalize_skin(gif);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(at(*sheet, 8, 8), 0xFFFF0000u);
  // Outside the base regions, so its full alpha comes from the decoded frame and not from the rule
  // that makes the base opaque.
  EXPECT_EQ(at(*sheet, 60, 60), 0xFFFF0000u);
}

}  // namespace
}  // namespace dori_ui::skin3d::model
