// The repair dialog's actions on a dialog the test builds: the repair's
// end (failed, repaired, reinstalled), the close rule and the update log
// button.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dori/core/log_file.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/system/log.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::update_dialog {
namespace {

using dori_ui::node::NodeId;

// Gives repair_done a set of nodes built by hand and checks what it changes on them. The
// constructor puts them in the state of a running repair: three buttons disabled, the progress bar
// visible, the log button hidden and a progress line showing. Each test then passes one outcome
// and reads the nodes, the log or the quit request. The last two tests check the close rule, which
// needs no dialog, and the button that opens the update log.
struct RepairDialog {
  testing::BuiltShell shell;
  dori::testsupport::TempDir logs;
  RepairNodes nodes;

  RepairDialog() {
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    auto& ui = shell.ui();
    // This order is the order of the values disabled() returns, so Close is the last one in each
    // expected list.
    for (const char* text : {"Repair mods", "Repair everything", "Close"}) nodes.buttons.push_back(ui.button(text));
    nodes.progress_bar = ui.progress_bar(0);
    nodes.log_button = ui.button("Open the log");
    nodes.status = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "");
    nodes.progress_line = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Fetching 1.21.4");
    ui.set_visible(nodes.progress_bar, true);
    ui.set_visible(nodes.log_button, false);
    for (const NodeId b : nodes.buttons) ui.set_disable(b, true);
  }
  // The log path outlives the dialog. This body runs before the members are destroyed, so the path
  // no longer points into the temporary folder when logs goes.
  ~RepairDialog() { dori_system::log::set_log_path({}); }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  std::vector<bool> disabled() {
    std::vector<bool> out;
    for (const NodeId b : nodes.buttons) out.push_back(ui().node(b)->disabled);
    return out;
  }
};

TEST(RepairActions, AFailedRepairShowsWhyAndEveryButtonWorksAgain) {
  RepairDialog d;
  // The outcome is either an error or a bool: false for repaired mods, true for a reinstall. Only
  // the error enables all three buttons again.
  repair_done(d.ui(), d.nodes, dori::Error("no connection"));
  EXPECT_EQ(d.ui().text(d.nodes.status), "Repair failed: no connection");
  EXPECT_EQ(d.disabled(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(d.ui().node(d.nodes.progress_bar)->visible);
  EXPECT_TRUE(d.ui().node(d.nodes.log_button)->visible);
  dori_core::flush_log();  // lines still on their way are written
  EXPECT_NE(dori::testsupport::read_file(d.logs.path() / "launcher.log").find("[INFO] Repair failed: no connection"),
            std::string::npos);
}

TEST(RepairActions, ARepairOfTheModsLeavesOnlyClose) {
  RepairDialog d;
  repair_done(d.ui(), d.nodes, false);
  EXPECT_EQ(d.disabled(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(d.ui().text(d.nodes.progress_line), "");
  EXPECT_FALSE(d.ui().node(d.nodes.progress_bar)->visible);
  EXPECT_TRUE(d.ui().node(d.nodes.log_button)->visible);
  EXPECT_FALSE(d.ui().quit_requested());
}

TEST(RepairActions, AReinstallQuitsAfter800Ms) {
  RepairDialog d;
  repair_done(d.ui(), d.nodes, true);
  d.shell.world.pulses(40);  // 640 ms
  EXPECT_FALSE(d.ui().quit_requested());
  // 40 pulses of 16 ms gave 640 ms; 15 more make 880 ms, just past the 800 ms delay.
  d.shell.world.pulses(15);
  EXPECT_TRUE(d.ui().quit_requested());
}

TEST(RepairActions, OnlyTheStoredButtonCloses) {
  // The rule stores one button as text and role, and a pressed button closes only if both are
  // equal to it.
  const CloseRule later{{"Later", 'C'}};
  EXPECT_TRUE(later({"Later", 'C'}));
  EXPECT_FALSE(later({"Update now", 'O'}));
  EXPECT_FALSE(later({"Later", 'O'})) << "text and role both count";
  const CloseRule close{{"Close", 'C'}};
  EXPECT_FALSE(close({"Repair everything", 'U'}));
}

TEST(RepairActions, TheLogButtonMakesTheFolderOrSaysWhereTheLogIs) {
  RepairDialog d;
  const dori_core::Env& env = d.shell.app->env();
  const NodeId fallback = d.ui().label(dori_ui::node::kLabel, "Label", {"label"}, "");
  // The folder is made on a worker, not in the click.
  const std::filesystem::path folder = dori_system::update_service::update_log_path(env).parent_path();
  open_update_log(d.ui(), env, fallback);
  ASSERT_TRUE(d.shell.world.pulse_until([&] { return std::filesystem::is_directory(folder); })) << "the log's folder";
  // Lets the remaining work finish, so a message arriving after the folder was made would still be
  // caught by the next check.
  ASSERT_TRUE(d.shell.world.settle());
  EXPECT_EQ(d.ui().text(fallback), "");
  // A file where the folder belongs: the path is shown instead.
  std::filesystem::remove_all(folder);
  // With a plain file at this path the folder cannot be created. The folder from the first half
  // had to be removed before the file could take its name.
  dori::testsupport::write_file(folder, "x");
  open_update_log(d.ui(), env, fallback);
  const std::string where = "The log is at " + dori_system::update_service::update_log_path(env).string();
  EXPECT_TRUE(d.shell.world.pulse_until([&] { return d.ui().text(fallback) == where; })) << d.ui().text(fallback);
}

}  // namespace
}  // namespace dori_launcher::screens::update_dialog
