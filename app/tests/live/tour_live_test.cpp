// The launcher tour in the launcher's real window on an X server (run under
// Xvfb), driven with xdotool: started from Home, walked with clicks on
// "Next", the arrow keys and Enter to "Let's go", after which the layer is
// gone, the done marker is written and Home takes clicks again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/settings/launcher_tour.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace tour = screens::launcher_tour;

// The title the tour's card shows now; empty without a tour.
std::string shown_title(Ui& u) {
  const auto t = tour::running();
  return t && u.live(t->title) ? u.text(t->title) : std::string();
}

TEST(LiveTour, FromHomeToTheEndWithClicksAndKeys) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  const std::filesystem::path marker = shell.world().home.data_dir() / "config" / "launcher-tour-done";
  const auto window_root = [](Ui&) { return app::app()->shell_handles().window_root; };

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { tour::Tour::show(app::app(), u, 0); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_title(u) == "Welcome to Dori"; }));
    click_label(wake, window, "Next", window_root);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_title(u) == "Play"; })) << "a click on Next";
    // The pointer rests over the window: without a window manager the keys
    // go there.
    xdotool({"key", "Right"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_title(u) == "Profiles"; })) << "Right";
    xdotool({"key", "Left"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_title(u) == "Play"; })) << "Left";
    for (const char* title : {"Profiles", "Locker", "Store", "Friends & party", "Clips", "Customize", "Settings",
                              "Two little secrets"}) {
      xdotool({"key", "Return"});
      ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return shown_title(u) == title; })) << title;
    }
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { EXPECT_EQ(u.text(tour::running()->next), "Let's go"); }));
    click_label(wake, window, "Let's go", window_root);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      return !tour::running() && u.lookup_all(app::app()->shell_handles().window_root, ".tour-root").empty() &&
             !app::app()->overlay_open(u);
    })) << "the layer is gone";
    EXPECT_TRUE(until_on_ui(wake, [&](Ui&) { return std::filesystem::exists(marker); })) << "the done marker";
    // Home takes clicks again: the rail opens the Store.
    click_at_rest(wake, window, [](Ui&) { return app::app()->shell_handles().rail->item_for("store").value_or(NodeId{}); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return app::app()->state().borrow()->page == "store"; }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
