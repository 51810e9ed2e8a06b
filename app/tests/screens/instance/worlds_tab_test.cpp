// The Worlds tab headless: what a card shows, the name filter, the list read
// on a worker and filtered without reading again, deleting (refused while the
// profile's game runs), imports from zips and folders, and file drops.

#include "dori/launcher/screens/profile/worlds_tab/worlds_tab.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/fit_tiles.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/game/game.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "installed_app.hpp"
#include "pump_tasks.hpp"
#include "ui_fixture.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::instance::worlds_tab {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::LevelDat;
using dori::testsupport::write_level;
using dori_ui::ui::Ui;

// Tests the Worlds tab from its text helpers up to whole imports and deletes on disk. The plain
// text tests build world summaries in memory, while the page tests write level files into a
// temporary profile, build the tab in a headless window and read the cards by selector. Listing,
// importing and deleting run on workers, so a test notes the last job id, acts, and drains until
// the later jobs are done. The delete tests hand a dialog result straight to the handler. Tests
// that need a running game register one under the test's own process id and take it out again.
WorldSummary named(std::string name, std::uint8_t mode = 0, bool hardcore = false) {
  WorldSummary world;
  // The folder takes its copy first, because the next line moves `name` away.
  world.folder = name;
  world.name = std::move(name);
  world.game_mode = mode;
  world.hardcore = hardcore;
  return world;
}

TEST(WorldsText, StripFormatting) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\u00a76Gold \u00a7lRush\u00a7", "Gold Rush"},
      {"Plain world", "Plain world"},
      {"\u00a7", ""},
      {"\u00a7\u00a7a", "a"},
      {"a\u00a7\u00fcb", "ab"},  // the code's character may be any character
      {"\u00fcber \u00a7kx", "\u00fcber x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_formatting(c.in), c.out) << c.in;
}

TEST(WorldsText, ModeTagAndCount) {
  // An unknown mode such as 9 reads as Survival, and the hardcore suffix is added to whichever
  // mode the world has.
  const struct {
    std::uint8_t mode;
    bool hardcore;
    const char* tag;
  } cases[] = {
      {0, false, "Survival"},  {0, true, "Survival (Hardcore)"}, {1, true, "Creative (Hardcore)"},
      {2, false, "Adventure"}, {3, false, "Spectator"},          {9, false, "Survival"},
  };
  for (const auto& c : cases) EXPECT_EQ(mode_tag(named("w", c.mode, c.hardcore)), c.tag) << int(c.mode);
  EXPECT_EQ(count_text(0), "0 worlds");
  EXPECT_EQ(count_text(1), "1 world");
  EXPECT_EQ(count_text(12), "12 worlds");
}

// The zones are POSIX strings, whose sign runs against the usual one: "XYZ-2" lies two hours east
// of UTC, so 14:07 becomes 16:07, and "XYZ+12" lies twelve hours west and gives 02:07. Zero and
// negative times mean never played. The last minute of the year 9999 is still printed, while the
// largest 64-bit value falls back to "Never played".
TEST(WorldsText, PlayedLineInTheLocalZoneWithEnglishMonths) {
  const struct {
    const char* zone;
    std::int64_t millis;
    const char* text;
  } cases[] = {
      {"UTC0", 1'709'647'620'000, "Played 5 Mar 2024, 14:07"},
      {"XYZ-2", 1'709'647'620'000, "Played 5 Mar 2024, 16:07"},
      {"XYZ+12", 1'709'647'620'999, "Played 5 Mar 2024, 02:07"},
      {"UTC0", 1'735'689'599'000, "Played 31 Dec 2024, 23:59"},
      {"UTC0", 1'000, "Played 1 Jan 1970, 00:00"},
      {"UTC0", 0, "Never played"},
      {"UTC0", -5, "Never played"},
      {"UTC0", 253'402'300'740'000, "Played 31 Dec 9999, 23:59"},
      {"UTC0", std::numeric_limits<std::int64_t>::max(), "Never played"},
  };
  for (const auto& c : cases) {
    // The zone has to be in place before played_text() turns the time into local hours.
    testing::ZoneGuard zone(c.zone);
    EXPECT_EQ(played_text(c.millis), c.text) << c.zone << " " << c.millis;
  }
}

TEST(WorldsText, TheFilterLooksAtNamesInFullLowerCase) {
  std::vector<WorldSummary> worlds = {named("My world"), named("\u00dcberworld"), named("Skyblock")};
  // This folder name contains "world", so a filter that also looked at folders would bring
  // Skyblock into the first result below.
  worlds[2].folder = "world-folder";
  const auto names = [&](std::string_view query) {
    std::vector<std::string> out;
    // matching() hands back pointers to summaries, so the names are copied out while `worlds` is
    // alive.
    for (const WorldSummary* w : matching(worlds, query)) out.push_back(w->name);
    return out;
  };
  EXPECT_EQ(names("WORLD"), (std::vector<std::string>{"My world", "\u00dcberworld"}));
  EXPECT_EQ(names("\u00fcBER"), (std::vector<std::string>{"\u00dcberworld"}));
  EXPECT_EQ(names("   "), (std::vector<std::string>{"My world", "\u00dcberworld", "Skyblock"}));
  // Spaces around the query are cut off, the wide U+3000 included. A query of nothing but spaces
  // therefore matches every world.
  EXPECT_EQ(names("  sky \u3000"), (std::vector<std::string>{"Skyblock"}));
  EXPECT_TRUE(names("folder").empty()) << "the folder name plays no part";
}

// The tab of profile "p1" in a window of a headless Ui over a temporary
// data folder.
class WorldsTabPage : public ::testing::Test {
 protected:
  // The window gets a fixed size, because the cards' widths are worked out from the room they
  // have.
  WorldsTabPage() {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    profile_.id = "p1";
    root_ = ui.vbox({}, 0);
    window_ = dori_ui::testing::add_window(ui, root_);
    ui.windows()[window_].width = 1000;
    ui.windows()[window_].height = 700;
  }

  fs::path saves() const { return dori_core::instance::saves_dir(home_.data_dir(), "p1"); }
  // A place in the temporary home beside the data the tab reads, for files that are to be imported
  // or linked to.
  fs::path outside(const std::string& name) const { return home_.path() / name; }

  // Builds the tab and waits for its first read.
  void open() {
    // The id is read before build(), which starts the first read. Taken afterwards, it could leave
    // that read out of the wait.
    const std::uint64_t before = widgets::completions::last_id();
    tab_root = build(ui, profile_);
    ui.set_children(root_, {tab_root});
    drain(before);
  }
  // Runs posted tasks until every worker started after job `job` ended.
  void drain(std::uint64_t job) {
    // A job started by another job's completion has a later id and is waited for too, such as the
    // read that follows an import. The assertion leaves this function alone, so a timeout marks
    // the test as failed but the caller runs on.
    ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return widgets::completions::waiting_after(job) == 0; }));
    ui.layout();
  }
  // A missing node is reported as a failure, and an empty id is returned so that front() is not
  // called on an empty list.
  NodeId find(std::string_view selector) {
    const std::vector<NodeId> found = ui.lookup_all(tab_root, selector);
    EXPECT_FALSE(found.empty()) << selector;
    return found.empty() ? NodeId{} : found.front();
  }
  std::vector<std::string> texts(std::string_view selector) {
    std::vector<std::string> out;
    for (const NodeId n : ui.lookup_all(tab_root, selector)) out.push_back(ui.text(n));
    return out;
  }
  std::string status() { return ui.text(find(".settings-row-hint")); }
  std::vector<std::string> titles() { return texts(".mod-card-title"); }
  void type(std::string_view text) { ui.set_text(find("TextField"), text); }
  // The tab's state, as its handlers share it.
  WorldsTabPtr state() { return ui.data_of<WorldsTab>(tab_root); }
  // Delivers the event straight to the tab's root, so no pointer position or hit test is involved.
  void drop(std::vector<fs::path> paths) {
    dori_ui::event::InputEvent e;
    e.type = dori_ui::event::EventType::FilesDropped;
    e.paths = std::move(paths);
    e.target = tab_root;
    dori_ui::event::deliver_direct(ui, tab_root, e);
  }
  // The consumed flag is how the tab says it would take the files.
  bool drag_over(std::vector<fs::path> paths) {
    dori_ui::event::InputEvent e;
    e.type = dori_ui::event::EventType::FilesDraggedOver;
    e.paths = std::move(paths);
    e.target = tab_root;
    dori_ui::event::deliver_direct(ui, tab_root, e);
    return e.consumed;
  }

  // The order of these members matters: `app_` is built from the path of `home_`, and destruction
  // runs backwards, so the Ui and the app are gone before the temporary folder is.
  dori::testsupport::TempHome home_;
  launcher_test::InstalledApp app_{home_.data_dir()};
  Ui ui;
  NodeId tab_root;

 private:
  dori_core::instance::Instance profile_;
  NodeId root_;
  std::size_t window_ = 0;
};

TEST_F(WorldsTabPage, CardsOfTheWorldsMostRecentFirst) {
  // The time is the one from the text test, 5 March 2024 at 14:07 UTC. "Fresh" has no time at all,
  // so it sorts last.
  write_level(saves() / "gold", {.name = "\u00a76Gold \u00a7lRush\u00a7", .game_type = 0, .last_played = 1'709'647'620'000});
  write_level(saves() / "creative", {.name = "Builds", .game_type = 1, .hardcore = true, .last_played = 1'700'000'000'000});
  write_level(saves() / "fresh", {.name = "Fresh"});
  // A folder without a level file gets no card and is left out of the count.
  fs::create_directories(saves() / "not a world");
  // Set before open(), which builds the cards and their date lines.
  testing::ZoneGuard zone("UTC0");
  open();
  EXPECT_EQ(ui.text(find(".pack-count")), "3 worlds");
  EXPECT_EQ(titles(), (std::vector<std::string>{"Gold Rush", "Builds", "Fresh"}));
  EXPECT_EQ(texts(".mod-tag"), (std::vector<std::string>{"Survival", "Creative (Hardcore)", "Survival"}));
  EXPECT_EQ(texts(".mod-stat"),
            (std::vector<std::string>{"Played 5 Mar 2024, 14:07", "Played 14 Nov 2023, 22:13", "Never played"}));
  EXPECT_FALSE(ui.node(find(".settings-row-hint"))->visible) << "no message yet";
}

TEST_F(WorldsTabPage, WithoutWorldsAndWithoutMatches) {
  open();
  EXPECT_EQ(ui.text(find(".pack-count")), "0 worlds");
  EXPECT_EQ(texts(".empty-state"),
            (std::vector<std::string>{"No worlds yet. Import one (or drop it here), or play this profile in singleplayer."}));
  EXPECT_FALSE(fs::exists(saves())) << "listing makes no folder";
}

TEST_F(WorldsTabPage, TypingFiltersTheWorldsReadOnceWithoutReadingAgain) {
  // The times 3, 2 and 1 pin the order of the cards.
  write_level(saves() / "a", {.name = "My world", .last_played = 3});
  write_level(saves() / "b", {.name = "\u00dcberworld", .last_played = 2});
  write_level(saves() / "c", {.name = "Skyblock", .last_played = 1});
  open();
  // The files change under the tab: typing shows what was read, and starts
  // no worker.
  fs::remove_all(saves());
  // Taken after the first read has ended, so any job started by typing would show as a higher id
  // at the end.
  const std::uint64_t before = widgets::completions::last_id();
  type("WORLD");
  EXPECT_EQ(titles(), (std::vector<std::string>{"My world", "\u00dcberworld"}));
  type("nothing");
  EXPECT_EQ(texts(".empty-state"), (std::vector<std::string>{"Nothing with that name."}));
  EXPECT_EQ(ui.text(find(".pack-count")), "3 worlds") << "the count is the total";
  type("  ");
  EXPECT_EQ(titles().size(), 3u);
  EXPECT_EQ(widgets::completions::last_id(), before) << "no read per keystroke";
}

TEST_F(WorldsTabPage, CardsShareTheRowEvenly) {
  // The numbers fit gaps of 10 between tiles and a width rounded down: (710 - 10) / 2 is 350, and
  // (1060 - 20) / 3 is 346.67, which gives 346. A narrow row still gets one tile, as wide as the
  // row.
  for (const auto& [width, columns, tile] : {std::tuple{300.0, 1, 300.0}, {710.0, 2, 350.0}, {1060.0, 3, 346.0}}) {
    EXPECT_EQ(tile_columns(width, kCardWidth).columns, columns) << width;
    EXPECT_EQ(tile_columns(width, kCardWidth).width, tile) << width;
  }
  for (int i = 0; i < 4; ++i) write_level(saves() / std::to_string(i), {});
  open();
  for (const double window : {400.0, 800.0, 1200.0}) {
    ui.windows()[0].width = window;
    ui.layout();
    ui.layout();  // the widths the first pass wrote
    // The expected tile width comes from the list's own width, since the window is not the measure
    // the cards are fitted to.
    const double list = ui.node(state()->list_box)->width;
    ASSERT_GT(list, 0);
    for (const NodeId card : ui.lookup_all(tab_root, ".mod-card")) {
      EXPECT_EQ(ui.node(card)->pref_width, tile_columns(list, kCardWidth).width) << window;
      EXPECT_EQ(ui.node(card)->width, tile_columns(list, kCardWidth).width) << window;
    }
  }
}

TEST_F(WorldsTabPage, ImportsReportInTheStatusLineAndShowTheirCard) {
  const std::string level = dori::testsupport::gzip_bytes(dori::testsupport::level_dat_nbt({.name = "Zipped"}));
  dori::testsupport::write_zip(outside("My World.ZIP"), {{"level.dat", level}});
  // This archive has a valid level file, so it is the entry that climbs out of the target folder
  // that makes the import fail.
  dori::testsupport::write_zip(outside("bad.zip"), {{"level.dat", level}, {"../x", "x"}});
  open();
  std::uint64_t before = widgets::completions::last_id();
  drop({outside("My World.ZIP")});
  // The message is there before any worker result has been taken in.
  EXPECT_EQ(status(), "Importing My World.ZIP...");
  EXPECT_TRUE(ui.node(find(".settings-row-hint"))->visible);
  drain(before);
  // The message uses the archive's file name without its ending, which is accepted in capitals
  // too. The card shows the name stored in the level file, "Zipped".
  EXPECT_EQ(status(), "Imported \"My World\"");
  EXPECT_EQ(titles(), (std::vector<std::string>{"Zipped"}));

  before = widgets::completions::last_id();
  drop({outside("bad.zip")});
  drain(before);
  EXPECT_EQ(status(), "Import failed: Unsafe path in zip: ../x");
  // A failed import must not leave its working folder behind among the worlds.
  for (const auto& entry : fs::directory_iterator(saves())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".import-")) << entry.path();
  }
}

TEST_F(WorldsTabPage, ADropOfThreeFoldersStartsThreeImports) {
  for (const char* name : {"One", "Two", "Three"}) write_level(outside("drop") / name, {.name = name});
  dori::testsupport::write_file(outside("notes.txt"), "x");
  open();
  EXPECT_FALSE(drag_over({})) << "a drag without files is not taken";
  EXPECT_TRUE(drag_over({outside("drop") / "One"}));
  const std::uint64_t before = widgets::completions::last_id();
  drop({outside("drop") / "One", outside("drop") / "Two", outside("drop") / "Three", outside("notes.txt")});
  drain(before);
  // The text file counts as well: its import fails, but it is still a job with a read after it,
  // which makes eight ids for four paths.
  EXPECT_EQ(widgets::completions::last_id() - before, 4u + 4u) << "four imports, each read again after";
  std::vector<std::string> shown = titles();
  // None of the three has a last played time and the imports end in no fixed order, so the titles
  // are sorted before they are compared.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"One", "Three", "Two"}));
  // Whichever import ends last writes the status line, so either outcome is accepted here.
  EXPECT_TRUE(status().starts_with("Imported \"") || status() == "Import failed: Pick a world folder or a .zip file")
      << status();
}

TEST(WorldsImportWorker, ResultTexts) {
  dori::testsupport::TempDir dir;
  write_level(dir / "World", {});
  EXPECT_EQ(import_worker("p1", dir / "saves", dir / "World"), "Imported \"World\"");
  // The name is taken by the first import, so the second copy gets a number instead of overwriting
  // it.
  EXPECT_EQ(import_worker("p1", dir / "saves", dir / "World"), "Imported \"World (2)\"");
  EXPECT_EQ(import_worker("p1", dir / "saves", dir / "missing.txt"), "Import failed: Pick a world folder or a .zip file");
  fs::create_directories(dir / "Empty");
  EXPECT_EQ(import_worker("p1", dir / "saves", dir / "Empty"),
            "Import failed: That folder isn't a Minecraft world (no level.dat found)");

  // A linked saves folder, and the profile's game running: nothing comes in.
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "linked");
  // The saves folder itself is the link here, and the target must stay empty after the refusal.
  fs::create_directory_symlink(dir / "elsewhere", dir / "linked" / "saves");
  EXPECT_EQ(import_worker("p1", dir / "linked" / "saves", dir / "World"),
            "Import failed: saves is a symbolic link, which is not followed here");
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  // The test's own process id stands in for the game, because that process is sure to be alive.
  auto game = std::make_shared<dori_system::game::RunningGame>(
      dir.path(), std::make_shared<dori_system::game::GameProcess>(::getpid()));
  game->id = "import-entry";
  game->profile.id = "p1";
  dori_system::game::add_running_game(game);
  // Both results are gathered while the game is registered, and the entry is removed before they
  // are checked. A leftover entry would make later imports and deletes for "p1" fail.
  const std::string running = import_worker("p1", dir / "saves", dir / "World");
  const std::string other = import_worker("p2", dir / "saves", dir / "World");
  dori_system::game::remove_running_game("import-entry");
  EXPECT_EQ(running, "Import failed: the game of this profile is running");
  // The number is 3 because the refused attempts in between created nothing.
  EXPECT_EQ(other, "Imported \"World (3)\"") << "another profile's game is no matter";
}

// Deleting, by the dialog's answer.
class WorldsDelete : public WorldsTabPage {
 protected:
  // Feeds the dialog's result to the handler directly. When the answer starts no worker, nothing
  // is waiting and the drain ends at once.
  void answer(const WorldsTabPtr& t, const WorldSummary& world, dori_ui::dialog::DialogResult result) {
    const std::uint64_t before = widgets::completions::last_id();
    delete_world(ui, t, world, result);
    drain(before);
  }
};

TEST_F(WorldsDelete, OnlyOkDeletesAndNeverWhileTheGameRuns) {
  write_level(saves() / "w", {.name = "\u00a7aGreen"});
  // A file one level down shows whether the delete reaches into subfolders, and whether a refused
  // one left the contents whole.
  dori::testsupport::write_file(saves() / "w" / "region" / "r.0.0.mca", "r");
  open();
  const WorldsTabPtr t = state();
  const WorldSummary world = dori_core::world::importer::world_summary(saves() / "w").value();
  // An empty result stands for a dialog closed without a button.
  answer(t, world, std::nullopt);
  answer(t, world, dori_ui::dialog::DialogButton{"Cancel", 'C'});
  EXPECT_TRUE(fs::exists(saves() / "w")) << "closing or Cancel changes nothing";
  EXPECT_EQ(status(), "");

  // The profile's game is running.
  auto game = std::make_shared<dori_system::game::RunningGame>(
      home_.path(), std::make_shared<dori_system::game::GameProcess>(::getpid()));
  game->id = "entry";
  game->profile.id = "p1";
  dori_system::game::add_running_game(game);
  // The same OK is given twice, first with the game registered and then without it, so the running
  // game is the one difference between refusal and success.
  answer(t, world, dori_ui::dialog::DialogButton{"OK", 'O'});
  dori_system::game::remove_running_game("entry");
  EXPECT_TRUE(fs::exists(saves() / "w" / "region" / "r.0.0.mca"));
  EXPECT_EQ(status(), "Couldn't delete it (is the game still running?): the game of this profile is running");

  answer(t, world, dori_ui::dialog::DialogButton{"OK", 'O'});
  EXPECT_FALSE(fs::exists(saves() / "w"));
  // Unlike the card titles, the status line does not strip the formatting codes.
  EXPECT_EQ(status(), "Deleted \"\u00a7aGreen\"") << "the name as stored";
  EXPECT_EQ(ui.text(find(".pack-count")), "0 worlds") << "read again after the delete";
}

// The game swapped its saves folder, or a world in it, for a link to a
// folder of the player's: nothing there is removed.
TEST_F(WorldsDelete, ALinkIsRemovedItselfNeverWhatItNames) {
  write_level(saves() / "w", {});
  write_level(saves() / "v", {});
  open();
  const WorldsTabPtr t = state();
  // Both summaries are read while the folders are real, so each delete below acts on what the tab
  // knew before the swap.
  const WorldSummary world = dori_core::world::importer::world_summary(saves() / "w").value();
  const WorldSummary linked_world = dori_core::world::importer::world_summary(saves() / "v").value();
  const fs::path elsewhere = outside("elsewhere");
  // The whole saves folder moves away and a link takes its place, so the path to "w" now leads
  // into the player's folder.
  fs::rename(saves(), elsewhere);
  fs::create_directory_symlink(elsewhere, saves());
  answer(t, world, dori_ui::dialog::DialogButton{"OK", 'O'});
  EXPECT_TRUE(fs::exists(elsewhere / "w" / "level.dat"));
  EXPECT_TRUE(status().starts_with("Couldn't delete it")) << status();

  // Removes the link alone, so that saves can be a real folder again with just the world inside it
  // being a link.
  fs::remove(saves());
  fs::create_directories(saves());
  fs::create_directory_symlink(elsewhere / "v", saves() / "v");
  answer(t, linked_world, dori_ui::dialog::DialogButton{"OK", 'O'});
  // symlink_status() looks at the link itself. A plain exists() follows it, and would also report
  // false for a link left behind with its target gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(saves() / "v"))) << "the link itself goes";
  EXPECT_TRUE(fs::exists(elsewhere / "v" / "level.dat"));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::worlds_tab
