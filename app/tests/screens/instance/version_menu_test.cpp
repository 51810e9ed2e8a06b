// A recorded entry's versions menu against the loopback catalogue, and the
// switch of its file to a picked version.

#include "dori/launcher/screens/profile/packs/version_menu.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chooser_fixture.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/launcher/screens/profile/stagger_in.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/node/node.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;
using chooser_test::ChooserTest;
using dori_core::instance::ContentKind;
using dori_core::instance::InstalledAsset;
using packs_test::pump_until;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using packs_test::Reply;

// Checks the version dropdown and the file switch behind it without a window or the real
// catalogue. The fixture adds a chip button, and each menu test routes a version list on the test
// server, opens the dropdown from the chip and inspects the popover's rows. The answer comes from
// a background job, so a test notes the last job id before opening and drains from there. A click
// on a row that is not installed runs the switch action, which works on files in a temporary mods
// folder and reports through toasts and a refresh callback. Further tests cover the rows'
// staggered fade and the toast's wording.
InstalledAsset sodium(std::optional<std::string> version_id = "v1") {
  InstalledAsset r;
  r.project_id = "P1";
  r.version_id = std::move(version_id);
  r.filename = "sodium-1.0.jar";
  r.title = "Sodium";
  return r;
}

// A version of "P1" as the catalogue lists it; `extra` adds members (with
// a leading comma), "files" is empty unless it gives them.
std::string catalogue_version(const std::string& id, const std::string& number, const std::string& extra) {
  // The key may appear just once in the object, so the empty list is added when `extra` brings
  // none. With "v1", "1.0" and an empty `extra` the result is
  // {"id":"v1","project_id":"P1","version_number":"1.0","files":[]}.
  const std::string files = extra.find(R"("files")") == std::string::npos ? R"(,"files":[])" : "";
  return R"({"id":")" + id + R"(","project_id":"P1","version_number":")" + number + R"(")" + files + extra + "}";
}

class VersionMenu : public ChooserTest {
 protected:
  // The chip gets its layout here, before a test opens a popover from it.
  VersionMenu() {
    chip = ui.button("1.0");
    ui.insert_child(root, UINT64_MAX, chip);
    ui.layout();
  }

  // The popover remembers a close for 300 ms so that the closing press on
  // the chip does not reopen it; the next open here is a new press.
  void forget_close() {
    // This open is the one that gets refused, which uses up the remembered close. Call it right
    // after a close: with nothing remembered the popover would open and the expectation would
    // fail.
    EXPECT_FALSE(shell::popover::open(ui, chip, ui.region(), 0, 10).first);
  }
  // Needs an open menu, since popup() takes the last popup. The close comes first, because
  // forget_close() has nothing to use up before it.
  void close_menu() {
    ui.close_popup(popup());
    forget_close();
  }

  bool menu_open() const { return !ui.popups().empty(); }
  // This and menu() read the last entry of the popup list, so at least one popup must be open.
  std::uint64_t popup() const { return ui.popups().back().handle; }
  NodeId menu() const { return ui.popups().back().content; }
  // Opens the menu and waits for its answer.
  // The switch of the switched-off "sodium-1.0.jar", counting the list's refreshes.
  SwitchAction switch_switched_off_sodium(const PackTabPtr& t, int& refreshes) {
    // The path names the file on disk, with its ".disabled" ending, while the second argument is
    // the name as recorded, without it. The callback holds `refreshes` by reference, so the
    // caller's counter must outlive the switch.
    return switch_version(mods() / "sodium-1.0.jar.disabled", "sodium-1.0.jar", t,
                          std::make_shared<const std::function<void(Ui&)>>([&refreshes](Ui&) { ++refreshes; }), true);
  }
  std::vector<NodeId> open(const PackTabPtr& t, const InstalledAsset& record, const SwitchAction& action = nullptr) {
    // Taken before the dropdown opens, so that drain() also waits for the job the opening starts.
    // The rows are looked up after the drain, and the result is empty when the answer was a
    // failure or an empty list.
    const auto job = widgets::completions::last_id();
    open_version_dropdown(ui, chip, t, record, action);
    EXPECT_TRUE(menu_open());
    EXPECT_EQ(ui.lookup_all(menu(), ".version-menu-row").size(), 0u) << "placeholders until the answer";
    drain(job);
    return ui.lookup_all(menu(), ".version-menu-row");
  }

  NodeId chip;
};

TEST_F(VersionMenu, RowsNewestFirstUndatedLastWithTagsAndTheInstalledMark) {
  // A fixed wall clock keeps the relative ages stable: 1 June is 30 days back and reads "1 month
  // ago", 1 May is 61 days and 1 April 91.
  clock.set_wall(dori::clock::WallTime{std::chrono::milliseconds(1'719'792'000'000)});  // 2024-07-01
  // The reply lists 1.0, 0.9-alpha, 2.0-beta and 0.8, so the order expected below has to come from
  // sorting by date.
  server.route("GET", "/v2/project/P1/version",
               Reply::json("[" +
                           catalogue_version("v1", "1.0", R"(,"date_published":"2024-05-01T00:00:00Z")") + "," +
                           catalogue_version("v9", "0.9-alpha", R"(,"version_type":"alpha")") + "," +
                           catalogue_version("v2", "2.0-beta",
                                             R"(,"date_published":"2024-06-01T00:00:00Z","version_type":"beta",)"
                                             R"("changelog":"## Fixes\n- [crash](https://x) on load")") +
                           "," +
                           catalogue_version("v8", "0.8", R"(,"date_published":"2024-04-01T00:00:00Z","version_type":"release")") +
                           "]"));
  int switched = 0;
  // Counts the picks, to show later that a click on the installed row does not reach the action.
  const SwitchAction count = std::make_shared<const std::function<void(Ui&, dori_core::modrinth::ProjectVersion)>>(
      [&](Ui&, dori_core::modrinth::ProjectVersion) { ++switched; });
  const std::vector<NodeId> rows = open(tab(), sodium(), count);
  EXPECT_EQ(texts(menu()).front(), "Versions for Minecraft 1.21.1");
  ASSERT_EQ(rows.size(), 4u);
  // Texts run number, age, type tag, "Newest". A release gets no tag, and neither does a version
  // without a type. The undated row keeps an empty age text, and "Newest" goes to the first row
  // even though it is a beta.
  const struct {
    std::vector<std::string> texts;
    bool current;
  } want[] = {
      {{"2.0-beta", "1 month ago", "Beta", "Newest"}, false},
      {{"1.0", "2 months ago"}, true},
      {{"0.8", "3 months ago"}, false},
      {{"0.9-alpha", "", "Alpha"}, false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(texts(rows[i]), want[i].texts) << i;
    EXPECT_EQ(ui.has_class(rows[i], "version-menu-row-current"), want[i].current) << i;
    // The check icon, when there is one, is the row's last child, so looking at that child covers
    // both cases.
    const NodeId last = ui.children(rows[i]).back();
    EXPECT_EQ(ui.has_class(last, "vicon"), want[i].current) << "the check icon only on the installed row " << i;
  }
  const auto& tip = ui.node(rows[0])->tooltip;
  ASSERT_TRUE(tip);
  // The changelog's markdown is reduced to plain text: the heading marks go, the dash turns into a
  // bullet and the link keeps its label alone.
  EXPECT_EQ(*tip->text, "Fixes\n• crash on load");
  EXPECT_EQ(tip->show_delay_ms, 250u);
  EXPECT_FALSE(ui.node(rows[1])->tooltip) << "no notes, no tooltip";

  // The tab's game version and loader must both be part of the query, or the menu would offer
  // versions that do not fit the profile.
  const auto asked = server.requests().back();
  EXPECT_NE(asked.query.find("1.21.1"), std::string::npos) << asked.query;
  EXPECT_NE(asked.query.find("fabric"), std::string::npos) << asked.query;

  // The installed row only closes the menu.
  click(rows[1]);
  EXPECT_FALSE(menu_open());
  EXPECT_EQ(switched, 0);
  forget_close();
}

TEST_F(VersionMenu, FailuresAndEmptyListsShowOneMutedLine) {
  // A failed request and an empty list are told apart by their text. Without a game version the
  // texts keep their trailing space, as nothing is put after "Minecraft ".
  const struct {
    Reply reply;
    std::optional<std::string> game_version;
    const char* header;
    const char* line;
  } cases[] = {
      {Reply::json("{}", 503), "1.21.1", "Versions for Minecraft 1.21.1", "Couldn't reach Modrinth - try again"},
      {Reply::json("[]"), "1.21.1", "Versions for Minecraft 1.21.1", "No versions for Minecraft 1.21.1"},
      {Reply::json("[]"), std::nullopt, "Versions for Minecraft ", "No versions for Minecraft "},
  };
  // Each pass routes the same path again with its own reply. The menu has to be closed at the end
  // of the pass, or the next open would meet the old popover.
  for (const auto& c : cases) {
    server.route("GET", "/v2/project/P1/version", c.reply);
    EXPECT_TRUE(open(tab(c.game_version), sodium()).empty()) << c.line;
    EXPECT_EQ(texts(menu()), (std::vector<std::string>{c.header, c.line}));
    EXPECT_TRUE(ui.has_class(ui.lookup_all(menu(), ".t-muted").at(0), "label"));
    close_menu();
  }
}

TEST_F(VersionMenu, AnAnswerForAClosedMenuIsDropped) {
  server.route("GET", "/v2/project/P1/version",
               Reply::json("[" + catalogue_version("v1", "1.0", "") + "]"));
  // The order makes the case: note the job id, open, keep the content node, close, and let the
  // answer arrive last. The node may be gone by then, so it is checked for being live before it is
  // searched.
  const auto job = widgets::completions::last_id();
  open_version_dropdown(ui, chip, tab(), sodium(), nullptr);
  const NodeId content = menu();
  close_menu();
  drain(job);
  EXPECT_FALSE(ui.live(content) && !ui.lookup_all(content, ".version-menu-row").empty());
}

class Moving : public ChooserTest {
 protected:
  // VersionMenu uses the base's default argument, under which stagger_in() starts no animation.
  // With false the rows do animate.
  Moving() : ChooserTest(false) {}
};

TEST_F(Moving, TheFirstTwelveRowsFadeInOneAfterAnotherTheRestShowAtOnce) {
  // Animations are counted from here on, so that any the fixture already holds do not mix with the
  // rows' own.
  const std::size_t before = ui.animation_count();
  std::vector<NodeId> rows;
  for (std::size_t i = 0; i < 20; ++i) {
    rows.push_back(ui.region());
    stagger_in(ui, rows.back(), i);
  }
  std::vector<double> delays;
  for (std::size_t i = before; i < ui.animation_count(); ++i) {
    if (const auto* a = ui.animation(i)) delays.push_back(a->delay);
  }
  std::vector<double> want;
  // Each row starts 22 ms after the one before: 0, 22, 44 and so on up to 242 for the twelfth.
  // Rows 12 to 19 add no delay to the list.
  for (int i = 0; i < 12; ++i) want.push_back(22.0 * i);
  EXPECT_EQ(delays, want);
  // No time passes in this test, so a row waiting for its fade is still at opacity 0, while the
  // later ones stand at 1 from the start.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(ui.node(rows[i])->opacity, i < 12 ? 0.0 : 1.0) << i;
}

TEST_F(VersionMenu, ReducedMotionShowsEveryRowAtOnce) {
  const std::size_t before = ui.animation_count();
  const NodeId row = ui.region();
  stagger_in(ui, row, 0);
  EXPECT_EQ(ui.animation_count(), before);
  EXPECT_EQ(ui.node(row)->opacity, 1.0);
}

TEST(VersionMenuToast, NowOnWithTheDependencyCount) {
  // Zero leaves the bracket out altogether, and one takes the singular.
  const struct {
    std::size_t dependencies;
    const char* want;
  } cases[] = {{0, "Now on 0.6"}, {1, "Now on 0.6 (+1 dependency)"}, {3, "Now on 0.6 (+3 dependencies)"}};
  for (const auto& c : cases) EXPECT_EQ(now_on_text("0.6", c.dependencies), c.want);
}

TEST_F(VersionMenu, PickingAVersionSwitchesTheFileWithItsDependencyAndRefreshes) {
  // Sodium 1.0 is installed and switched off; 2.0 needs a library.
  dori::testsupport::write_file(mods() / "sodium-1.0.jar.disabled", "old sodium");
  // The record carries the name without ".disabled", although the file on disk has it.
  ASSERT_TRUE(dori_core::instance::record_installed_asset(home.data_dir(), "p1", ContentKind::Mod, sodium()));
  project("P1", "Sodium");
  project("LIB", "Lib");
  // The picked version brings a file and a required dependency, which names just the project. The
  // library's version and file come from its own route below.
  server.route("GET", "/v2/project/P1/version",
               Reply::json("[" +
                           catalogue_version("v2", "2.0",
                                             R"(,"date_published":"2024-06-01T00:00:00Z","files":)" +
                                                 served_file("sodium-2.0.jar") +
                                                 R"(,"dependencies":[{"project_id":"LIB","dependency_type":"required"}])") +
                           "," + catalogue_version("v1", "1.0", R"(,"date_published":"2024-05-01T00:00:00Z")") +
                           "]"));
  server.route("GET", "/v2/project/LIB/version",
               Reply::json(R"([{"id":"L1","project_id":"LIB","version_number":"3","files":)" +
                           served_file("lib-3.jar") + "}]"));
  int refreshes = 0;
  const PackTabPtr t = tab();
  // The menu and the action share one tab, so both work on the same profile.
  const std::vector<NodeId> rows = open(t, sodium(), switch_switched_off_sodium(t, refreshes));
  ASSERT_EQ(rows.size(), 2u);

  click(rows[0]);
  EXPECT_FALSE(menu_open()) << "the menu closes";
  forget_close();
  EXPECT_EQ(toasts(), std::vector<std::string>{"Switching to 2.0..."});
  // The refresh callback is the sign that the switch has ended. The files and the record are
  // looked at after it.
  pump_until(ui, [&] { return refreshes == 1; });
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Switching to 2.0...", "Now on 2.0 (+1 dependency)"}));

  EXPECT_EQ(dori::testsupport::read_file(mods() / "sodium-2.0.jar"), "jar bytes of sodium-2.0.jar");
  EXPECT_TRUE(fs::exists(mods() / "lib-3.jar"));
  EXPECT_FALSE(fs::exists(mods() / "sodium-1.0.jar"));
  EXPECT_FALSE(fs::exists(mods() / "sodium-1.0.jar.disabled")) << "switched on, then replaced";
  const fs::path backups = home.data_dir() / "instances" / "p1" / "backups" / "mods";
  // The backup bears the switched-on name but holds the old bytes, so the file was renamed before
  // it was moved away.
  EXPECT_EQ(dori::testsupport::read_file(backups / "sodium-1.0.jar"), "old sodium");
  std::vector<std::string> recorded;
  for (const InstalledAsset& a : dori_core::instance::read_installed_assets(home.data_dir(), "p1", ContentKind::Mod)) {
    recorded.push_back(a.filename.value_or("") + "=" + a.version_id.value_or(""));
  }
  // The entry for v1 is replaced rather than kept beside the new one, and the dependency gets an
  // entry of its own.
  EXPECT_EQ(recorded, (std::vector<std::string>{"sodium-2.0.jar=v2", "lib-3.jar=L1"}));
}

TEST_F(VersionMenu, TurningOnASwitchedOffFileBacksUpTheFileInTheWay) {
  // Both names exist: the switched-off file wins, the other goes to the backups.
  dori::testsupport::write_file(mods() / "sodium-1.0.jar.disabled", "switched off");
  dori::testsupport::write_file(mods() / "sodium-1.0.jar", "in the way");
  project("P1", "Sodium");
  // The new version's file has the same name as the installed one, so the download lands on the
  // very name that two files already compete for.
  server.route("GET", "/v2/project/P1/version",
               Reply::json("[" + catalogue_version("v2", "2.0", R"(,"files":)" + served_file("sodium-1.0.jar")) +
                           "]"));
  int refreshes = 0;
  const PackTabPtr t = tab();
  const std::vector<NodeId> rows = open(t, sodium(), switch_switched_off_sodium(t, refreshes));
  ASSERT_EQ(rows.size(), 1u);
  click(rows[0]);
  forget_close();
  pump_until(ui, [&] { return refreshes == 1; });
  EXPECT_EQ(toasts().back(), "Now on 2.0");
  // The bytes tell the three files apart: the served ones are in place, and the backup checked
  // below holds the file that was in the way, not the switched-off one.
  EXPECT_EQ(dori::testsupport::read_file(mods() / "sodium-1.0.jar"), "jar bytes of sodium-1.0.jar");
  EXPECT_FALSE(fs::exists(mods() / "sodium-1.0.jar.disabled"));
  const fs::path backups = home.data_dir() / "instances" / "p1" / "backups" / "mods";
  EXPECT_EQ(dori::testsupport::read_file(backups / "sodium-1.0.jar"), "in the way");
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
