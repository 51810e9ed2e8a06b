// The toolkit's own controls follow the theme: under a red, a pink and a
// lime theme a ticked check box, a slider's thumb and a dialog's default
// button take the theme's accent, never the toolkit's blue.

#include <gtest/gtest.h>

#include <string>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

std::int32_t argb(std::uint32_t rgb) { return static_cast<std::int32_t>(0xFF000000u | rgb); }

dori_core::theme::LauncherTheme theme_of(const char* name, std::uint32_t accent) {
  dori_core::theme::LauncherTheme t;
  t.name = name;
  t.background = argb(0x0C0A0A);
  t.surface = argb(0x141011);
  t.accent_start = argb(accent);
  t.accent_end = argb(accent);
  t.text = argb(0xF4EFEE);
  t.corner_radius = 10;
  t.blur_intensity = 0.6f;
  t.animation_speed = 1.0f;
  t.panel_opacity = 0.8f;
  return t;
}

// The pixel a few pixels in from the node's left edge, half way down: its
// fill, clear of any mark or text drawn in its middle.
std::uint32_t fill_at(Ui& ui, const dori_canvas::gfx::Image& shot, NodeId node) {
  const dori_ui::ui::Bounds b = ui.bounds_in_window(node);
  return dori_ui::testing::pixel(shot, static_cast<int>(b.x + 3), static_cast<int>(b.y + b.height / 2)) & 0xFFFFFFu;
}

TEST(ThemedControls, ACheckBoxASliderAndADialogsOkTakeTheThemesAccentGolden) {
  const struct {
    const char* name;
    std::uint32_t accent;
  } themes[] = {{"red", 0xE0262E}, {"pink", 0xFF4FB0}, {"lime", 0x9BE22A}};
  for (const auto& c : themes) {
    SCOPED_TRACE(c.name);
    StartWorld world;
    const app::AppPtr app = world.build_shell();
    Ui& ui = world.ui;
    // The scene held still before it ever moved, however long the test takes.
    app->shell_handles().backdrop->set_animated(ui, false);
    app->set_theme(ui, theme_of(c.name, c.accent));
    const NodeId logo = ui.check_box("Logo");
    ui.set_selected(logo, true);
    const NodeId slider = ui.slider(0, 100, 40);
    ui.set_pref_width(slider, 200);
    const NodeId panel = ui.vbox({logo, slider}, 16);
    ui.add_class(panel, "settings-card");
    ui.set_max_size(panel, 260, 120);
    app->set_content(ui, panel);
    ASSERT_TRUE(world.settle());
    ASSERT_TRUE(world.pulse_until([&] { return ui.node(panel)->opacity == 1; }));  // the page's entrance played
    // The scene's worker paints the backdrop: a loaded machine has it later.
    ASSERT_TRUE(world.pulse_until([&] { return backdrop_shown(ui, app->shell_handles()); }))
        << "the backdrop's scene never came";
    world.pulses(2);
    ui.layout();
    const auto paint = [&] { return dori_ui::testing::paint_surface(ui, app->shell_handles().window)->snapshot(); };
    const dori_canvas::gfx::Image page = paint();
    // The box holding the mark; the slider's track, then its thumb.
    ASSERT_FALSE(ui.node(logo)->children.empty());
    ASSERT_EQ(ui.node(slider)->children.size(), 2u);
    EXPECT_EQ(fill_at(ui, page, ui.node(logo)->children.front()), c.accent) << "the ticked box";
    const dori_ui::ui::Bounds t = ui.bounds_in_window(ui.node(slider)->children[1]);
    EXPECT_EQ(dori_ui::testing::pixel(page, static_cast<int>(t.x + t.width / 2), static_cast<int>(t.y + t.height / 2)) &
                  0xFFFFFFu,
              c.accent)
        << "the slider's thumb";

    app->show_message(ui, "Sign-in failed", "The sign-in service can't be reached.");
    std::optional<NodeId> ok;
    std::optional<NodeId> pane;
    ASSERT_TRUE(world.pulse_until([&] {
      for (const NodeId layer : ui.windows()[app->shell_handles().window].layers) {
        for (const NodeId d : ui.lookup_all(layer, ".dori-dialog")) pane = d;
        for (const NodeId b : ui.lookup_all(layer, ".button")) {
          if (ui.text(b) == "OK") ok = b;
        }
      }
      // The dialog's entrance played to its end.
      return ok && pane && ui.node(*pane)->opacity == 1 && ui.node(*pane)->scale_x == 1;
    }));
    world.pulses(2);
    ui.layout();
    const dori_canvas::gfx::Image shot = paint();
    EXPECT_TRUE(dori_ui::testing::matches_golden(shot, std::string("themed_controls_") + c.name));
    EXPECT_EQ(fill_at(ui, shot, *ok), c.accent) << "the dialog's OK";
  }
}

}  // namespace
}  // namespace dori_launcher::testing
