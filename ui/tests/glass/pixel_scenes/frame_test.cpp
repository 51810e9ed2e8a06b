// The frame every scene is built on: the generator, the noise lattice, the
// dither, the rounding rules, composition and cropping.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dori/ui/glass/backdrop.hpp"
#include "glass/pixel_scenes/canvas.hpp"
#include "glass/pixel_scenes/noise.hpp"

namespace dori_ui::glass::pixel_scenes {
namespace {

std::uint32_t at(const std::vector<std::uint32_t>& pixels, std::int32_t x, std::int32_t y) {
  return pixels[std::size_t(y) * kSceneWidth + std::size_t(x)];
}

// A canvas whose base is the same opaque grey everywhere.
SceneCanvas grey_canvas() {
  SceneCanvas canvas;
  std::fill(canvas.base.begin(), canvas.base.end(), 0xFF204060u);
  return canvas;
}

TEST(PixelSceneFrame, GeneratorFromSeedOneGivesItsFirstThreeStates) {
  SceneRandom random(1);
  // s = (s * 1103515245 + 12345) mod 2^31 from 1.
  EXPECT_EQ(random.next(), 1103527590 / 2147483647.0);
  EXPECT_EQ(random.next(), 377401575 / 2147483647.0);
  EXPECT_EQ(random.next(), 662824084 / 2147483647.0);
}

TEST(PixelSceneFrame, NoiseLatticeIsFilledRowByRowAndWrapsEvery64Units) {
  SceneRandom draws(4242);
  SceneRandom again(4242);
  const NoiseTable table(draws);
  std::vector<double> first(200);
  for (double& v : first) v = again.next();
  // On lattice points the noise is the table itself: T[row * 64 + column].
  EXPECT_EQ(noise(table, 0, 0), first[0]);
  EXPECT_EQ(noise(table, 1, 0), first[1]);
  EXPECT_EQ(noise(table, 0, 1), first[64]);
  EXPECT_EQ(noise(table, 2, 2), first[130]);
  // Negative coordinates wrap too.
  EXPECT_EQ(noise(table, -1, 0), first[63]);
  EXPECT_EQ(noise(table, 0, -63), first[64]);
  const std::array<std::array<double, 2>, 4> points{{{0.5, 3.25}, {-0.5, 3.25}, {-64.75, -1.5}, {10.375, -30.625}}};
  for (const auto& [x, y] : points) {
    SCOPED_TRACE(::testing::Message() << x << ", " << y);
    EXPECT_EQ(noise(table, x + 64, y), noise(table, x, y));
    EXPECT_EQ(noise(table, x, y - 64), noise(table, x, y));
    EXPECT_EQ(noise(table, x - 128, y + 64), noise(table, x, y));
  }
  // Between lattice points it stays within the values around it.
  const double mid = noise(table, 0.5, 0);
  EXPECT_GE(mid, std::min(first[0], first[1]));
  EXPECT_LE(mid, std::max(first[0], first[1]));
  EXPECT_NEAR(mid, (first[0] + first[1]) / 2, 1e-15);
}

TEST(PixelSceneFrame, DitherTermsOfTheBayerMatrix) {
  struct Case {
    std::int32_t x, y;
    double cell8, cell4;
  };
  const std::array<Case, 6> cases{{
      {0, 0, -0.47, -0.47},
      {8, 0, 0.03, 2 / 16.0 - 0.47},      // 8 / 16 - 0.47 and, for dots, column 2
      {7, 7, -0.47, 4 / 16.0 - 0.47},      // one 8-pixel cell; dot (1, 1)
      {32, 0, -0.47, -0.47},               // the matrix repeats every four cells
      {0, 8, 12 / 16.0 - 0.47, 3 / 16.0 - 0.47},
      {24, 24, 5 / 16.0 - 0.47, 1 / 16.0 - 0.47},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    EXPECT_NEAR(dither(c.x, c.y), c.cell8, 1e-15);
    EXPECT_NEAR(dither4(c.x, c.y), c.cell4, 1e-15);
  }
  EXPECT_EQ(dither(0, 0), -0.47);
}

TEST(PixelSceneFrame, RoundingIsHalfUpAndSaturates) {
  const std::array<std::pair<double, std::int32_t>, 8> rounds{{{2.5, 3},
                                                               {-2.5, -2},
                                                               {2.4999, 2},
                                                               {-0.5, 0},
                                                               {std::numeric_limits<double>::quiet_NaN(), 0},
                                                               {1e300, std::numeric_limits<std::int32_t>::max()},
                                                               {-1e300, std::numeric_limits<std::int32_t>::min()},
                                                               {7.0, 7}}};
  for (const auto& [v, expected] : rounds) EXPECT_EQ(round_half_up(v), expected) << v;
  // snap8 truncates first: 403.9 is 403, 50.375 cells.
  const std::array<std::pair<double, std::int32_t>, 5> snaps{{{403.9, 400}, {404, 408}, {-4, 0}, {-5, -8}, {-11.9, -8}}};
  for (const auto& [v, expected] : snaps) EXPECT_EQ(snap8(v), expected) << v;
}

TEST(PixelSceneFrame, StyleOfAlphaZeroChangesNothingAndAlphaOneReplacesExactly) {
  SceneCanvas canvas = grey_canvas();
  canvas.add_rect("none", 0, 0, 1280, 800);
  canvas.add_rect("full", 100, 50, 20, 10);
  canvas.add_rect("clear", 0, 0, 16, 16);
  canvas.set_style("none", 0xFFFFFF, 0, 0.0);
  canvas.set_style("full", 0x7FABCDEF, 0, 1.0);  // the top byte of a colour is ignored
  canvas.set_style("clear", 0xFFFFFF, 1, 0.0);
  const ScenePixels pixels = std::move(canvas).compose();
  for (std::int32_t y = 0; y < kSceneHeight; ++y) {
    for (std::int32_t x = 0; x < kSceneWidth; ++x) {
      const bool inside = x >= 100 && x < 120 && y >= 50 && y < 60;
      ASSERT_EQ(at(pixels.base, x, y), inside ? 0xFFABCDEFu : 0xFF204060u) << x << ", " << y;
    }
  }
  // An overlay style of alpha 0 makes its overlay, fully transparent.
  ASSERT_TRUE(pixels.overlays[0]);
  EXPECT_EQ(std::count(pixels.overlays[0]->begin(), pixels.overlays[0]->end(), 0u), std::ptrdiff_t(kScenePixels));
}

TEST(PixelSceneFrame, BlendsOnTheBaseAndWithStraightAlphaOnOverlays) {
  // Base: each channel (src * a + dst * (255 - a)) / 255, a = round(0.5 * 255) = 128.
  EXPECT_EQ(blend_opaque(0xFF204060u, 0xA0C0E0u, 128),
            0xFF000000u | ((0xA0u * 128 + 0x20u * 127) / 255) << 16 | ((0xC0u * 128 + 0x40u * 127) / 255) << 8 |
                ((0xE0u * 128 + 0x60u * 127) / 255));
  // Overlay: red at a 128 over nothing, then blue at a 128 over that:
  // k = 128 * 127, alpha 128 + k / 255 = 191, red 16256 / 191, blue 32640 / 191.
  EXPECT_EQ(blend_straight(0, 0xFF0000u, 128), 0x80FF0000u);
  EXPECT_EQ(blend_straight(0x80FF0000u, 0x0000FFu, 128), 0xBF5500AAu);
  // Alpha 0 over nothing keeps the pixel.
  EXPECT_EQ(blend_straight(0x00123456u, 0xFFFFFFu, 0), 0x00123456u);

  SceneCanvas canvas;
  canvas.add_rect("red", 0, 0, 2, 1);
  canvas.add_rect("blue", 1, 0, 2, 1);
  canvas.set_style("red", 0xFF0000, 3, 0.5);
  canvas.set_style("blue", 0x0000FF, 3, 0.5);
  const ScenePixels pixels = std::move(canvas).compose();
  ASSERT_TRUE(pixels.overlays[2]);
  EXPECT_EQ(at(*pixels.overlays[2], 0, 0), 0x80FF0000u);
  EXPECT_EQ(at(*pixels.overlays[2], 1, 0), 0xBF5500AAu);
  EXPECT_EQ(at(*pixels.overlays[2], 2, 0), 0x800000FFu);
  EXPECT_FALSE(pixels.overlays[0] || pixels.overlays[1] || pixels.overlays[3]);
}

TEST(PixelSceneFrame, SettingAStyleTwiceKeepsItsFirstPlaceAndItsLastValues) {
  SceneCanvas canvas = grey_canvas();
  canvas.add_rect("a", 0, 0, 4, 1);
  canvas.add_rect("b", 2, 0, 4, 1);
  canvas.add_rect("c", 0, 1, 4, 1);
  canvas.set_style("a", 0xFF0000, 0, 1);
  canvas.set_style("b", 0x0000FF, 0, 1);
  canvas.set_style("c", 0xFF0000, 0, 1);
  canvas.set_style("a", 0x00FF00, 0, 1);
  canvas.set_style("c", 0x00FF00, 2, 0.5);
  ASSERT_EQ(canvas.styles().size(), 3u);
  EXPECT_EQ(canvas.styles()[0].name, "a");
  EXPECT_EQ(canvas.styles()[0].color, 0x00FF00u);
  EXPECT_EQ(canvas.styles()[1].name, "b");
  EXPECT_EQ(canvas.styles()[2].layer, 2);
  EXPECT_EQ(canvas.styles()[2].alpha, 0.5);
  const ScenePixels pixels = std::move(canvas).compose();
  // "a" is still painted before "b": blue covers it where they overlap.
  EXPECT_EQ(at(pixels.base, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(at(pixels.base, 2, 0), 0xFF0000FFu);
  // "c" moved to overlay 2 with its last colour and alpha.
  EXPECT_EQ(at(pixels.base, 0, 1), 0xFF204060u);
  ASSERT_TRUE(pixels.overlays[1]);
  EXPECT_EQ(at(*pixels.overlays[1], 0, 1), 0x8000FF00u);
}

TEST(PixelSceneFrame, RectanglesAreClippedAtTheEdges) {
  struct Case {
    Rect rect;
    std::int32_t painted;  // pixels inside the surface
  };
  const std::array<Case, 9> cases{{
      {{-4, -4, 8, 8}, 16},
      {{1276, 796, 10, 10}, 16},
      {{-10, 10, 1300, 1}, 1280},
      {{1280, 0, 8, 8}, 0},
      {{-8, 0, 8, 8}, 0},
      {{0, 800, 8, 8}, 0},
      {{0, -8, 8, 8}, 0},
      {{10, 10, 0, 8}, 0},
      {{10, 10, -8, 8}, 0},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.x << ", " << c.rect.y << ", " << c.rect.width << ", " << c.rect.height);
    SceneCanvas canvas = grey_canvas();
    canvas.add_rect("white", c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    canvas.set_style("white", 0xFFFFFF, 0, 1);
    const ScenePixels pixels = std::move(canvas).compose();
    EXPECT_EQ(std::count(pixels.base.begin(), pixels.base.end(), 0xFFFFFFFFu), c.painted);
  }
}

TEST(PixelSceneFrame, OverlaysExistOnlyWithRectanglesAndCropToTheirVisiblePixels) {
  SceneCanvas canvas;
  canvas.set_style("unused", 0xFFFFFF, 3, 1);        // a style without rectangles
  canvas.add_rect("unstyled", 0, 0, 10, 10);         // rectangles without a style
  canvas.add_rect("outside", 2000, 0, 8, 8);         // clipped away entirely
  canvas.set_style("outside", 0xFFFFFF, 2, 1);
  canvas.add_rect("box", 10, 20, 30, 5);
  canvas.add_rect("box", 100, 22, 1, 1);
  canvas.set_style("box", 0x123456, 1, 1);
  const ScenePixels pixels = std::move(canvas).compose();
  EXPECT_FALSE(pixels.overlays[2]);
  EXPECT_FALSE(pixels.overlays[3]);
  EXPECT_EQ(std::count(pixels.base.begin(), pixels.base.end(), 0u), std::ptrdiff_t(kScenePixels));

  ASSERT_TRUE(pixels.overlays[1]);
  const backdrop::CroppedLayer empty = backdrop::crop_layer(*pixels.overlays[1]);
  EXPECT_EQ((std::array{empty.x, empty.y, empty.width, empty.height}), (std::array{0, 0, 1, 1}));
  EXPECT_FALSE(empty.picture);

  ASSERT_TRUE(pixels.overlays[0]);
  const backdrop::CroppedLayer box = backdrop::crop_layer(*pixels.overlays[0]);
  EXPECT_EQ((std::array{box.x, box.y, box.width, box.height}), (std::array{10, 20, 91, 5}));
  ASSERT_TRUE(box.picture);
  EXPECT_EQ(box.picture->width(), 91);
  EXPECT_EQ(box.picture->height(), 5);
  const std::vector<std::uint32_t> argb = box.picture->to_argb();
  EXPECT_EQ(argb[0], 0xFF123456u);
  EXPECT_EQ(argb[2 * 91 + 90], 0xFF123456u);  // the lone pixel at (100, 22)
  EXPECT_EQ(argb[90], 0u);
}

TEST(PixelSceneFrame, RadialGradientRunsThroughItsStops) {
  std::vector<std::uint32_t> pixels(kScenePixels);
  const std::array<Stop, 2> ramp{{{0, 0x000000}, {1, 0xFFFFFF}}};
  radial_gradient(pixels, ramp, 0, 0, 1);
  EXPECT_EQ(at(pixels, 0, 0), 0xFF000000u);
  EXPECT_EQ(at(pixels, 1279, 799), 0xFFFFFFFFu);  // beyond the reach, t is 1
  // The reach is hypot(1280, 800) / sqrt(2) = 1067.3 pixels: (1067, 0) just
  // short of it (254.92 rounds up), (1068, 0) past it.
  EXPECT_EQ(at(pixels, 1067, 0), 0xFFFFFFFFu);
  EXPECT_EQ(at(pixels, 1068, 0), 0xFFFFFFFFu);
  EXPECT_EQ(at(pixels, 1000, 0), 0xFFEFEFEFu);  // t = 0.9369, 238.91 rounds to 239

  // Two stops at one place: the later colour wins there.
  const std::array<Stop, 3> step{{{0, 0x000000}, {0, 0xFFFFFF}, {1, 0xFF0000}}};
  radial_gradient(pixels, step, 0, 0, 1);
  EXPECT_EQ(at(pixels, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(at(pixels, 1279, 799), 0xFFFF0000u);
}

}  // namespace
}  // namespace dori_ui::glass::pixel_scenes
