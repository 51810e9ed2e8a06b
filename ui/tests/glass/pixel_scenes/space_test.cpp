// The space scenes' shapes, read from the canvas before composition.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <span>

#include "glass/pixel_scenes/space.hpp"

namespace dori_ui::glass::pixel_scenes {
namespace {

SceneCanvas drawn_space(const SpacePalette& palette) {
  SceneCanvas canvas;
  draw_space(canvas, palette);
  return canvas;
}

std::vector<Rect> rects_of(const SceneCanvas& canvas, std::span<const std::string_view> styles) {
  std::vector<Rect> out;
  for (const std::string_view style : styles) out.insert(out.end(), canvas.rects(style).begin(), canvas.rects(style).end());
  return out;
}

double mean_x(const std::vector<Rect>& rects) {
  return std::accumulate(rects.begin(), rects.end(), 0.0, [](double sum, const Rect& r) { return sum + r.x; }) /
         double(rects.size());
}

double mean_y(const std::vector<Rect>& rects, std::int32_t from_x, std::int32_t to_x) {
  double sum = 0;
  int count = 0;
  for (const Rect& r : rects) {
    if (r.x < from_x || r.x >= to_x) continue;
    sum += r.y;
    ++count;
  }
  return count == 0 ? 0 : sum / count;
}

constexpr std::array<std::string_view, 6> kSurface{"pl0", "pl1", "pl2", "pl3", "pl4", "pl5"};
constexpr std::array<std::string_view, 5> kMoonShades{"mo0", "mo1", "mo2", "mo3", "mo4"};
constexpr std::array<std::string_view, 5> kNebulaShades{"n1", "n2", "n3", "n4", "n5"};
constexpr std::array<std::string_view, 3> kBackRing{"ringB0", "ringB1", "ringB2"};
constexpr std::array<std::string_view, 9> kDisc{"pl0", "pl1", "pl2", "pl3", "pl4", "pl5", "ringF0", "ringF1", "ringF2"};
constexpr std::array<std::string_view, 8> kGround{"glow1", "glow2", "gr0", "gr1", "gr2", "gr3", "cr0", "cr1"};

TEST(PixelSceneSpace, OceanMirrorsTheLayoutOfSpace) {
  const SceneCanvas space = drawn_space(kSpacePalette);
  const SceneCanvas ocean = drawn_space(kOceanPalette);
  struct Layout {
    const SceneCanvas& canvas;
    bool planet_right;
    double moon_x;
  };
  for (const Layout& l : {Layout{space, true, 236}, Layout{ocean, false, 1058}}) {
    const std::vector<Rect> planet = rects_of(l.canvas, kSurface);
    ASSERT_FALSE(planet.empty());
    EXPECT_EQ(mean_x(planet) > 640, l.planet_right);
    // The moon's dots lie around its centre, (236, 194) in "space".
    const std::vector<Rect> moon = rects_of(l.canvas, kMoonShades);
    ASSERT_FALSE(moon.empty());
    for (const Rect& r : moon) {
      EXPECT_LE(std::abs(r.x - l.moon_x), 40);
      EXPECT_LE(std::abs(r.y - 194), 40);
    }
    // The nebula band falls from upper left to lower right when the planet
    // is on the right, and the other way round.
    const std::vector<Rect> nebula = rects_of(l.canvas, kNebulaShades);
    EXPECT_EQ(mean_y(nebula, 0, 400) < mean_y(nebula, 880, 1280), l.planet_right);
  }
  // The shooting star and the style list are the same; the colours differ.
  EXPECT_TRUE(std::ranges::equal(space.rects("shoot"), ocean.rects("shoot")));
  EXPECT_TRUE(std::ranges::equal(space.rects("shootHead"), ocean.rects("shootHead")));
  ASSERT_EQ(space.styles().size(), 39u);
  ASSERT_EQ(ocean.styles().size(), 39u);
  for (std::size_t i = 0; i < 39; ++i) {
    EXPECT_EQ(space.styles()[i].name, ocean.styles()[i].name);
    EXPECT_EQ(space.styles()[i].alpha, ocean.styles()[i].alpha);
    EXPECT_EQ(space.styles()[i].layer, ocean.styles()[i].layer);
  }
  EXPECT_EQ(space.styles()[12].name, "shootHead");
  EXPECT_EQ(space.styles()[12].color, 0xFFFFFFu);
  EXPECT_EQ(space.styles()[13].color, 0xFF6A4Au);  // "halo" follows from the palette again
  EXPECT_EQ(ocean.styles()[38].color, 0x16365Au);
}

TEST(PixelSceneSpace, BehindThePlanetTheSurfaceShows) {
  for (const SpacePalette* palette : {&kSpacePalette, &kOceanPalette}) {
    const SceneCanvas canvas = drawn_space(*palette);
    const auto o = [&](const Rect& r) {
      const double dx = (r.x + 2 - double(palette->planet_x)) / 148;
      const double dy = (r.y + 2 - double(palette->planet_y)) / 148;
      return dx * dx + dy * dy;
    };
    const std::vector<Rect> back = rects_of(canvas, kBackRing);
    ASSERT_FALSE(back.empty());
    for (const Rect& r : back) EXPECT_GT(o(r), 1) << r.x << ", " << r.y;
    // Every dot on the disc is surface or front ring, each exactly once.
    const std::vector<Rect> disc = rects_of(canvas, kDisc);
    const auto on_disc = std::ranges::count_if(disc, [&](const Rect& r) { return o(r) <= 1; });
    std::ptrdiff_t dots = 0;
    for (std::int32_t y = std::int32_t(palette->planet_y) - 340; y <= std::int32_t(palette->planet_y) + 336; y += 4) {
      for (std::int32_t x = std::int32_t(palette->planet_x) - 340; x <= std::int32_t(palette->planet_x) + 336; x += 4) {
        if (o(Rect{x, y, 4, 4}) <= 1) ++dots;
      }
    }
    EXPECT_EQ(on_disc, dots);
    // The shades run from the darkest to the top one and no further: 5 on
    // the surface, 4 on the moon.
    for (const std::string_view top : {"pl0", "pl5", "mo0", "mo4"}) EXPECT_FALSE(canvas.rects(top).empty()) << top;
    EXPECT_TRUE(canvas.rects("pl6").empty());
    EXPECT_TRUE(canvas.rects("mo5").empty());
  }
}

TEST(PixelSceneSpace, GroundDustAndStarsKeepToTheirBands) {
  for (const SpacePalette* palette : {&kSpacePalette, &kOceanPalette}) {
    const SceneCanvas canvas = drawn_space(*palette);
    const std::vector<Rect> ground = rects_of(canvas, kGround);
    ASSERT_FALSE(ground.empty());
    for (const Rect& r : ground) EXPECT_GE(r.y, 560);
    EXPECT_FALSE(canvas.rects("cr0").empty());
    EXPECT_FALSE(canvas.rects("cr1").empty());
    struct Band {
      std::string_view style;
      std::size_t count;
      std::int32_t below;
    };
    for (const Band& band : {Band{"dust", 240, 680}, Band{"star", 60, 640}}) {
      EXPECT_EQ(canvas.rects(band.style).size(), band.count);
      for (const Rect& r : canvas.rects(band.style)) {
        EXPECT_LE(r.y + r.height, band.below) << band.style;
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.width, 1280);
      }
    }
  }
}

TEST(PixelSceneSpace, TwinklesAreCrossesOnTwoOverlays) {
  const SceneCanvas canvas = drawn_space(kSpacePalette);
  // 14 stars of five dots, w = 0, 3, 6, 9, 12 with four more: seven of
  // each kind, tw2 for even w (three long crosses), tw1 for odd (two).
  EXPECT_EQ(canvas.rects("tw2").size(), 7 * 5 + 3 * 4u);
  EXPECT_EQ(canvas.rects("tw1").size(), 7 * 5 + 2 * 4u);
  EXPECT_EQ(canvas.rects("shootHead").size(), 3u);
  EXPECT_EQ(canvas.rects("shoot").size(), 13u);
  EXPECT_EQ(canvas.rects("shootHead")[0], (Rect{300, 70, 4, 4}));
}

}  // namespace
}  // namespace dori_ui::glass::pixel_scenes
