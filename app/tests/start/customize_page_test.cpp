// The Customize page in the main window's shell, headless at 1240 x 790 and
// scale 1: its tree with the player's texts and the picture of its header
// and tab bar.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/page_reads.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::node::NodeId;

struct CustomizeWorld : PageReads<CustomizeWorld> {
  BuiltShell shell;

  CustomizeWorld() { screens::customize::selected_screen().clear(); }
  ~CustomizeWorld() { EXPECT_TRUE(shell.settle_motion()); }
};

TEST(CustomizePage, TreeAndHeaderPicture) {
  CustomizeWorld w;
  const auto begun = std::chrono::steady_clock::now();
  w.shell.app->navigate(w.ui(), "customize");
  const double build_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
  w.settle();
  for (const char* text :
       {"Customize",
        "Backgrounds, colours and fonts for your title screen, pause menu, loading screen and the glass menus. Saved "
        "on this PC - the game shows changes right away, even while it runs.",
        "Title screen", "Pause menu", "Loading screen", "Server list", "Menus",
        "The title screen as it looks in the game. Other mods' buttons join the bar in the middle.",
        "Reset this screen"}) {
    EXPECT_TRUE(w.shows(text)) << text;
  }
  EXPECT_FALSE(w.shows("customize")) << "no stand-in";
  w.expect_shown("customize_page_title_1240x790", "customize_page_title_x1");

  // The header column: the title, the description and the tab bar.
  const NodeId header = w.ui().children(w.page()).at(0);
  const auto box = w.ui().bounds_in_window(header);
  w.ui().set_fixed_clock(0);
  const auto painted = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::crop(painted, static_cast<int>(box.x) - 8, static_cast<int>(box.y) - 8,
                             static_cast<int>(box.width) + 16, static_cast<int>(box.height) + 16),
      "customize_header_x1"));
  w.ui().set_fixed_clock(std::nullopt);

  // Each other tab, with its caption.
  for (const char* tab : {"Pause menu", "Loading screen", "Server list", "Menus"}) {
    w.ui().fire_action(w.find(tab));
    w.settle();
  }
  w.expect_shown("customize_page_menus_1240x790");

  // What a tab switch costs: the rebuild of the column and the preview, and
  // the layout after it, over each tab in turn.
  const auto ms_since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  };
  double rebuild_ms = 0, switch_ms = 0;
  int switches = 0;
  for (int round = 0; round < 3; ++round) {
    for (const char* tab : {"Title screen", "Pause menu", "Loading screen", "Server list", "Menus"}) {
      const NodeId button = w.find(tab);
      const auto switched = std::chrono::steady_clock::now();
      w.ui().fire_action(button);
      rebuild_ms += ms_since(switched);
      w.ui().layout();
      switch_ms += ms_since(switched);
      ++switches;
      w.shell.world.pulses(1);  // the old column goes
    }
  }
  std::printf("customize page build %.2f ms, tab switch: rebuild %.2f ms, with layout %.2f ms\n", build_ms,
              rebuild_ms / switches, switch_ms / switches);
}

// The title screen's column scrolled to its end: the font buttons whole, in
// their own faces.
TEST(CustomizePage, TheTitleColumnsEnd) {
  CustomizeWorld w;
  w.open_page("customize");
  const NodeId scroller = w.first(".edge-to-edge");
  w.ui().set_vvalue(scroller, 1e9);
  w.settle();
  w.ui().set_fixed_clock(0);
  const auto painted = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(painted, "customize_page_title_end_x1"));
  w.ui().set_fixed_clock(std::nullopt);
}

// What a slider step costs against a plain repaint of the window, and that
// the page at rest asks for no frame.
TEST(CustomizePage, SliderStepAndIdleCosts) {
  CustomizeWorld w;
  w.open_page("customize");
  const NodeId reset = w.find("Reset this screen");
  const screens::customize::PagePtr page = screens::customize::make_page(w.ui(), w.shell.app->env().data_dir);
  page->column = *w.ui().node(*w.ui().node(reset)->parent)->parent;
  const screens::customize::RowControl row =
      screens::customize::size_row(w.ui(), page, "logoSize", 200);
  screens::customize::settings_row(w.ui(), page->column, "Logo size", std::nullopt, row, std::nullopt);
  w.settle();
  const auto ms_of = [&](const std::function<void()>& work) {
    const auto begun = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count() / 20;
  };
  const double plain = ms_of([&] {
    w.ui().request_paint(w.shell.handles.window_root);
    w.ui().layout();
    dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window);
  });
  double value = 50;
  const double step = ms_of([&] {
    value += 5;
    w.ui().set_slider_value(row.slider, value);
    w.ui().layout();
    dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window);
  });
  std::printf("customize slider step to a painted frame %.2f ms, plain repaint %.2f ms\n", step, plain);
  w.settle();
  w.shell.world.pulses(30);  // the save delay ends
  const std::optional<double> wake = dori_ui::anim::pulse_wait_ms(w.ui());
  std::printf("customize page at rest: next wake %s\n", wake ? std::to_string(*wake).c_str() : "none");
}

}  // namespace
}  // namespace dori_launcher::testing
