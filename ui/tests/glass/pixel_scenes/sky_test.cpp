// The sky scenes' shapes, read from the canvas before composition, and the
// ridge helpers on their own.

#include <gtest/gtest.h>

#include <cmath>

#include "glass/pixel_scenes/scene_cache.hpp"
#include "glass/pixel_scenes/sky.hpp"

namespace dori_ui::glass::pixel_scenes {
namespace {

// Joins a scene's id with its palette, so a test can draw the sky from the palette, name the scene
// in its failures and ask painted_scene for the same scene.
struct SkyScene {
  const char* id;
  const SkyPalette* palette;
};
// The order matters: FeaturesFollowTheScene and DerivedColoursOfCratersAndBlossoms keep their
// expected rows by index, so a scene moved here has to move in both tables.
constexpr std::array<SkyScene, 4> kSkyScenes{
    {{"snow", &kSnowPalette}, {"aurora", &kAuroraPalette}, {"sakura", &kSakuraPalette}, {"sunset", &kSunsetPalette}}};

SceneCanvas drawn_sky(const SkyPalette& palette) {
  SceneCanvas canvas;
  draw_sky(canvas, palette);
  return canvas;
}

// One style with a rect is enough for true, so an expected false says that none of the listed
// styles was drawn.
bool has_cells(const SceneCanvas& canvas, std::initializer_list<const char*> styles) {
  return std::ranges::any_of(styles, [&](const char* style) { return !canvas.rects(style).empty(); });
}

// The reference points into the canvas, which has to outlive it. A name not in the list gives a
// shared default Style instead of dereferencing the end iterator.
const Style& style_named(const SceneCanvas& canvas, std::string_view name) {
  static const Style none;
  const auto it = std::ranges::find(canvas.styles(), name, &Style::name);
  return it == canvas.styles().end() ? none : *it;
}

TEST(PixelSceneSky, ARowOnABandBoundaryTakesTheUpperBand) {
  // A limit belongs to the band it closes: std::nextafter(0.08, 1.0) is the smallest double above
  // 0.08 and already lands in band 1, which pins the comparison as t <= limit.
  const std::array<std::pair<double, int>, 7> cases{{{0, 0},
                                                     {0.08, 0},
                                                     {std::nextafter(0.08, 1.0), 1},
                                                     {0.3, 3},
                                                     {0.58, 9},
                                                     {std::nextafter(0.58, 1.0), 10},
                                                     {1, 10}}};
  for (const auto& [t, band] : cases) EXPECT_EQ(sky_band(t), band) << t;
  for (const SkyScene& scene : kSkyScenes) {
    const SceneCanvas canvas = drawn_sky(*scene.palette);
    EXPECT_EQ(canvas.base[0], 0xFF000000u | scene.palette->bands[0]) << scene.id;
    // Row 63 is t = 0.0789, still the first band; row 64 the second.
    EXPECT_EQ(canvas.base[63 * 1280], 0xFF000000u | scene.palette->bands[0]) << scene.id;
    EXPECT_EQ(canvas.base[64 * 1280], 0xFF000000u | scene.palette->bands[1]) << scene.id;
    EXPECT_EQ(canvas.base[799 * 1280 + 1279], 0xFF000000u | scene.palette->bands[10]) << scene.id;
  }
}

TEST(PixelSceneSky, FeaturesFollowTheScene) {
  struct Expect {
    bool aurora, overlay4, blossom, dither, craters, snow_caps;
  };
  const std::array<Expect, 4> expected{{
      {false, true, false, false, true, true},   // snow
      {true, false, false, false, true, false},  // aurora
      {false, true, true, true, false, false},   // sakura
      {false, false, false, true, false, false}, // sunset
  }};
  for (std::size_t i = 0; i < kSkyScenes.size(); ++i) {
    SCOPED_TRACE(kSkyScenes[i].id);
    const SceneCanvas canvas = drawn_sky(*kSkyScenes[i].palette);
    const Expect& e = expected[i];
    EXPECT_EQ(has_cells(canvas, {"auroraTop", "auroraA", "auroraB", "auroraC"}), e.aurora);
    EXPECT_EQ(has_cells(canvas, {"bloomA", "bloomALow", "bloomB", "bloomBLow"}), e.blossom);
    EXPECT_EQ(has_cells(canvas, {"dither"}), e.dither);
    EXPECT_EQ(has_cells(canvas, {"crater"}), e.craters);
    EXPECT_EQ(has_cells(canvas, {"snowTree"}), e.snow_caps);
    // Stars are spread over three styles and the split is left open; the sum is pinned, 150 under
    // a night palette and 70 otherwise.
    EXPECT_EQ(canvas.rects("starA").size() + canvas.rects("starB").size() + canvas.rects("starDim").size(),
              kSkyScenes[i].palette->night ? 150u : 70u);
    // The overlays are read from the composed picture, not from the canvas; index 3 is the fourth
    // one.
    const ScenePixels& pixels = painted_scene(kSkyScenes[i].id);
    EXPECT_EQ(pixels.overlays[3].has_value(), e.overlay4);
    EXPECT_TRUE(pixels.overlays[0] && pixels.overlays[1]);
    EXPECT_FALSE(pixels.overlays[2]);
  }
}

// The styles are listed whether or not a rect uses them, so the low bloom colours are checked for
// all four scenes although sakura alone draws blossoms.
TEST(PixelSceneSky, DerivedColoursOfCratersAndBlossoms) {
  struct Derived {
    std::uint32_t crater, bloom_a_low, bloom_b_low;
  };
  const std::array<Derived, 4> expected{{{0xC3C5CA, 0xFFFFFF, 0xBFBFBF},
                                         {0xA4D1BE, 0x69BDCB, 0x55DAB8},
                                         {0xD1A4B1, 0xAE577C, 0xD26E97},
                                         {0xD19358, 0x000000, 0x000000}}};
  for (std::size_t i = 0; i < kSkyScenes.size(); ++i) {
    SCOPED_TRACE(kSkyScenes[i].id);
    const SceneCanvas canvas = drawn_sky(*kSkyScenes[i].palette);
    EXPECT_EQ(style_named(canvas, "crater").color, expected[i].crater);
    EXPECT_EQ(style_named(canvas, "bloomALow").color, expected[i].bloom_a_low);
    EXPECT_EQ(style_named(canvas, "bloomBLow").color, expected[i].bloom_b_low);
    ASSERT_EQ(canvas.styles().size(), 28u);
    EXPECT_EQ(canvas.styles().front().name, "dither");
    EXPECT_EQ(canvas.styles().back().name, "driftB");
    EXPECT_EQ(canvas.styles().back().layer, 4);
  }
}

TEST(PixelSceneSky, SnowCapsStopAtTheSnowLine) {
  const SceneCanvas canvas = drawn_sky(kSnowPalette);
  // The profiles are built again here and have to equal those behind the drawn caps, so these
  // arguments and snow lines change together with the scene's.
  const std::array<std::tuple<const char*, RidgeProfile, std::int32_t>, 2> ridges{
      {{"r1hi", ridge_profile(11, 470, 150, 9), 420}, {"r2hi", ridge_profile(23, 545, 120, 7), 468}}};
  for (const auto& [style, ridge, snow_line] : ridges) {
    SCOPED_TRACE(style);
    const std::int32_t line = snow_line;
    // y grows downwards, so a smaller value lies higher. The comparison is strict: a point exactly
    // on the snow line gets no cap.
    const auto above = std::ranges::count_if(ridge, [&](std::int32_t r) { return r < line; });
    EXPECT_GT(above, 0);
    EXPECT_EQ(std::ptrdiff_t(canvas.rects(style).size()), above);
    for (const Rect& r : canvas.rects(style)) {
      EXPECT_EQ(r.y, ridge[std::size_t(r.x / 8)]);
      EXPECT_LT(r.y, line);
      EXPECT_LE(r.y + r.height, line);
      // A cap is 24, 32 or 40 tall unless the snow line cuts it off: with the line at 420, a ridge
      // point at y = 400 has room for 20 and its cap ends there.
      EXPECT_TRUE(r.height == line - r.y || r.height == 24 || r.height == 32 || r.height == 40) << r.height;
    }
  }
}

TEST(PixelSceneSky, HighlightsFaceTheSun) {
  RidgeProfile rising{};
  for (std::size_t j = 0; j < rising.size(); ++j) rising[j] = 600 - 8 * std::int32_t(j % 10);
  struct Case {
    std::uint32_t sun_x;
    std::vector<std::int32_t> lit;  // the columns j
  };
  // Heights 600, 592, ... 528 repeat every ten columns: left of the sun a
  // point is lit when it lies no higher than the next, right of it when no
  // higher than the one before; the ends compare with themselves.
  const std::array<Case, 3> cases{{
      {2000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {0, {0, 10}},
      {80, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sun_x);
    RidgeProfile ridge = rising;
    std::fill(ridge.begin() + 20, ridge.end(), 600);  // flat and low from column 20: lit everywhere
    SceneCanvas canvas;
    ridge_highlight(canvas, "hi", ridge, c.sun_x, std::nullopt);
    std::vector<std::int32_t> lit;
    for (const Rect& r : canvas.rects("hi")) {
      // Columns 0 to 19 hold the sawtooth and are compared one by one. Left of the sun, column 9
      // at 528 stays dark because the next point, 600, lies lower.
      if (r.x < 160) lit.push_back(r.x / 8);
      EXPECT_EQ(r.y, ridge[std::size_t(r.x / 8)]);
    }
    EXPECT_EQ(lit, c.lit);
    // The 141 are the flat points 20 to 160, lit wherever the sun stands; a profile has one point
    // more than the 160 columns of 8 pixels.
    EXPECT_EQ(canvas.rects("hi").size(), c.lit.size() + 141);
  }
}

TEST(PixelSceneSky, TreesNeverStandInTheLastTwoColumns) {
  const RidgeProfile r3 = ridge_profile(37, 625, 90, 6);
  const RidgeProfile r4 = ridge_profile(51, 708, 56, 4);
  for (const bool blossom : {false, true}) {
    SCOPED_TRACE(blossom);
    SceneCanvas canvas;
    plant_trees(canvas, "t3", r3, 61, blossom ? 16 : 26, 24, 56,
                blossom ? std::optional<std::string_view>("b3") : std::nullopt, std::nullopt);
    plant_trees(canvas, "t4", r4, 83, blossom ? 9 : 18, 40, 88,
                blossom ? std::optional<std::string_view>("b4") : std::nullopt, std::nullopt);
    for (const char* style : {"t3", "t4"}) {
      ASSERT_FALSE(canvas.rects(style).empty());
      for (const Rect& r : canvas.rects(style)) {
        // Finds the column a part is centred on: a rect 24 wide at x = 80 gives (80 + 8) / 8 = 11,
        // one 8 wide at the same x gives 10.
        const std::int32_t column = (r.x + (r.width - 8) / 2) / 8;
        EXPECT_LE(column, 158) << style;
        // Each tree stands on its ridge: a pine's bottom row or a trunk ends
        // at the ridge line or above it.
        EXPECT_LE(r.y + r.height, (style[1] == '3' ? r3 : r4)[std::size_t(column)]);
      }
    }
    // Blossom cells may fall to either of the two styles, so one with rects is enough; without a
    // blossom style both must stay empty.
    EXPECT_EQ(canvas.rects("b3").empty() && canvas.rects("b3Low").empty(), !blossom);
  }
}

}  // namespace
}  // namespace dori_ui::glass::pixel_scenes
