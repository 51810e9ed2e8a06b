// The panel painters: buttons in their looks, cost rows, and the player
// figure in both facings.

#include "dori/world/arcade/ui/paint.hpp"

#include <gtest/gtest.h>

#include "canvas_support.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::arcade::ui {
namespace {

namespace ctx = dori_canvas::context;

// Calls the painters directly on small blank canvases and judges them by their pixels, by the
// position they return and by the context state they leave behind. The button helper paints one
// button with these accented colours on a new canvas and returns all its pixels, so two looks can
// be compared whole. An untouched pixel reads as 0, which is how the tests show that nothing was
// drawn.
UiState accented() {
  UiState ui;
  ui.accent = shared::unpack(0xD7262D);
  ui.accent_text = accent_text(ui.accent);
  return ui;
}

std::vector<std::uint32_t> button(const Button& b) {
  ctx::Context c(160, 50);
  draw_button(accented(), *c.canvas(), b);
  return c.read_pixels();
}

TEST(DrawButton, AHoveredDisabledButtonLooksLikeAPlainDisabledOne) {
  testing::register_arcade_fonts();
  const Button plain{{5, 5, 150, 37}, "Reset world", false, false, false, true};
  Button hovered = plain;
  hovered.hovered = true;
  EXPECT_EQ(button(plain), button(hovered));
  // The control: hovering must matter once the button is enabled, or the equality above would
  // prove little.
  Button enabled = hovered;
  enabled.disabled = false;
  EXPECT_NE(button(enabled), button(hovered));
  // At 40 %: the fill's alpha at the button's middle edge.
  const std::vector<std::uint32_t> px = button(plain);
  // The index is y = 25, x = 8 in a canvas 160 wide, 3 px inside the button's left edge. The top
  // byte is alpha, so about 102 is expected.
  EXPECT_NEAR(static_cast<double>(px[25 * 160 + 8] >> 24), 0.4 * 255, 3);
}

TEST(DrawCostRow, AdvancesByTheCountsWidthPlus28) {
  testing::register_arcade_fonts();
  ctx::Context c(200, 30);
  const Colour missing = Colour::web("#FF8A8F", 1);
  EXPECT_EQ(draw_cost_row(*c.canvas(), c.state, {}, missing, 10, 5), 10) << "an empty row";
  for (const std::uint32_t px : c.read_pixels()) ASSERT_EQ(px, 0u);
  const dori_canvas::font::Font counts{"Monocraft", 11, false};
  const double x = draw_cost_row(*c.canvas(), c.state, {{6, 12, true}}, missing, 10, 5);
  // Each entry advances by its count's width, rounded up on its own, plus 28; two entries
  // therefore add 56 in all.
  EXPECT_EQ(x, 10 + std::ceil(text_width(counts, "12")) + 28);
  EXPECT_EQ(c.state.font.family, "Monocraft");
  const double two = draw_cost_row(*c.canvas(), c.state, {{6, 1, true}, {7, 3, false}}, missing, 0, 5);
  EXPECT_EQ(two, std::ceil(text_width(counts, "1")) + std::ceil(text_width(counts, "3")) + 56);
  // The painter leaves its font and fill in the state. The missing entry has to come last here, as
  // the fill that remains is that of the last count drawn.
  EXPECT_EQ(std::get<Colour>(c.state.fill), missing) << "the missing count in the caller's colour";
}

TEST(DrawFigure, FacingZeroShowsNothing) {
  ctx::Context c(40, 80);
  Pose pose;
  pose.facing = 0;
  pose.scale = 2;
  draw_figure(shared::default_skin(), *c.canvas(), c.state, pose, nullptr, 20, 70);
  for (const std::uint32_t px : c.read_pixels()) ASSERT_EQ(px, 0u);
  // A save without its restore would leave a state on the stack even though no pixel changed.
  EXPECT_EQ(c.saved_states(), 0u);
}

TEST(DrawFigure, SheetOfTheDefaultSkinInBothFacings) {
  // Standing, walking and holding a block, facing right on the top row and
  // left below, the last one with a pickaxe; 3 px per unit,
  // nearest-neighbour.
  ctx::Context c(360, 240);
  c.state.image_smoothing = false;
  const shared::SpriteSet skin = shared::default_skin();
  const struct {
    double leg, arm, front, head;
    bool held;
  } poses[] = {{0, 0, 0, 0, false}, {30, -30, 0, 10, false}, {-20, 20, -70, -10, true}};
  const items::Icon pickaxe = items::icon(97);
  // Refers to what pickaxe holds, so pickaxe must live until the last figure is drawn.
  const auto& held = *pickaxe;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 3; ++i) {
      Pose pose;
      pose.facing = row == 0 ? 1 : -1;
      pose.scale = 3;
      pose.leg_swing = poses[i].leg;
      pose.arm_swing = poses[i].arm;
      pose.front_arm = poses[i].front;
      pose.head_angle = poses[i].head;
      pose.held_angle = 20;
      // Each figure has a cell of 120 by 120: x is 60, 180 and 300, and y is 108 and 228.
      draw_figure(skin, *c.canvas(), c.state, pose, poses[i].held ? &held : nullptr, 60 + 120.0 * i, 108 + 120.0 * row);
    }
  }
  EXPECT_FALSE(c.state.image_smoothing) << "the state comes back";
  testing::expect_golden(c, "figure_default_skin");
}

}  // namespace
}  // namespace dori_world::arcade::ui
