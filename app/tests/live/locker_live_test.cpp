// The Locker in the launcher's real window on an X server (run under Xvfb),
// driven with xdotool: the rail's Locker opens the page, a kind tab click
// switches the section, and the "skins" page opens the SKIN kind.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::node::NodeId;
using dori_ui::testing::on_ui;
using dori_ui::testing::until_on_ui;
using dori_ui::ui::Ui;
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

    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "skins"); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return active_tab(u) == "Skin"; })) << "\"skins\" opens the SKIN kind";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
