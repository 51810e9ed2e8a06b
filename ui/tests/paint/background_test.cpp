/*
 * Paints hand-built styles onto small surfaces and checks single pixels, together with the radius
 * arithmetic and the gradient paints. The path is the same for most tests: fill a Style, pass it
 * to `painted`, take a snapshot and read pixels right beside an edge, where a shift of one pixel
 * shows. No style sheet takes part, so a failure points at the painting and not at the styling.
 */
#include "dori/ui/paint/background.hpp"

#include <gtest/gtest.h>

#include "dori/canvas/gfx/surface.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::paint {
namespace {

using testing::alpha;
using testing::red;

// The box lies at the origin of a surface 4 px larger each way. Tests can so read past the right
// and bottom edges, and a box of zero height still has rows to look at.
std::unique_ptr<dori_canvas::gfx::Surface> painted(const style::Style& style, int w, int h) {
  auto s = dori_canvas::gfx::Surface::make(w + 4, h + 4);
  paint_background(s->canvas(), style, w, h);
  return s;
}

style::BackgroundLayer red_fill() { return {color::Color{1, 0, 0, 1}, {}, {}}; }

TEST(Background, RadiiResolveByUnit) {
  using value::Unit;
  EXPECT_EQ(resolve_radius({50, Unit::Percent}, 40, 20, 13), (CornerRadius{20, 10})) << "across the width, down the height";
  // Em multiplies the last argument: 2 x 13 = 26, the same in both directions.
  EXPECT_EQ(resolve_radius({2, Unit::Em}, 40, 20, 13), (CornerRadius{26, 26}));
  EXPECT_EQ(resolve_radius({7, Unit::Px}, 40, 20, 13), (CornerRadius{7, 7}));
  // With no usable height the percentage falls back to the width for both radii: half of 40 is 20.
  EXPECT_EQ(resolve_radius({50, Unit::Percent}, 40, std::nan(""), 13), (CornerRadius{20, 20}));
}

// 50% rounds a 40 x 20 box into an ellipse: near the top, a point 10 px in
// lies outside it (a pill with 10 px corners would cover it).
TEST(Background, HalfRadiusOnAWideBoxIsAnEllipse) {
  style::Style s;
  style::BackgroundLayer fill = red_fill();
  // Each corner becomes 20 x 10, so the four meet in an ellipse centred on (20, 10). For the
  // middle of pixel (9, 0) the sum is (10.5 / 20)² + (9.5 / 10)² = 1.18, above 1 and therefore
  // outside.
  for (auto& corner : fill.radii.corners) corner = {50, value::Unit::Percent};
  s.backgrounds.push_back(fill);
  const auto picture = painted(s, 40, 20)->snapshot();
  EXPECT_EQ(alpha(testing::pixel(picture, 9, 0)), 0);
  EXPECT_EQ(alpha(testing::pixel(picture, 20, 10)), 255);
  EXPECT_EQ(alpha(testing::pixel(picture, 1, 10)), 255);
}

TEST(Background, NothingWithoutAreaAndSkippedFills) {
  style::Style s;
  s.backgrounds.push_back(red_fill());
  EXPECT_EQ(alpha(testing::pixel(painted(s, 20, 0)->snapshot(), 5, 0)), 0) << "zero height";

  style::Style skipped;
  // Two reasons to skip a fill: the first is fully transparent, the second is inset by 15 on every
  // side, and 15 + 15 leaves nothing of a 20 px box.
  skipped.backgrounds.push_back({color::Color{1, 0, 0, 0}, {}, {}});
  skipped.backgrounds.push_back({color::Color{0, 1, 0, 1}, {15, 15, 15, 15}, {}});
  EXPECT_EQ(alpha(testing::pixel(painted(skipped, 20, 20)->snapshot(), 10, 10)), 0);
}

TEST(Background, BorderPlacementMovesTheStrokeAgainstTheEdge) {
  // A 2 px stroke on a box 100 wide. Inside, it covers columns 0-1 and 98-99; centred, it runs
  // from -1 to 1 and from 99 to 101, so column 0 and columns 99-100 are covered and the surface
  // cuts off the rest.
  struct Case {
    style::StrokePlacement placement;
    int left_clear, right_covered, right_clear;  // columns at mid height
  } const cases[] = {
      {style::StrokePlacement::Inside, 2, 99, 100},
      {style::StrokePlacement::Centered, 1, 100, 101},
  };
  for (const Case& c : cases) {
    style::Style s;
    style::BorderLayer b;
    b.paints.fill(css::Paint{color::Color{1, 0, 0, 1}});
    b.widths = {2, 2, 2, 2};
    b.placement = c.placement;
    s.borders.push_back(b);
    const auto image = painted(s, 100, 50)->snapshot();
    EXPECT_EQ(testing::pixel(image, 0, 25), 0xFFFF0000u);
    EXPECT_EQ(alpha(testing::pixel(image, c.left_clear, 25)), 0);
    EXPECT_EQ(testing::pixel(image, c.right_covered, 25), 0xFFFF0000u);
    EXPECT_EQ(alpha(testing::pixel(image, c.right_clear, 25)), 0);
  }
}

TEST(Background, SidesOfANonUniformBorderKeepTheirWidths) {
  style::Style s;
  style::BorderLayer b;
  b.paints.fill(css::Paint{color::Color{1, 0, 0, 1}});
  // The first width is the top's, so rows 0 to 3 are painted. The left side is read at row 15,
  // well clear of the top and bottom borders.
  b.widths = {4, 1, 1, 1};
  b.placement = style::StrokePlacement::Inside;
  s.borders.push_back(b);
  const auto image = painted(s, 40, 30)->snapshot();
  EXPECT_EQ(testing::pixel(image, 20, 3), 0xFFFF0000u) << "top is 4 wide";
  EXPECT_EQ(alpha(testing::pixel(image, 20, 4)), 0);
  EXPECT_EQ(testing::pixel(image, 0, 15), 0xFFFF0000u);
  EXPECT_EQ(alpha(testing::pixel(image, 1, 15)), 0) << "left is 1 wide";
}

TEST(MakePaint, ProportionalLinearGradientFollowsTheBounds) {
  auto g = std::make_shared<css::LinearGradient>();
  g->stops = {{{0, 0, 0, 1}, 0}, {{1, 0, 0, 1}, 1}};
  // One gradient object serves both heights. At height 20 the last row's middle is 19.5 / 20 of
  // the way, about 249 of 255; a ramp of fixed length could not pass at both 20 and 60.
  for (double height : {20.0, 60.0}) {
    auto s = dori_canvas::gfx::Surface::make(10, 60);
    const dori_canvas::gfx::Rect box{0, 0, 10, height};
    s->canvas().draw_rect(box, make_paint(css::Paint{g}, box));
    const auto image = s->snapshot();
    EXPECT_LT(red(testing::pixel(image, 5, 0)), 20);
    EXPECT_GT(red(testing::pixel(image, 5, static_cast<int>(height) - 1)), 230);
  }
  EXPECT_TRUE(make_paint(css::Paint{g}, {5, 5, 5, 5}).shader) << "zero-size bounds still make a shader";
}

}  // namespace
}  // namespace dori_ui::paint
