/*
 * Applies theme setters, made from colour channels, a radius or a slider, to one theme and
 * compares it after each with a copy that had the same field changed by hand.
 */
#include "dori/launcher/screens/themes/color_picker.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::dori_color_picker {
namespace {

TEST(ThemeSetters, EachWritesItsOneField) {
  const struct {
    double r, g, b;
    std::uint32_t argb;
  } colours[] = {{0.5, 0, 1, 0xFF8000FF}, {1.2, -0.1, std::nan(""), 0xFFFF0000}, {0.002, 0.998, 0.5, 0xFF01FE80}};
  // Channels are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 0x80, 0.002
  // gives 0.51 and so 1, and NaN counts as 0. Alpha is FF in each case.
  for (const auto& c : colours) EXPECT_EQ(set_text_color::from_rgb(c.r, c.g, c.b).argb, c.argb) << c.r;

  dori_core::theme::LauncherTheme theme;
  theme.name = "Mine";
  dori_core::theme::LauncherTheme expected = theme;
  set_text_color::from_rgb(0.5, 0, 1)(theme);
  expected.text = static_cast<std::int32_t>(0xFF8000FFu);
  EXPECT_EQ(theme, expected) << "the text colour and nothing else";
  set_corner_radius{14}(theme);
  expected.corner_radius = 14;
  EXPECT_EQ(theme, expected);

  dori_ui::ui::Ui ui;
  const dori_ui::node::NodeId slider = ui.slider(0, 2, 1.3);
  set_animation_speed::from_slider(ui, slider)(theme);
  expected.animation_speed = 1.3f;
  EXPECT_EQ(theme, expected);
  ui.remove(slider);
  EXPECT_EQ(set_animation_speed::from_slider(ui, slider).speed, 0.0f) << "a stale slider gives 0";
}

}  // namespace
}  // namespace dori_launcher::screens::dori_color_picker
