// The Locker in the launcher's real window on an X server (run under Xvfb),
// driven with xdotool: the rail's Locker opens the page, a kind tab click
// switches the section, and "Skins" typed into the top bar's search (and
// the "skins" page) opens the SKIN kind.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/shell/home_search.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;

// The text of the active kind tab; empty while there is not exactly one.
std::string active_tab(Ui& ui) {
  const std::vector<NodeId> active = ui.lookup_all(content_host(), ".locker-kind-active");
  if (active.size() != 1) return "";
  const std::vector<NodeId> names = ui.lookup_all(active.front(), ".locker-tab-name");
  return names.empty() ? "" : ui.label_display_text(names.front());
}

TEST(LiveLocker, TheRailOpensItAndATabSwitchesTheKind) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui&) { locker::state()->selected_kind = 2; }));
    click_at_rest(wake, window, [](Ui&) {
      const auto rail = app::app()->shell_handles().rail;
      return rail ? rail->item_for("locker").value_or(NodeId{}) : NodeId{};
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return active_tab(u) == "Wings"; })) << "the rail opened the Locker";
    EXPECT_TRUE(on_ui(wake, [](Ui&) { EXPECT_EQ(app::app()->state().borrow()->page, "locker"); }));

    click_label(wake, window, "Badges");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return active_tab(u) == "Badges"; })) << "the tab click switched";
    EXPECT_TRUE(on_ui(wake, [](Ui&) { EXPECT_EQ(locker::state()->selected_kind, 11); }));

    // The pointer rests over the window: without a window manager the
    // keys go there.
    xdotool({"key", "ctrl+k"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const NodeId field = app::app()->shell_handles().top_bar->search_field;
      return u.focused_node(app::app()->shell_handles().window) == field;
    })) << "Ctrl+K focused the search";
    xdotool({"type", "--delay", "40", "Skins"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const NodeId field = app::app()->shell_handles().top_bar->search_field;
      return u.text(field) == "Skins" && shell::home_search::result_count(u, field) > 0;
    })) << "the search lists \"Skins\"";
    xdotool({"key", "Return"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return active_tab(u) == "Skin"; })) << "\"Skins\" opens the SKIN kind";
    EXPECT_TRUE(on_ui(wake, [](Ui&) { EXPECT_EQ(app::app()->state().borrow()->page, "locker"); }));

    click_label(wake, window, "Wings");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return active_tab(u) == "Wings"; }));
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "skins"); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return active_tab(u) == "Skin"; })) << "\"skins\" opens the SKIN kind";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
