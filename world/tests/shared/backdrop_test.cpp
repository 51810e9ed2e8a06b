// The night backdrop: the same picture for the same arguments, its stars
// and sky caches, the parallax and the moon, and a look at it.

#include "dori/world/shared/backdrop.hpp"

#include <gtest/gtest.h>

#include "canvas_support.hpp"
#include "dori/world/java.hpp"
#include "dori/world/shared/draw.hpp"

namespace dori_world::shared {
namespace {

namespace ctx = dori_canvas::context;

// Two scenes from here are equal but have caches of their own, so one can be drawn from full
// caches while the other starts empty.
Shared scene() { return Shared(0xFF121015, 0xFFD7262D, true); }

// Each call draws on a new context, so nothing of the last picture shows through; what carries
// over between calls is the palette with its cached stars, sky and moon glow.
std::vector<std::uint32_t> paint(Palette& palette, double w, double h, double s, double v, double t) {
  ctx::Context c(w, h);
  draw_backdrop(palette, *c.canvas(), c.state, w, h, s, v, t);
  return c.read_pixels();
}

TEST(Backdrop, TheSameArgumentsGiveTheSamePixels) {
  Shared a = scene();
  Shared b = scene();
  EXPECT_EQ(paint(a.palette, 320, 180, 123.5, 40, 7.25), paint(b.palette, 320, 180, 123.5, 40, 7.25));
  EXPECT_EQ(paint(a.palette, 320, 180, 123.5, 40, 7.25), paint(a.palette, 320, 180, 123.5, 40, 7.25))
      << "drawn again from the caches";
  EXPECT_NE(paint(a.palette, 320, 180, 0, 0, 0), paint(a.palette, 320, 180, 200, 0, 0)) << "the scroll moves it";
}

TEST(Backdrop, AWidthChangeMakesTheSame60StarsScaledAndAHeightChangeOnlyTheSky) {
  Shared a = scene();
  paint(a.palette, 400, 200, 0, 0, 0);
  ASSERT_EQ(a.palette.stars.size(), 60u);
  // Replays the generator that places the stars, with the same seed. The order of the draws
  // matters: x, y, size, phase for each star. One draw more or less would shift all the stars
  // after it.
  java::SplittableRandom random(3);
  for (const Star& star : a.palette.stars) {
    const double x = random.next_double();
    const double y = random.next_double();
    // About one star in four is 2 px large.
    const double size = random.next_double() < 0.25 ? 2 : 1;
    const double phase = random.next_double() * 10;
    ASSERT_EQ(star.x, x * 400);
    // The stars fill the upper half: with a height of 200, y stays below 100.
    ASSERT_EQ(star.y, y * 200 / 2);
    ASSERT_EQ(star.size, size);
    ASSERT_EQ(star.phase, phase);
  }
  const std::vector<Star> before = a.palette.stars;
  paint(a.palette, 800, 200, 0, 0, 0);
  ASSERT_EQ(a.palette.stars.size(), 60u);
  for (std::size_t i = 0; i < 60; ++i) {
    // The new width starts again from the same seed, so each star keeps its fraction of the width.
    // Doubling is exact in floating point, which allows an exact comparison.
    EXPECT_EQ(a.palette.stars[i].x, before[i].x * 2) << i;
    EXPECT_EQ(a.palette.stars[i].y, before[i].y) << i;
  }
  EXPECT_EQ(a.palette.sky_height, 200);
  const std::vector<Star> wide = a.palette.stars;
  paint(a.palette, 800, 300, 0, 0, 0);
  EXPECT_EQ(a.palette.sky_height, 300) << "the sky follows the height";
  EXPECT_EQ(a.palette.stars[0].y, wide[0].y) << "the stars stay, made for the width alone";
}

// The moon's glow is filled once for a moon size and put down where the
// moon goes, whole pixels apart: each backdrop comes out as one filling it
// in place, as the moon scrolls, rises with the parallax and grows.
TEST(Backdrop, TheMoonsGlowIsFilledOnceASizeAndComesOutAsFilledInPlace) {
  Shared kept = scene();
  Shared fresh = scene();
  // Three positions at one size, then another width, then a height that needs a larger moon.
  const struct {
    double w, h, scroll, offset;
  } views[] = {{320, 180, 0, 0}, {320, 180, 123.5, 40}, {320, 180, 777, -300}, {333, 180, 5, 12}, {320, 400, 60, 9}};
  const std::uint32_t* first = nullptr;
  for (const auto& v : views) {
    // The switch is global to the process, so it is set before each of the two drawings, and the
    // loop ends with keeping turned on for the tests that follow.
    keep_pictures(false);
    const std::vector<std::uint32_t> filled = paint(fresh.palette, v.w, v.h, v.scroll, v.offset, 3.5);
    keep_pictures(true);
    EXPECT_EQ(paint(kept.palette, v.w, v.h, v.scroll, v.offset, 3.5), filled) << v.w << " x " << v.h << " at " << v.scroll;
    ASSERT_TRUE(kept.palette.moon_glow) << "kept";
    EXPECT_FALSE(fresh.palette.moon_glow) << "filled in place";
    if (!first) first = kept.palette.moon_glow.pixels();
    if (v.h == 180) {
      // The same address means that the stored picture was used again; equal pixels alone would
      // not show that.
      EXPECT_EQ(kept.palette.moon_glow.pixels(), first) << "filled once for the size";
    }
  }
  EXPECT_EQ(kept.palette.moon_glow_size, moon_size(400)) << "made again for a moon of another size";
}

TEST(Backdrop, ParallaxIsZeroWithoutAnOffsetAndClampsFarAway) {
  EXPECT_EQ(parallax(0, 400), 0);
  // A camera 100 below moves the layer up by 4, well inside the limits. These are not symmetric:
  // 0.3 of the height upwards, here 120, and 0.5 downwards, here 200.
  EXPECT_EQ(parallax(100, 400), -4);
  EXPECT_EQ(parallax(1e9, 400), -0.3 * 400) << "the camera far below";
  EXPECT_EQ(parallax(-1e9, 400), 0.5 * 400) << "far above";
  EXPECT_EQ(moon_size(200), 14) << "11, raised to the least";
  // In proportion to the height: 22 for 400 would be 11 for 200, where the least size of 14 takes
  // over.
  EXPECT_EQ(moon_size(400), 22);
}

TEST(Backdrop, NoTreesAtADensityOf005) {
  Shared a = scene();
  Shared b = scene();
  a.palette.tree_density = 0.05;
  b.palette.tree_density = 0;
  EXPECT_EQ(paint(a.palette, 320, 180, 0, 0, 0), paint(b.palette, 320, 180, 0, 0, 0));
  // The counter-check: with trees the pixels do differ, so the equality above is not for want of
  // looking where trees stand.
  b.palette.tree_density = 1;
  EXPECT_NE(paint(a.palette, 320, 180, 0, 0, 0), paint(b.palette, 320, 180, 0, 0, 0));
}

TEST(Backdrop, AStarLeftOfTheEdgeWrapsToTheRight) {
  // One star, 1.5 px left of the edge at this scroll: truncated to -1, it
  // shows in the last column.
  const auto with_star_at = [](double y) {
    Shared a = scene();
    a.palette.stars = {Star{0.5, y, 2, 0}};
    // Claims that the stars were made for this width. Otherwise the drawing would replace the
    // single star with its own 60.
    a.palette.stars_width = 100;
    ctx::Context c(100, 100);
    draw_backdrop(a.palette, *c.canvas(), c.state, 100, 100, 200, 0, 0);
    EXPECT_EQ(a.palette.stars.size(), 1u) << "kept: made for this width";
    return c;
  };
  const ctx::Context shown = with_star_at(20);
  // At y = 1000 the star is far below the 100 px canvas, which gives the same backdrop without it
  // to compare with.
  const ctx::Context away = with_star_at(1000);
  EXPECT_GT((testing::pixel(shown, 99, 20) >> 16) & 0xFF, (testing::pixel(away, 99, 20) >> 16) & 0xFF);
  EXPECT_EQ(testing::pixel(shown, 0, 20), testing::pixel(away, 0, 20));
  // Rounding down would give -2 and light column 98 as well; truncation toward zero leaves it
  // alone.
  EXPECT_EQ(testing::pixel(shown, 98, 20), testing::pixel(away, 98, 20));
}

TEST(Backdrop, LooksLikeANightAt1280By720) {
  testing::register_arcade_fonts();
  Shared a = scene();
  ctx::Context c(1280, 720);
  // Scroll, offset and time are all 0, so the picture is the same on each run.
  draw_backdrop(a.palette, *c.canvas(), c.state, 1280, 720, 0, 0, 0);
  testing::expect_golden(c, "backdrop_t0");
}

}  // namespace
}  // namespace dori_world::shared
