/*
 * Checks how an installed file learns of a newer version and gets replaced by it. check_for_update
 * first looks for a fresh answer in a cache shared by all rows and otherwise asks the catalogue in
 * the background; either way the answer goes to on_update_found, which shows the row's button and
 * files a pending update. Background answers arrive as posted tasks, so the tests must pump the Ui
 * before looking. The cache outlives a single row, so tests that store answers use profile and
 * project ids of their own. Time comes from a fake clock, which makes the 600-second limit exact.
 */
#include "dori/launcher/screens/profile/packs/update_check.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "chooser_fixture.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "packs_fixture.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

using dori_core::instance::ContentKind;
using dori_core::instance::InstalledAsset;
using dori_core::modrinth::ProjectVersion;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using packs_test::CatalogueTest;
using packs_test::pump_until;
using packs_test::Reply;
using packs_test::version_json;
using std::chrono::seconds;

// The title is the same for all records, so tests can check that it travels into the pending
// update.
InstalledAsset record(std::string project, std::string version, std::string file) {
  InstalledAsset r;
  r.project_id = std::move(project);
  r.version_id = std::move(version);
  r.filename = std::move(file);
  r.title = "Sodium";
  return r;
}

ProjectVersion newer(std::string id, std::string number) {
  ProjectVersion v;
  v.id = std::move(id);
  v.version_number = std::move(number);
  return v;
}

// A row's update button and progress bar, and what its check shares.
struct Row {
  // Builds the row as a list would, with its button hidden. Pass shared to let two rows file into
  // one list of pending updates.
  explicit Row(Ui& ui, std::string profile_id, InstalledAsset asset, PendingUpdatesPtr shared = nullptr) {
    auto t = std::make_shared<PackTab>();
    t->profile.id = std::move(profile_id);
    t->profile.mc_version = "1.21.1";
    t->kind = ContentKind::Mod;
    button = ui.button("");
    ui.set_visible(button, false);
    pending = shared ? shared : std::make_shared<PendingUpdates>();
    // Replaces the hook even on a shared list, so later changes are counted by the newest row. It
    // captures this, so the Row must stay in place while its hook can be called.
    pending->on_change = std::make_shared<const std::function<void(Ui&)>>([this](Ui&) { ++hook_calls; });
    row = UpdateRow{t, std::move(asset), pending, nullptr, button, ui.progress_bar(0)};
  }
  dori_ui::node::NodeId button;
  PendingUpdatesPtr pending;
  UpdateRow row;
  int hook_calls = 0;
};

TEST(UpdateCheckKey, ProfileGameKindProjectAndVersionAbsentAsEmpty) {
  dori_core::instance::Instance profile;
  profile.id = "p1";
  profile.mc_version = "1.21.1";
  // The game version is part of the key, so a profile moved to another version does not get the
  // old answer.
  EXPECT_EQ(update_check_key(profile, ContentKind::ShaderPack, record("P", "V", "f.zip")), "p1|1.21.1|ShaderPack|P|V");
  // Empty parts keep their separators, so values cannot shift into a neighbour's place.
  EXPECT_EQ(update_check_key(dori_core::instance::Instance{}, ContentKind::ResourcePack, InstalledAsset{}),
            "||ResourcePack||");
}

TEST(UpdateCheckCache, AnswersStayFreshFor600Seconds) {
  dori::testsupport::FakeClock clock;
  // Read once, so that the ages below are exact distances from the moment of storing.
  const auto stored = dori::clock::steady_now();
  update_answers().insert_or_assign("fresh-test", UpdateAnswer{newer("v2", "2"), stored});
  // The limit itself is already stale: 599 is fresh and 600 is not. A reading from before the
  // storing gives a negative age, which counts as fresh.
  const struct {
    dori::clock::Duration age;
    bool fresh;
  } cases[] = {{seconds(0), true}, {seconds(599), true}, {seconds(600), false}, {seconds(5000), false},
               {-seconds(30), true}};  // stored after the reading
  for (const auto& c : cases) {
    EXPECT_EQ(fresh_update_answer("fresh-test", stored + c.age).has_value(), c.fresh)
        << std::chrono::duration_cast<seconds>(c.age).count();
  }
  EXPECT_FALSE(fresh_update_answer("never-stored", stored));
}

TEST(UpdateFound, ShowsTheButtonAndFilesOnePendingUpdatePerFile) {
  Ui ui;
  Row row(ui, "p1", record("P", "v1", "sodium.jar"));
  on_update_found(ui, row.row, newer("v2", "0.6.0"));
  // Same file name, so this replaces the v2 entry instead of adding one. The hook still runs, as
  // the offered version changed.
  on_update_found(ui, row.row, newer("v3", "0.6.1"));
  ASSERT_EQ(row.pending->entries.size(), 1u);
  EXPECT_EQ(row.pending->entries[0].key, "sodium.jar");
  EXPECT_EQ(row.pending->entries[0].version.id, "v3");
  EXPECT_EQ(row.pending->entries[0].record.title, "Sodium");
  EXPECT_EQ(row.hook_calls, 2);
  EXPECT_TRUE(ui.node(row.button)->visible);
  ASSERT_TRUE(ui.node(row.button)->tooltip);
  EXPECT_EQ(*ui.node(row.button)->tooltip->text, "Update to 0.6.1");
  EXPECT_EQ(ui.node(row.button)->tooltip->show_delay_ms, 1000u);
}

TEST(UpdateFound, NoAnswerTheInstalledVersionOrAGoneButtonChangeNothing) {
  Ui ui;
  Row row(ui, "p1", record("P", "v1", "sodium.jar"));
  on_update_found(ui, row.row, std::nullopt);
  // Has the id of the installed version, which means the file is up to date.
  on_update_found(ui, row.row, newer("v1", "0.5.0"));
  // The list may be rebuilt while an answer is on its way. With the button gone, not even the
  // pending update is filed, although v2 is newer.
  ui.destroy(row.button);
  on_update_found(ui, row.row, newer("v2", "0.6.0"));
  EXPECT_TRUE(row.pending->entries.empty());
  EXPECT_EQ(row.hook_calls, 0);
}

using UpdateCheck = CatalogueTest;

TEST_F(UpdateCheck, AsksOnceAndAnswersRebuildsFromTheCacheFor600Seconds) {
  // Lists both versions; v2 has the later date and differs from the installed v1, so it is the one
  // offered.
  server.route("GET", "/v2/project/P-cache/version",
               Reply::json("[" + version_json("v2", "P-cache", "0.6.0", "2024-05-01T00:00:00Z") + "," +
                           version_json("v1", "P-cache", "0.5.0", "2024-01-01T00:00:00Z") + "]"));
  Ui ui;
  Row first(ui, "p-cache", record("P-cache", "v1", "sodium.jar"));
  check_for_update(ui, first.row);
  // Nothing was cached, so the answer is still out and cannot have reached the button before the
  // Ui is pumped.
  EXPECT_FALSE(ui.node(first.button)->visible);
  pump_until(ui, [&] { return !first.pending->entries.empty(); });
  EXPECT_EQ(*ui.node(first.button)->tooltip->text, "Update to 0.6.0");
  EXPECT_EQ(server.count("GET", "/v2/project/P-cache/version"), 1u);

  // The list refreshed: a new row of the same file shows the button at once.
  clock.advance(seconds(599));
  // Stands for the same file after a list refresh: the key is equal, and the pending list is
  // shared with the first row.
  Row again(ui, "p-cache", record("P-cache", "v1", "sodium.jar"), first.pending);
  check_for_update(ui, again.row);
  // Visible without pumping: a cached answer is applied within the call.
  EXPECT_TRUE(ui.node(again.button)->visible);
  // Filed again under the same file name, so the shared list does not grow.
  EXPECT_EQ(first.pending->entries.size(), 1u);
  EXPECT_EQ(server.count("GET", "/v2/project/P-cache/version"), 1u);

  // Once stale, the catalogue is asked again.
  clock.advance(seconds(1));
  // 599 + 1 = 600 seconds after the answer was stored, the first moment at which it no longer
  // counts. Its own pending list lets the wait below see the new answer.
  Row later(ui, "p-cache", record("P-cache", "v1", "sodium.jar"));
  check_for_update(ui, later.row);
  pump_until(ui, [&] { return !later.pending->entries.empty(); });
  EXPECT_EQ(server.count("GET", "/v2/project/P-cache/version"), 2u);
}

TEST_F(UpdateCheck, AFailedRequestIsCachedAsNoUpdateAndALateAnswerTouchesNoNode) {
  server.route("GET", "/v2/project/P-fail/version", Reply::json("{}", 500));
  Ui ui;
  Row row(ui, "p-fail", record("P-fail", "v1", "a.jar"));
  // Noted before the check, because with no update to wait for, the end of the job itself has to
  // be awaited.
  const auto job = widgets::completions::last_id();
  check_for_update(ui, row.row);
  // The button goes while the request is under way, so the completion meets a node that no longer
  // exists.
  ui.destroy(row.button);
  pump_until(ui, [&] { return widgets::completions::waiting_after(job) == 0; });
  EXPECT_TRUE(row.pending->entries.empty());
  const auto cached = fresh_update_answer(update_check_key(row.row.tab->profile, ContentKind::Mod, row.row.record),
                                          dori::clock::steady_now());
  // An entry without a version differs from no entry: it says that the question was asked, and
  // keeps a failing project from being asked again on every refresh until it goes stale.
  ASSERT_TRUE(cached);
  EXPECT_FALSE(cached->version);
}

using UpdateButton = chooser_test::ChooserTest;

TEST_F(UpdateButton, AClickOffersTheNewerVersionAndInstallReplacesTheFile) {
  namespace fs = std::filesystem;
  dori::testsupport::write_file(mods() / "sodium-0.5.jar", "old sodium");
  // The installed file needs its record, which the install replaces at the end.
  ASSERT_TRUE(dori_core::instance::record_installed_asset(home.data_dir(), "p1", ContentKind::Mod,
                                                          record("P", "v1", "sodium-0.5.jar")));
  project("P", "Sodium");
  server.route("GET", "/v2/project/P/version", Reply::json("[]"));  // the dialog's changelog
  // Read through the catalogue's own reader, so the version carries a file that the test server
  // can deliver.
  const std::string newer_json = R"({"id":"v2","project_id":"P","version_number":"0.6.0","files":)" +
                                 served_file("sodium-0.6.jar") + "}";
  const auto read = dori_core::modrinth::read_version(newer_json);
  ASSERT_TRUE(read);
  const ProjectVersion found = *read;

  const NodeId button = ui.button("");
  const NodeId progress = ui.progress_bar(0);
  ui.insert_child(root, UINT64_MAX, ui.hbox({button, progress}, 0));
  int refreshes = 0;
  int hook_calls = 0;
  auto pending = std::make_shared<PendingUpdates>();
  pending->on_change = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++hook_calls; });
  const UpdateRow row{tab(), record("P", "v1", "sodium-0.5.jar"), pending,
                      std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++refreshes; }), button, progress};
  on_update_found(ui, row, found);
  // One entry means the hook has run once; the click below accounts for the second call.
  ASSERT_EQ(pending->entries.size(), 1u);

  // The click takes the row out of the pending updates and opens the dialog
  // on the newer version alone.
  ui.fire_action(button);
  EXPECT_FALSE(ui.node(button)->visible);
  EXPECT_TRUE(pending->entries.empty());
  EXPECT_EQ(hook_calls, 2);
  const std::vector<NodeId> cards = ui.lookup_all(root, ".modal-card");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(ui.text(ui.children(cards[0]).at(0)), "Install Sodium");
  const NodeId combo = ui.lookup_all(cards[0], "ComboBox").at(0);
  // The list of versions served above is empty, so this single item is the version handed over by
  // the row.
  EXPECT_EQ(ui.node(combo)->kind.get<dori_ui::node::ComboBoxData>()->items.size(), 1u);

  // The button is looked up by its text, as the card holds others too.
  NodeId install;
  for (const NodeId b : ui.lookup_all(cards[0], "Button")) {
    if (ui.text(b) == "Install") install = b;
  }
  ui.fire_action(install);
  EXPECT_TRUE(ui.node(progress)->visible) << "the row's progress bar shows the download";
  // The row's refresh runs when the install is complete, so files and records can be checked after
  // it.
  pump_until(ui, [&] { return refreshes == 1; });
  EXPECT_FALSE(ui.node(progress)->visible);
  // The new file has another name, so it cannot simply overwrite the old one, which is moved to
  // the backups instead.
  EXPECT_EQ(dori::testsupport::read_file(mods() / "sodium-0.6.jar"), "jar bytes of sodium-0.6.jar");
  EXPECT_FALSE(fs::exists(mods() / "sodium-0.5.jar"));
  EXPECT_EQ(dori::testsupport::read_file(home.data_dir() / "instances" / "p1" / "backups" / "mods" / "sodium-0.5.jar"),
            "old sodium");
  const auto recorded = dori_core::instance::read_installed_assets(home.data_dir(), "p1", ContentKind::Mod);
  // The record of the old version is replaced, not joined by a second one for the same project.
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].version_id, "v2");
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
