/*
 * Checks the helpers that turn style values into what the drawing layer takes: dashes, region
 * shapes, gradient stops and colour names. Most are called directly with literal values, and only
 * the resolver test builds nodes and restyles them. Input that cannot be used shows up as an empty
 * optional, which callers must test before they draw.
 */
#include "dori/ui/paint/conversions.hpp"

#include <gtest/gtest.h>

#include "css/styled_fixture.hpp"
#include "paint/cache_switch.hpp"

namespace dori_ui::paint {
namespace {

TEST(Dashes, PatternAndRoundCaps) {
  style::BorderLayer layer;
  dori_canvas::gfx::Paint paint;
  // The paint is changed in place. A layer without dashes leaves its dash unset, which means a
  // solid stroke.
  apply_dashes(paint, layer);
  EXPECT_FALSE(paint.dash.has_value());
  layer.dashes = {5, 3};
  layer.round_cap = true;
  apply_dashes(paint, layer);
  ASSERT_TRUE(paint.dash.has_value());
  EXPECT_EQ(paint.dash->intervals, (std::vector<double>{5, 3}));
  EXPECT_EQ(paint.dash->phase, 0);
  EXPECT_EQ(paint.stroke.cap, dori_canvas::gfx::Cap::Round);

  // A pattern the drawing layer refuses leaves the stroke solid.
  dori_canvas::gfx::Paint solid;
  layer.dashes = {-1, 2};
  layer.round_cap = false;
  apply_dashes(solid, layer);
  EXPECT_FALSE(solid.dash.has_value());
}

TEST(RegionShape, StretchedCentredOrAsWritten) {
  // The path is 24 x 24. The first flag stretches it to the box, each axis on its own, and the
  // second centres it; with both set, the shape fills the box.
  constexpr std::string_view square = "M0 0 H24 V24 H0 Z";
  const auto stretched = region_shape(true, true, square, {}, 100, 50);
  ASSERT_TRUE(stretched.has_value());
  const auto b = stretched->tight_bounds();
  EXPECT_NEAR(b.left, 0, 1e-9);
  EXPECT_NEAR(b.width(), 100, 1e-9);
  EXPECT_NEAR(b.height(), 50, 1e-9);

  // Centring keeps the size: 24 px in a box of 100 x 50 run from (38, 13) to (62, 37), around (50,
  // 25).
  const auto centred = region_shape(false, true, square, {}, 100, 50);
  const auto c = centred->tight_bounds();
  EXPECT_NEAR((c.left + c.right) / 2, 50, 1e-9);
  EXPECT_NEAR((c.top + c.bottom) / 2, 25, 1e-9);
  EXPECT_NEAR(c.width(), 24, 1e-9);

  // The insets are given as top, right, bottom, left, so the shape starts 20 from the left and 10
  // from the top.
  const auto inset = region_shape(true, false, square, css::Insets{10, 0, 0, 20}, 100, 50);
  EXPECT_NEAR(inset->tight_bounds().left, 20, 1e-9);
  EXPECT_NEAR(inset->tight_bounds().top, 10, 1e-9);

  const auto plain = region_shape(false, false, "M3 4 L5 6", {}, 100, 50);
  EXPECT_NEAR(plain->tight_bounds().left, 3, 1e-9);

  EXPECT_FALSE(region_shape(true, true, "M0 0 H24", {}, 100, 50).has_value());  // no height to stretch
  EXPECT_FALSE(region_shape(false, false, "nonsense", {}, 100, 50).has_value());
}

TEST(GradientStops, ClampedInOrder) {
  // Offsets outside 0 to 1 are pulled to the nearer end, -0.5 to 0 and 1.7 to 1, and no stop is
  // dropped.
  const css::Stop stops[] = {{color::Color{1, 0, 0, 1}, -0.5}, {color::Color{0, 0, 1, 0.5}, 1.7}};
  const auto out = gradient_stops(stops);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].offset, 0);
  EXPECT_EQ(out[1].offset, 1);
  EXPECT_EQ(out[1].color, (dori_canvas::gfx::Rgba{0, 0, 1, 0.5f}));
}

TEST(PaintCache, OffWhenTheVariableIsSetEvenEmpty) {
  // Null means the variable is not set. Its text does not count, so "0" turns the cache off as
  // well.
  EXPECT_TRUE(cache_enabled_by(nullptr));
  EXPECT_FALSE(cache_enabled_by(""));
  EXPECT_FALSE(cache_enabled_by("0"));
}

TEST(DeclaredResolver, SeesTheNodeAndItsAncestors) {
  // Both names are declared on the root alone. The resolver gives the declared text one step at a
  // time, and parse_color turns the text it gets for a name into the colour.
  testing::Styled s(".root { -fx-progress-color: -dori-accent; -dori-accent: #00ff00; }");
  const auto root = s.add("Region", {"root"});
  const auto bar = s.add("Region", {}, root);
  s.restyle(root);
  const color::Lookup resolve = declared_resolver(s.ui, bar);
  EXPECT_EQ(resolve("-fx-progress-color"), "-dori-accent");
  EXPECT_EQ(color::parse_color("-dori-accent", resolve), (color::Color{0, 1, 0, 1}));
  // The same resolver is asked again after the removal: it finds nothing, so it does not answer
  // from values kept when it was made.
  s.ui.remove(bar);
  EXPECT_EQ(resolve("-dori-accent"), std::nullopt);
}

}  // namespace
}  // namespace dori_ui::paint
