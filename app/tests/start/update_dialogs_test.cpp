// The update dialog and the repair dialog over a built shell, against a
// loopback release: the texts, an update that fails and resumes with
// "Try again", the done state, the close rule, the reporters, and the two
// repairs with their failure.

#include <gtest/gtest.h>

#include <atomic>

#include <thread>

#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/ui/node/kind.hpp"
#include "start/listed_game.hpp"
#include "start/update_world.hpp"

namespace dori_launcher::screens::update_dialog {
namespace {

using testing::release_of;

using dori::testsupport::Reply;
using dori_system::update_service::Release;
using dori_ui::node::NodeId;

// Reads the raw value, where -1 stands for an indeterminate bar and 0.75 for three quarters. The
// node must be a progress bar.
double progress_of(dori_ui::ui::Ui& ui, NodeId bar) {
  return ui.node(bar)->kind.get<dori_ui::node::ProgressData>()->progress;
}

// Finds the parts of the topmost dialog by text or selector on every call and keeps no ids. A
// button whose label changes must therefore be asked for by its new text, as with "Later" turning
// into "Close".
struct DialogWorld : testing::LoggedUpdates {
  using LoggedUpdates::LoggedUpdates;

  // The dialog on top, with the node showing the text.
  NodeId content() { return ui().popups().back().content; }
  // A missing text is recorded as a failure that names it, so lookups through disabled() and
  // press() report it too. Use has() where absence is a valid answer.
  NodeId node(const std::string& text) {
    const auto n = shell.find_text(content(), text);
    EXPECT_TRUE(n) << text;
    return n.value_or(NodeId{});
  }
  bool has(const std::string& text) { return shell.find_text(content(), text).has_value(); }
  // The text must be on the button node itself, since the flag is read from the node that was
  // found.
  bool disabled(const std::string& text) { return ui().node(node(text))->disabled; }
  bool visible(NodeId n) { return ui().node(n)->visible; }
  NodeId first(const char* selector) { return ui().lookup_all(content(), selector).at(0); }
  // Presses and waits until every task it started ended.
  void press(const std::string& text) {
    // The last id is read before the action, so the wait covers the tasks this press starts and
    // not earlier ones.
    const std::uint64_t job = widgets::completions::last_id();
    ui().fire_action(node(text));
    ASSERT_TRUE(shell.world.pulse_until([&] { return widgets::completions::waiting_after(job) == 0; }));
  }
  std::string status() { return ui().text(ui().lookup_all(content(), ".update-dialog-status").at(0)); }
};

TEST(UpdateDialogTexts, HeaderAndMessageFollowTheRelease) {
  Release mods = release_of("2.1.0", false);
  // Empty assets are enough, as the message only lists the game versions, in the order given here:
  // "1.21.4, 26.2".
  mods.mod_builds = {{"1.21.4", {}}, {"26.2", {}}};
  const std::string mod_message =
      "Updated mod jars for 1.21.4, 26.2. They're used from your next game launch - no restart needed.";
  const std::string launcher_message =
      "You have 2.0.0. Updating downloads the new launcher and mod, then restarts the launcher.";
  // The two mod cases differ only in `packaged`, which alone turns "New Dori Client mod build"
  // into "is out". Of the two required cases, a reason of blanks counts as none, and a real one is
  // trimmed before it follows the dash.
  const struct {
    const char* name;
    Release release;
    bool packaged;
    std::optional<std::string> required;
    std::string header;
    std::string message;
  } cases[] = {
      {"launcher", release_of("2.1.0", true), true, std::nullopt, "Dori Client 2.1.0 is available", launcher_message},
      {"mod builds, installed", mods, true, std::nullopt, "New Dori Client mod build (2.1.0)", mod_message},
      {"mod builds of a newer version, from the source folder", mods, false, std::nullopt, "Dori Client 2.1.0 is out",
       mod_message},
      {"required, blank reason", release_of("2.1.0", true), true, "  ", "Update required: Dori Client 2.1.0",
       "This update is needed to keep playing.\n" + launcher_message},
      {"required with a reason", release_of("2.1.0", true), true, " Old servers close ",
       "Update required: Dori Client 2.1.0", "This update is needed to keep playing - Old servers close\n" +
                                                 launcher_message},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Texts t = texts(c.release, "2.0.0", c.packaged, c.required);
    EXPECT_EQ(t.header, c.header);
    EXPECT_EQ(t.message, c.message);
  }
  // Still not packaged, but now equal to the installed 2.0.0: the "is out" header needs a newer
  // version as well, so the mod build header comes back.
  Release same = mods;
  same.version = "2.0.0";
  EXPECT_EQ(texts(same, "2.0.0", false, std::nullopt).header, "New Dori Client mod build (2.0.0)") << "not newer";
}

TEST(UpdateDialog, ItShowsTheNotesAndOnlyLaterCloses) {
  DialogWorld w;
  const std::size_t before = w.ui().popups().size();
  // Notes made only of spaces count as missing and give the fallback text.
  show(w.ui(), release_of("2.1.0", false, "   "));
  ASSERT_EQ(w.ui().popups().size(), before + 1);
  EXPECT_TRUE(w.has("No release notes."));
  EXPECT_TRUE(w.has("New Dori Client mod build (2.1.0)"));
  EXPECT_TRUE(w.has("Update"));
  // Hidden parts are already in the tree, so node() finds them; being found by text does not mean
  // being visible.
  EXPECT_FALSE(w.visible(w.node("Open the update log")));
  EXPECT_FALSE(w.visible(w.first(".progress-bar")));
  const NodeId later = w.node("Later");
  w.ui().fire_action(later);
  EXPECT_EQ(w.ui().popups().size(), before) << "Later closes";

  show(w.ui(), release_of("2.1.0", true, " Release notes "));
  EXPECT_TRUE(w.has(" Release notes ")) << "shown untrimmed";
  EXPECT_TRUE(w.has("Update & restart"));
  // fire_action() triggers the node directly, without a pointer, so it works whether or not the
  // button is showing.
  w.ui().fire_action(w.node("Open the update log"));
  EXPECT_EQ(w.ui().popups().size(), before + 1) << "the log button keeps it open";
}

TEST(UpdateDialog, ARunningGameHoldsOnlyALauncherUpdate) {
  DialogWorld w;
  // The listed game lives until the end of the test, so it is still there for the second dialog as
  // well.
  testing::ListedGame game(w.opt.path(), testing::survival_profile());
  ASSERT_TRUE(game.game);
  show(w.ui(), release_of("2.1.0", true));
  // No wait is needed: the refusal is written to the status during the action itself, before any
  // pulse.
  w.ui().fire_action(w.node("Update & restart"));
  EXPECT_EQ(w.status(), "Close your running game first - the installer replaces files it may still use.");
  // The refusal is no end state. Both buttons stay enabled, so the player can close the game and
  // press again.
  EXPECT_FALSE(w.disabled("Update & restart"));
  EXPECT_FALSE(w.disabled("Later"));
  EXPECT_FALSE(w.visible(w.first(".progress-bar")));
  w.ui().fire_action(w.node("Later"));

  // Mod builds only: the game does not hold it.
  show(w.ui(), release_of("2.1.0", false));
  w.press("Update");
  EXPECT_EQ(w.status(), "Done - your next game launch uses the new build.");
}

TEST(UpdateDialog, AFailedDownloadResumesWithTryAgain) {
  DialogWorld w;
  std::string jar(1000, 'j');
  // The bytes repeat every 26, so a wrong offset shows in the file. Byte 300 is 'o' (300 % 26 =
  // 14), while a download that started over and was appended would go on with 'a'.
  for (std::size_t i = 0; i < jar.size(); ++i) jar[i] = static_cast<char>('a' + i % 26);
  const std::string name = "dado-divovu-2.1.0+26.2.jar";
  // Atomic, because the handler can run on the server's thread while the test thread flips the
  // flag and reads the count.
  std::atomic<bool> serving{false};
  std::atomic<int> resumed{0};
  // The first answer breaks off after 300 bytes and every other one fails
  // until the server serves again; then the rest comes as a range (the
  // server cuts the range out of the whole file by itself).
  const auto handler = [&](const dori::testsupport::RecordedRequest& r) {
    const std::string range = r.header("Range");
    if (serving) {
      // Counts only requests that start exactly at byte 300; a download from the beginning sends
      // no range and leaves the count at 0.
      if (range == "bytes=300-") ++resumed;
      Reply whole = Reply::text(jar, range.empty() ? 200 : 206);
      whole.content_type = "application/java-archive";
      return whole;
    }
    // 300 of 1000 bytes arrive with a normal status, so the download has to notice the missing
    // rest by itself.
    if (range.empty()) return Reply::text(jar.substr(0, 300));
    // Attempts to continue within the same run fail too. That ends the first run with the 300
    // bytes kept for "Try again".
    return Reply::text("busy", 503);
  };
  Release r = release_of("2.1.0", false);
  // The asset is described from the whole jar, not from the shortened answer.
  dori_core::Json asset = w.asset(name, jar);
  // One handler answers on both paths, so the break and the resume work the same whichever of the
  // two the download asks for.
  w.server().route("GET", std::string(testing::kDownloads) + name, handler);
  w.server().route("GET", "/dl/" + name, handler);
  r.mod_builds = {{"26.2", *dori_system::update_service::parse_asset(asset, false)}};

  show(w.ui(), r);
  w.press("Update");
  const std::string status = w.status();
  EXPECT_TRUE(status.starts_with("Update failed: ")) << status;
  EXPECT_TRUE(status.ends_with("\nPressing Update again continues where the download stopped.")) << status;
  EXPECT_NE(w.launcher_log().find("[INFO] Update failed: "), std::string::npos);
  EXPECT_FALSE(w.disabled("Try again"));
  EXPECT_FALSE(w.disabled("Later"));
  EXPECT_TRUE(w.visible(w.node("Open the update log")));
  EXPECT_FALSE(w.visible(w.first(".progress-bar")));
  // The progress text is cleared on failure, so no old byte count stays beside the error.
  EXPECT_EQ(w.ui().text(w.first(".version-tag")), "");

  // Must be set before the press, or the second run would meet the 503 again.
  serving = true;
  w.press("Try again");
  // Exactly one ranged request: the first run's attempts came while `serving` was false and were
  // not counted.
  EXPECT_EQ(resumed.load(), 1) << "the second run went on from byte 300";
  EXPECT_EQ(w.status(), "Done - your next game launch uses the new build.");
  // Comparing the whole file shows that the kept 300 bytes and the 700 from the range were joined
  // correctly. The cached file is named after the build's game version, not after the asset.
  EXPECT_EQ(dori::testsupport::read_file(dori_system::game_jars::cache_dir(w.shell.app->env()) / "26.2.jar"), jar);
  EXPECT_TRUE(w.has("Close")) << "Later reads Close";
  EXPECT_FALSE(w.disabled("Close"));
  // The run button keeps its "Try again" label after success, so it is still found by that text.
  EXPECT_TRUE(w.disabled("Try again")) << "the update cannot run twice";
  EXPECT_FALSE(w.visible(w.first(".progress-bar")));
  const std::size_t open = w.ui().popups().size();
  w.ui().fire_action(w.node("Close"));
  EXPECT_EQ(w.ui().popups().size(), open - 1);
}

TEST(UpdateDialog, TheReportersFollowTheDownload) {
  DialogWorld w;
  const NodeId status = w.ui().label(dori_ui::node::kLabel, "Label", {"label"}, "");
  const NodeId bar = w.ui().progress_bar(0);
  const NodeId tag = w.ui().label(dori_ui::node::kLabel, "Label", {"label"}, "");
  const Reporters report = reporters(w.ui(), status, bar, tag);
  // The reports come from another thread, as in a real download. Joining first makes sure both
  // were handed over before the single pulse that brings them to the nodes.
  std::thread worker([&] {
    report.status("Downloading the new launcher");
    // 5 << 20 is 5242880 bytes done, with a total of 0, so no fraction can be worked out.
    report.progress({"x.zip", 5 << 20, 0, 0, 1});
  });
  worker.join();
  w.shell.world.pulse();
  EXPECT_EQ(w.ui().text(status), "Downloading the new launcher");
  EXPECT_EQ(progress_of(w.ui(), bar), -1) << "no total: indeterminate";
  EXPECT_EQ(w.ui().text(tag), app::progress_text({"x.zip", 5 << 20, 0, 0, 1}));
  EXPECT_NE(w.ui().text(tag), "");
  // 3 of 4 bytes give 0.75, which a double holds exactly, so comparing with EXPECT_EQ is fine.
  report.progress({"x.zip", 3, 4, 0, 1});
  w.shell.world.pulse();
  EXPECT_EQ(progress_of(w.ui(), bar), 0.75);
  // The label goes before the report is made, as when a dialog closes during a download. The pulse
  // must cope with the missing node.
  w.ui().remove(status);
  report.status("late");
  w.shell.world.pulse();  // a gone label takes nothing
}

TEST(RepairDialog, BothRepairsRunOneWorkAndOnlyCloseCloses) {
  DialogWorld w(false);
  EXPECT_EQ(kRepairDescription.size(), 297u);
  // Both rounds share one world, so the second repair also shows that a closed dialog leaves
  // nothing behind that blocks the next.
  for (const bool everything : {false, true}) {
    SCOPED_TRACE(everything ? "everything" : "mods");
    const std::size_t before = w.ui().popups().size();
    repair(w.ui());
    ASSERT_EQ(w.ui().popups().size(), before + 1);
    EXPECT_TRUE(w.has(std::string(kRepairDescription)));
    const std::string button = everything ? "Repair everything" : "Repair mods";
    const std::uint64_t job = widgets::completions::last_id();
    // Fired without waiting, unlike press(), because the locked buttons and the visible bar can
    // only be seen while the repair is still pending.
    w.ui().fire_action(w.node(button));
    EXPECT_TRUE(w.disabled("Repair mods"));
    EXPECT_TRUE(w.disabled("Repair everything"));
    EXPECT_TRUE(w.disabled("Close"));
    EXPECT_TRUE(w.visible(w.first(".progress-bar")));
    EXPECT_EQ(w.ui().popups().size(), before + 1) << "a repair keeps it open";
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return widgets::completions::waiting_after(job) == 0; }));
    // The log holds the lines of both rounds. Looking for the flag's value keeps the first round's
    // "false" line from satisfying the second.
    EXPECT_NE(w.update_log().find(std::string("Repair started (launcher too: ") + (everything ? "true" : "false")),
              std::string::npos);
    // After a success the repair buttons stay locked and only Close comes back, so another repair
    // needs a new dialog.
    EXPECT_TRUE(w.disabled("Repair mods"));
    EXPECT_TRUE(w.disabled("Repair everything"));
    EXPECT_FALSE(w.disabled("Close"));
    EXPECT_TRUE(w.visible(w.node("Open the log")));
    // No profile was set up, so the count is 0; only the start is compared, as more text may
    // follow.
    EXPECT_TRUE(w.status().starts_with("Repaired 0 profiles.")) << w.status();
    w.ui().fire_action(w.node("Close"));
    EXPECT_EQ(w.ui().popups().size(), before);
  }
}

TEST(RepairDialog, AFailedRepairSaysWhyAndEveryButtonWorksAgain) {
  DialogWorld w;
  // A folder in the downloaded builds cannot be deleted as a file.
  std::filesystem::create_directories(dori_system::game_jars::cache_dir(w.shell.app->env()) / "stuck");
  repair(w.ui());
  w.press("Repair mods");
  EXPECT_TRUE(w.status().starts_with("Repair failed: ")) << w.status();
  // Unlike after a success, both repairs are enabled again, so the player can retry in the same
  // dialog.
  EXPECT_FALSE(w.disabled("Repair mods"));
  EXPECT_FALSE(w.disabled("Repair everything"));
  EXPECT_FALSE(w.disabled("Close"));
  EXPECT_TRUE(w.visible(w.node("Open the log")));
  EXPECT_FALSE(w.visible(w.first(".progress-bar")));
}

}  // namespace
}  // namespace dori_launcher::screens::update_dialog
