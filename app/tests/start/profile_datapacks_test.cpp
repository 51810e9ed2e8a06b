// The Datapacks tab in the built shell over a real data folder and a
// loopback catalogue: the world picker and its counts, a world's archives
// and records, drops and removals, the catalogue rows, installs into the
// world with their records and failures, the debounced search with stale
// replies dropped, the catalogue page for a world, the tab's tree and its
// picture.
#include "dori/launcher/screens/profile/datapacks_tab/tab.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modpack/world_datapacks.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/catalogue.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_picker.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_view.hpp"
#include "dori/launcher/screens/profile/folder_watch.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/file_drag.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "paint/paint_fixture.hpp"
#include "start/catalogue_replies.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::LevelDat;
using dori::testsupport::read_file;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::modpack::DatapackAsset;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;
using testing::hit_json;
using testing::hits_json;
using testing::names_in;
using testing::params_of;

using Texts = std::vector<std::string>;

// A day in milliseconds, the unit of the last-played stamps. The worlds below use small multiples
// of it, so only their order matters: 5 * kDay is played later than 3 * kDay, and 0 stands for
// never played.
constexpr std::int64_t kDay = 24LL * 3600 * 1000;

// Builds a datapack record with just the fields these tests compare; the others keep their
// defaults. The optional arguments let a test leave a record without a project, title or version
// number, which the rows show differently.
DatapackAsset record(const std::string& file, const std::optional<std::string>& project,
                     const std::optional<std::string>& title, const std::optional<std::string>& version_number,
                     const std::optional<std::string>& version_id = std::nullopt) {
  DatapackAsset a;
  a.filename = file;
  a.project_id = project;
  a.title = title;
  a.version_number = version_number;
  a.version_id = version_id;
  return a;
}

// Holds a built shell, a fixture server and one profile named survival. A test lays out its worlds
// and server routes first, then calls open(), which sets body_; tab(), host() and the row helpers
// read body_ and mean nothing before that. Node ids go stale when a view is rebuilt, so the
// helpers look nodes up afresh on each call.
class DatapacksTabTest : public ::testing::Test {
 protected:
  // The tab, folder counters and folder stamps live outside the fixture, so entries left by an
  // earlier test in the same process would leak into this one. The empty search answer is the
  // default reply; a test that wants hits calls answer() again before open().
  DatapacksTabTest() {
    last_tab().clear();
    folder_counters().clear();
    packs::folder_stamps().clear();
    w_.add_profile(profile_);
    answer({});
  }
  // The body runs before the members are destroyed, so the shared state is emptied while the shell
  // in w_ still exists.
  ~DatapacksTabTest() override {
    last_tab().clear();
    folder_counters().clear();
    packs::folder_stamps().clear();
  }

  Ui& ui() { return w_.ui(); }
  dori::testsupport::FixtureServer& server() { return w_.world.server; }
  fs::path saves() { return dori_core::instance::saves_dir(w_.data_dir(), "survival"); }
  // Only composes the path. It creates nothing, which lets a test start with a world that has no
  // datapacks folder.
  fs::path datapacks(const std::string& world) { return saves() / world / "datapacks"; }
  // Writes a world's level data under saves/. The folder name and the shown name are separate: the
  // folder "gold" below appears as "Gold Rush", so paths take the first and card lookups the
  // second.
  void world(const std::string& folder, const std::string& name, std::int32_t mode, std::int64_t played,
             bool hardcore = false) {
    dori::testsupport::write_level(saves() / folder,
                                   {.name = name, .game_type = mode, .hardcore = hardcore, .last_played = played});
  }
  void answer(const std::vector<std::string>& hits) {
    server().route("GET", "/v2/search", Reply::json(hits_json(hits)));
  }
  // Filters the server's log down to catalogue searches, in the order logged. The log grows
  // through the whole test, so one that counts new searches has to clear it first.
  std::vector<RecordedRequest> searches() {
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : server().requests()) {
      if (r.path == "/v2/search") out.push_back(r);
    }
    return out;
  }

  // The tab shown as the page, its first searches answered.
  NodeId open() {
    body_ = build(ui(), profile_);
    w_.app->set_content(ui(), body_);
    settle();
    return body_;
  }
  // Lays out, waits for the background work to finish, then lays out again because completions may
  // have rebuilt nodes. The ASSERT needs a function returning void, which is why open() leaves the
  // waiting to this one; a failed ASSERT ends settle() alone, not its caller.
  void settle() {
    ui().layout();
    ASSERT_TRUE(w_.world.settle());
    ui().layout();
  }
  TabPtr tab() { return ui().data_of<DatapacksTab>(body_); }
  NodeId host() { return tab()->host; }
  // The catalogue panel sits beside the host, not in it, so result rows are looked up here and
  // world rows under host(). at(0) throws if the panel is missing, which fails the test at that
  // point.
  NodeId panel_column() { return ui().lookup_all(body_, ".add-panel").at(0); }
  Texts texts(NodeId node) { return w_.texts_under(node); }
  // Joins the first two texts of each world card, name then summary, into one comparable line such
  // as "Survival | Survival  ·  3 datapacks". The cards keep their order on screen, so comparing
  // the list checks the sorting as well.
  Texts cards() {
    Texts out;
    for (const NodeId card : ui().lookup_all(host(), ".mod-card")) {
      const Texts t = texts(card);
      out.push_back(t.at(0) + " | " + t.at(1));
    }
    return out;
  }
  std::string target_line() { return tab()->add_panel ? ui().text(tab()->add_panel->target) : ""; }
  // Sends a primary click through the input dispatcher, as a real pointer would, instead of firing
  // the node's action directly. Cards and result rows are opened this way; buttons go through
  // fire_action().
  void click(NodeId target) {
    InputEvent e;
    e.type = EventType::Clicked;
    e.button = dori_ui::event::MouseButton::Primary;
    e.target = target;
    dori_ui::textinput::handle_input(ui(), target, std::move(e));
  }
  // Clicks the node carrying the title and settles, since the view is filled by later work. A
  // missing title fails here with its name in the message.
  void open_card(const std::string& title) {
    const auto hit = w_.find_text(host(), title);
    ASSERT_TRUE(hit) << title;
    click(*hit);
    settle();
  }
  // Each datapack row's title and subtitle.
  std::vector<std::pair<std::string, std::string>> datapack_rows() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const NodeId row : ui().lookup_all(host(), ".mod-row")) {
      const Texts t = texts(row);
      out.emplace_back(t.at(0), t.at(1));
    }
    return out;
  }
  std::vector<NodeId> result_rows() { return ui().lookup_all(panel_column(), ".friend-row"); }
  // Each result row's texts.
  std::vector<Texts> results() {
    std::vector<Texts> out;
    for (const NodeId row : result_rows()) out.push_back(texts(row));
    return out;
  }
  // Takes the first small button under a result row, the one that reads "Add" or "Added".
  NodeId button_of(NodeId row) { return ui().lookup_all(row, ".button-sm").at(0); }
  // Replaces the whole search text, it does not append, then lets ms / 16 pulses of 16 ms pass.
  // The division rounds down: 100 gives 6 pulses (96 ms), 208 gives 13 (208 ms) and 240 gives 15
  // (240 ms).
  void type(const std::string& text, int ms) {
    ui().set_input_text(tab()->add_panel->search, text);
    w_.world.pulses(ms / 16);
  }
  // Collects the texts of every open popup into one list, so a match says that some popup shows
  // the text, not which one.
  Texts popup_texts() {
    Texts out;
    for (const auto& popup : ui().popups()) {
      const Texts t = texts(popup.content);
      out.insert(out.end(), t.begin(), t.end());
    }
    return out;
  }
  bool has_popup_text(const std::string& text) {
    const Texts t = popup_texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // Closes from the newest down until none is left. Tests call it between steps because they wait
  // for an alert by polling for a non-empty popup list, and an old alert would end that wait at
  // once.
  void close_popups() {
    while (!ui().popups().empty()) ui().close_popup(ui().popups().back().handle);
  }

  // Declared first, so the shell is built before the other members and destroyed after them.
  testing::BuiltShell w_;
  dori_core::instance::Instance profile_ = testing::survival_profile();
  NodeId body_;
};

TEST_F(DatapacksTabTest, ThePickerListsWorldsByLastPlayWithModesAndArchiveCounts) {
  world("survival", "Survival", 0, 3 * kDay);
  write_file(datapacks("survival") / "a.zip", "a");
  write_file(datapacks("survival") / "b.zip", "b");
  write_file(datapacks("survival") / "c.ZIP", "c");  // any case counts
  write_file(datapacks("survival") / "notes.txt", "n");
  world("gold", "\u00a76Gold \u00a7lRush\u00a7", 1, 5 * kDay, true);
  fs::create_directories(datapacks("gold") / "folder.zip");  // a folder counts too
  world("new", "Adventure Map", 2, 0);  // never played, no datapacks folder
  world("odd", "Odd Mode", 7, kDay);    // an unknown mode reads Survival
  // A folder without level data is not a world, so four cards are expected from five folders.
  fs::create_directories(saves() / "not-a-world");
  open();
  EXPECT_EQ(ui().text(ui().lookup_all(host(), ".panel-title").at(0)), "Pick a world");
  // Latest played first: 5, 3, 1 and 0 days. Survival counts a.zip, b.zip and c.ZIP but not
  // notes.txt, which makes 3; gold's single entry is the folder named folder.zip.
  EXPECT_EQ(cards(), (Texts{"Gold Rush | Creative (Hardcore)  \u00b7  1 datapack", "Survival | Survival  \u00b7  3 datapacks",
                            "Odd Mode | Survival  \u00b7  0 datapacks", "Adventure Map | Adventure  \u00b7  0 datapacks"}));
  EXPECT_EQ(target_line(), "Datapacks are installed per world.");
  EXPECT_TRUE(ui().has_property(body_, "dori.ownGlass"));

  // Back from a world counts afresh.
  open_card("Survival");
  // c.zip lands beside the existing c.ZIP as a file of its own, so the count goes from 3 to 4.
  // This relies on a case-sensitive file system, as do the mixed-case names in the later tests.
  write_file(datapacks("survival") / "c.zip", "c");
  ui().fire_action(ui().lookup_all(host(), ".back-icon-button").at(0));
  settle();
  EXPECT_EQ(cards().at(1), "Survival | Survival  \u00b7  4 datapacks");
  EXPECT_EQ(target_line(), "Datapacks are installed per world.");
}

// The worlds are the game's files: the picker reads none of them on the UI
// thread, its cards come through a worker's completion.
TEST_F(DatapacksTabTest, ThePickerReadsTheWorldsOnAWorker) {
  world("survival", "Survival", 0, kDay);
  open();
  ASSERT_EQ(cards().size(), 1u);
  // Marks the newest completion so far, so the check below counts only work started by the direct
  // world_picker() call and not what open() had already queued.
  const std::uint64_t before = widgets::completions::last_id();
  // Called directly, with no pulse afterwards: the old cards must be gone and the new ones not yet
  // there when it returns. Reading the worlds inside the call would show cards at once and fail
  // the next check.
  world_picker(ui(), tab());
  EXPECT_TRUE(cards().empty()) << "nothing listed inside the call";
  EXPECT_GE(widgets::completions::waiting_after(before), 1u) << "the listing is a worker's";
  settle();
  EXPECT_EQ(cards(), (Texts{"Survival | Survival  \u00b7  0 datapacks"}));
}

TEST_F(DatapacksTabTest, WithoutWorldsThePickerSaysHowToGetOne) {
  open();
  EXPECT_EQ(texts(host()), (Texts{"Pick a world",
                                  "No worlds yet. Play this profile in singleplayer once, then add datapacks here."}));
  EXPECT_TRUE(ui().lookup_all(host(), ".mod-card").empty());
}

TEST_F(DatapacksTabTest, AWorldListsItsArchivesByNameWithTheirRecords) {
  world("survival", "Survival", 0, kDay);
  const fs::path folder = datapacks("survival");
  // The rows come back in file name order, not title order: "Terralith" stands second because its
  // file is a.zip. readme.txt is no archive and gets no row.
  for (const char* name : {"b.zip", "A.zip", "a.zip", "x.ZIP", "readme.txt", "plain.zip"}) write_file(folder / name, name);
  // A folder with an archive's name gets no row here, although the picker's count does include
  // such folders. The expected x.ZIP row is the file.
  fs::create_directories(folder / "x.zip");
  // Covers the ways records and files can disagree. a.zip has two records and the later wins,
  // gone.zip has a record but no file and gets no row, and A.zip stays "Not from Modrinth" because
  // a record matches its file name by exact case.
  ASSERT_TRUE(dori_core::modpack::write_world_datapacks(
      folder, {record("a.zip", "P-old", "Old title", "0.9"), record("a.zip", "P-a", "Terralith", "2.5"),
               record("b.zip", std::nullopt, "Bee pack", std::nullopt), record("gone.zip", "P-g", "Gone", "1")}));
  open();
  open_card("Survival");
  EXPECT_EQ(target_line(), "Installs into Survival");
  EXPECT_EQ(texts(ui().children(ui().children(host()).at(0)).at(0)), (Texts{"Survival", "Add file", "Folder"}));
  EXPECT_EQ(datapack_rows(), (std::vector<std::pair<std::string, std::string>>{
                                 {"A.zip", "Not from Modrinth"},
                                 {"Terralith", "v2.5"},   // the later of two records
                                 {"Bee pack", "v"},       // no version number
                                 {"plain.zip", "Not from Modrinth"},
                                 {"x.ZIP", "Not from Modrinth"}}));
  // Only a row whose record names a project opens a page.
  const std::vector<NodeId> rows = ui().lookup_all(host(), ".mod-row");
  // Index 1 is Terralith, whose record names P-a. Bee pack at index 2 has a record and a title but
  // no project, so it gets no hand cursor, like the rows without a record.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(ui().node(rows[i])->style.get().cursor == dori_ui::css::Cursor::Hand, i == 1) << i;
  }
}

TEST_F(DatapacksTabTest, ALinkInTheDatapacksFolderIsNoRow) {
  world("survival", "Survival", 0, kDay);
  dori::testsupport::TempDir outside;
  write_file(outside / "stolen.zip", "x");
  const fs::path folder = datapacks("survival");
  write_file(folder / "own.zip", "own");
  // The link has an archive's name and points at a real file, so nothing but its being a link
  // keeps it out of the rows.
  fs::create_symlink(outside / "stolen.zip", folder / "linked.zip");
  open();
  open_card("Survival");
  EXPECT_EQ(datapack_rows(), (std::vector<std::pair<std::string, std::string>>{{"own.zip", "Not from Modrinth"}}));
}

TEST_F(DatapacksTabTest, ALinkedDatapacksFolderIsRefusedWithItsTargetUntouched) {
  world("survival", "Survival", 0, kDay);
  dori::testsupport::TempDir outside;
  write_file(outside / "stolen.zip", "x");
  const fs::path folder = datapacks("survival");
  // Clears the way for the link: a symlink can't be created where an entry already exists, while
  // the world's own folder must exist to hold it.
  fs::remove_all(folder);
  fs::create_directories(folder.parent_path());
  fs::create_directory_symlink(outside.path(), folder);
  open();
  open_card("Survival");
  EXPECT_TRUE(datapack_rows().empty());
  EXPECT_TRUE(w_.find_text(host(), "Couldn't read folder: datapacks is a symbolic link, which is not followed here"));
  // The outside folder still holds its one file. Neither a removal nor a records file written
  // through the link has changed it.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), {}), 1);
}

TEST_F(DatapacksTabTest, AWorldWithoutItsFolderGetsOneAndSaysItIsEmpty) {
  world("survival", "Survival", 0, kDay);
  open();
  open_card("Survival");
  // The setup wrote only the world's level data, so the folder was made by the tab itself. Listing
  // and adding can then rely on its being there.
  EXPECT_TRUE(fs::is_directory(datapacks("survival")));
  EXPECT_TRUE(w_.find_text(host(), "No datapacks in this world yet - add one from the right."));
}

TEST_F(DatapacksTabTest, RemoveTakesTheFileAndItsRecordsWithoutAsking) {
  world("survival", "Survival", 0, kDay);
  const fs::path folder = datapacks("survival");
  write_file(folder / "a.zip", "a");
  write_file(folder / "b.zip", "b");
  ASSERT_TRUE(dori_core::modpack::write_world_datapacks(
      folder, {record("a.zip", "P-a", "Alpha", "1"), record("b.zip", "P-b", "Beta", "1")}));
  open();
  open_card("Survival");
  // Finds a row by its title and fires its Remove. The action rebuilds the view at once, so the
  // ids from this lookup are stale afterwards and the loop has to stop there. A title that matches
  // no row does nothing, so the checks after the call must prove the removal.
  const auto remove_row = [&](const std::string& title) {
    for (const NodeId row : ui().lookup_all(host(), ".mod-row")) {
      if (texts(row).at(0) != title) continue;
      ui().fire_action(*w_.find_text(row, "Remove"));  // rebuilds the view at once
      break;
    }
    settle();
  };
  remove_row("Alpha");
  EXPECT_TRUE(ui().popups().empty());
  // The records file stays because Beta is still listed in it; only a.zip and its record have
  // gone.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{".dori-datapacks.json", "b.zip"}));
  EXPECT_EQ(datapack_rows(), (std::vector<std::pair<std::string, std::string>>{{"Beta", "v1"}}));

  // A file deleted by hand meanwhile still loses its record.
  fs::remove(folder / "b.zip");
  remove_row("Beta");
  EXPECT_TRUE(dori_core::modpack::read_world_datapacks(folder).empty());
  EXPECT_TRUE(w_.find_text(host(), "No datapacks in this world yet - add one from the right."));
}

TEST_F(DatapacksTabTest, DroppedArchivesAreCopiedAndNeverReplaceOneThere) {
  world("survival", "Survival", 0, kDay);
  const fs::path folder = datapacks("survival");
  write_file(folder / "a.zip", "old a");
  dori::testsupport::TempDir desktop;
  write_file(desktop.path() / "a.zip", "new a");
  write_file(desktop.path() / "B.ZIP", "b");
  write_file(desktop.path() / "notes.txt", "n");
  open();
  // Before a world was opened a drop adds nothing.
  dori_ui::event::drop_files(ui(), w_.handles.window, {desktop.path() / "B.ZIP"});
  settle();
  // Only the archive put there by the setup is present: B.ZIP had no world to go to, although one
  // exists on disk.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"a.zip"}));

  open_card("Survival");
  dori_ui::event::drop_files(ui(), w_.handles.window,
                             {desktop.path() / "a.zip", desktop.path() / "B.ZIP", desktop.path() / "notes.txt"});
  // The copying finishes later, so the alert is awaited. Settling after it lets the remaining
  // files of the same drop finish before the folder is compared.
  ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); }));
  settle();
  // One refused file does not stop the drop: a.zip is turned down, B.ZIP is still copied, and
  // notes.txt is passed over without an alert, which is why exactly one popup is expected.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"a.zip", "B.ZIP"}));
  EXPECT_EQ(read_file(folder / "a.zip"), "old a") << "the archive there stays";
  EXPECT_EQ(read_file(folder / "B.ZIP"), "b");
  EXPECT_EQ(ui().popups().size(), 1u);
  EXPECT_FALSE(has_popup_text("Failed to add a.zip")) << "a drop's alert has no header line";
  EXPECT_TRUE(has_popup_text("This world already has a datapack named a.zip. Remove it first to add this one."));
  close_popups();

  // Back on the picker, a drop still goes to the world opened last.
  ui().fire_action(ui().lookup_all(host(), ".back-icon-button").at(0));
  settle();
  write_file(desktop.path() / "c.zip", "c");
  dori_ui::event::drop_files(ui(), w_.handles.window, {desktop.path() / "c.zip"});
  settle();
  EXPECT_TRUE(fs::exists(folder / "c.zip"));
  // The three are a.zip, B.ZIP and c.zip. The drop was made from the picker, so rows being there
  // at all shows that the host switched back to the world.
  EXPECT_EQ(datapack_rows().size(), 3u) << "the world's view is shown again, B.ZIP listed too";

  // Only other files: nothing copied, no rebuild.
  const NodeId shown = ui().children(host()).at(0);
  dori_ui::event::drop_files(ui(), w_.handles.window, {desktop.path() / "notes.txt"});
  settle();
  // A rebuild would put a new node in the host, so the same id means the view was left alone.
  EXPECT_EQ(ui().children(host()).at(0), shown);
  EXPECT_FALSE(fs::exists(folder / "notes.txt"));
}

TEST_F(DatapacksTabTest, AddFileOpensNoDialogHeadless) {
  world("survival", "Survival", 0, kDay);
  open();
  open_card("Survival");
  const NodeId shown = ui().children(host()).at(0);
  ui().fire_action(*w_.find_text(host(), "Add file"));
  settle();
  EXPECT_TRUE(ui().popups().empty());
  EXPECT_EQ(ui().children(host()).at(0), shown) << "nothing picked: no rebuild";
  // The folder exists, since opening the world creates it, but it holds neither an archive nor a
  // records file.
  EXPECT_EQ(names_in(datapacks("survival")), std::set<std::string>{});
}

// ---- The catalogue side ---------------------------------------------------

TEST_F(DatapacksTabTest, SearchesAskForDatapacksOfTheGameVersionAndRowsShowTheHits) {
  // The three hits cover the subtitle's cases. 1500 downloads read "1.5K", 2,000,000 read "2.0M"
  // and 999 stays as it is; an author made of blanks counts as none, so the "by" part and its dot
  // are dropped.
  answer({hit_json("P1", "terralith", "Terralith", "Stardust", 1500, "datapack"),
          hit_json("P2", "blank", "Blank Author", "   ", 999, "datapack"),
          hit_json("P3", "big", "Big", "Someone", 2'000'000, "datapack")});
  open();
  const auto requests = searches();
  ASSERT_EQ(requests.size(), 2u) << "the build and the picker each reload";
  const auto params = params_of(requests.back().query);
  // With no search text the hits are ranked by downloads. A typed query is ranked by relevance
  // instead, which the debounce test below checks.
  EXPECT_EQ(params.at("query"), "");
  EXPECT_EQ(params.at("index"), "downloads");
  EXPECT_EQ(params.at("facets"), R"([["project_type:datapack"],["versions:1.21.4"]])");
  EXPECT_EQ(params.at("offset"), "0");
  EXPECT_EQ(params.at("limit"), "20");
  EXPECT_EQ(results(), (std::vector<Texts>{{"Terralith", "by Stardust  \u00b7  1.5K", "Add"},
                                           {"Blank Author", "999", "Add"},
                                           {"Big", "by Someone  \u00b7  2.0M", "Add"}}));
  for (const NodeId row : result_rows()) EXPECT_TRUE(ui().node(button_of(row))->disabled) << "no world is open";
  const auto* tip = ui().node(result_rows().at(0))->tooltip.get();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(*tip->text, "Terralith does things");
}

TEST_F(DatapacksTabTest, AProfileWithoutAGameVersionSearchesAnEmptyVersion) {
  // Has to come before open(), which hands profile_ to build(). The version facet is then still
  // sent, with nothing after its colon, and not left out.
  profile_.mc_version.reset();
  open();
  EXPECT_EQ(params_of(searches().back().query).at("facets"), R"([["project_type:datapack"],["versions:"]])");
}

TEST_F(DatapacksTabTest, OneSearch220MsAfterTheLastKeyAndStaleRepliesDropped) {
  // The reply is made from the query, so a row's title tells which search filled it. The delay on
  // "slow" makes its reply arrive after the one to "fast", which was asked later.
  server().route("GET", "/v2/search", [](const RecordedRequest& r) {
    const std::string query = params_of(r.query).at("query");
    Reply reply = Reply::json(hits_json({hit_json("P-" + query, query, "Hit " + query, "a", 1, "datapack")}));
    if (query == "slow") reply.delay = std::chrono::milliseconds(700);
    return reply;
  });
  open();
  // Drops the searches made by open(), so the counts below start at zero.
  server().clear_log();
  type("t", 100);
  type("te", 100);
  // Each change restarts the wait. 96 + 96 + 208 = 400 ms have passed since the first key, well
  // over 220, but only 208 since the last one, so nothing may have been sent yet. The blanks
  // around the text are trimmed before it is sent.
  type("  ter ", 208);
  EXPECT_TRUE(searches().empty()) << "still inside the wait after the last key";
  // Two more pulses bring the time since the last key to 240 ms, past the 220 ms wait.
  w_.world.pulses(2);
  settle();
  ASSERT_EQ(searches().size(), 1u);
  EXPECT_EQ(params_of(searches()[0].query).at("query"), "ter");
  EXPECT_EQ(params_of(searches()[0].query).at("index"), "relevance");

  type("slow", 240);
  // "slow" must have reached the server before "fast" is typed. Otherwise the new text could
  // replace it during the wait, and there would be no late reply to drop.
  ASSERT_TRUE(w_.world.pulse_until([&] { return searches().size() == 2; }));
  type("fast", 240);
  // Works because a new search clears the old rows first. If "Hit ter" were still listed, the wait
  // would end at once and the next check would find the wrong row.
  ASSERT_TRUE(w_.world.pulse_until([&] { return !result_rows().empty(); }));
  EXPECT_EQ(results(), (std::vector<Texts>{{"Hit fast", "by a  \u00b7  1", "Add"}}));
  settle();  // the slow reply has come and gone
  EXPECT_EQ(results(), (std::vector<Texts>{{"Hit fast", "by a  \u00b7  1", "Add"}}));
}

TEST_F(DatapacksTabTest, AFailedSearchSaysModrinthCantBeReachedAndAnEmptyOneShowsNothing) {
  server().route("GET", "/v2/search", Reply::json(R"({"error":"down"})", 503));
  open();
  EXPECT_EQ(texts(tab()->add_panel->results), Texts{"Modrinth can't be reached right now."});
  // Replaces the failing route, so the same tab goes from an error to a successful but empty
  // reply. The message must go away and no other text takes its place.
  answer({});
  type("nothing", 240);
  settle();
  EXPECT_TRUE(texts(tab()->add_panel->results).empty());
}

TEST_F(DatapacksTabTest, ARecordOfTheProjectMakesItsRowAdded) {
  world("survival", "Survival", 0, kDay);
  // The file itself is gone: the record alone counts.
  ASSERT_TRUE(dori_core::modpack::write_world_datapacks(datapacks("survival"),
                                                        {record("t.zip", "P1", "Terralith", "2")}));
  answer({hit_json("P1", "terralith", "Terralith", "s", 1, "datapack"), hit_json("P2", "other", "Other", "s", 1, "datapack")});
  open();
  open_card("Survival");
  ASSERT_EQ(result_rows().size(), 2u);
  EXPECT_EQ(ui().text(button_of(result_rows()[0])), "Added");
  EXPECT_TRUE(ui().node(button_of(result_rows()[0]))->disabled);
  // P2 has no record in this world, so its button stays usable. Together with the row above, this
  // shows that records decide per project, while an open world enables the rest.
  EXPECT_EQ(ui().text(button_of(result_rows()[1])), "Add");
  EXPECT_FALSE(ui().node(button_of(result_rows()[1]))->disabled);
}

// The catalogue's datapack "P1" ("Terralith") with versions served from `versions`.
class DatapackInstall : public DatapacksTabTest {
 protected:
  // The base constructor has already set an empty search answer, and this one replaces it with a
  // single hit, which add_button() relies on. No version list is served yet: a test that installs
  // must call versions() itself.
  DatapackInstall() {
    world("survival", "Survival", 0, kDay);
    answer({hit_json("P1", "terralith", "Terralith", "Stardust", 10, "datapack")});
    project("P1", "Terralith");
  }
  // Serves a project's details. The description "<title> for worlds" differs from anything in the
  // search row, so finding it in the host proves that the page is shown. The strings go into the
  // JSON unescaped and must hold no quotes or backslashes.
  void project(const std::string& id, const std::string& title) {
    server().route("GET", "/v2/project/" + id,
                   Reply::json(R"({"id":")" + id + R"(","slug":")" + id + R"(","title":")" + title +
                               R"(","description":")" + title + R"( for worlds","icon_url":"http://127.0.0.1:1/)" + id +
                               R"(.png","downloads":1234,"followers":999})"));
  }
  // A version of `project` with one file served at /files/{file}; `sha1`
  // empty: the file's own digest.
  std::string version(const std::string& id, const std::string& project, const std::string& file,
                      const std::string& date, const std::string& dependencies = "[]", std::string sha1 = "") {
    // The bytes contain the file name, so files with different names get different digests, while
    // two versions sharing a name serve identical content. Routing the file is a side effect of
    // building the JSON, so a test that wants another reply for it must set that route afterwards.
    const std::string bytes = "PK datapack " + file;
    server().route("GET", "/files/" + file, Reply::text(bytes));
    if (sha1.empty()) sha1 = dori_core::download::sha1_hex(bytes);
    // The version number repeats the id, so a row's subtitle is "v" plus the id, such as "vV-new".
    // The size and, unless one was passed in, the digest are taken from the served bytes and
    // therefore match the download.
    return R"({"id":")" + id + R"(","project_id":")" + project + R"(","version_number":")" + id +
           R"(","game_versions":["1.21.4"],"date_published":")" + date + R"(","dependencies":)" + dependencies +
           R"(,"files":[{"url":")" + server().url("/files/" + file) + R"(","filename":")" + file +
           R"(","primary":true,"size":)" + std::to_string(bytes.size()) + R"(,"hashes":{"sha1":")" + sha1 + R"("}}]})";
  }
  // Joins the versions in the order given, which need not be by date. An empty list gives "[]", a
  // project without any version.
  void versions(const std::string& project, const std::vector<std::string>& list) {
    std::string body = "[";
    for (std::size_t i = 0; i < list.size(); ++i) body += (i ? "," : "") + list[i];
    server().route("GET", "/v2/project/" + project + "/version", Reply::json(body + "]"));
  }
  // Looks the button up anew on each call, because the rows are rebuilt after an install and an id
  // kept from before may be stale. It uses EXPECT because ASSERT can't be used in a function that
  // returns a value; at(0) throws if there is no row.
  NodeId add_button() {
    EXPECT_EQ(result_rows().size(), 1u);
    return button_of(result_rows().at(0));
  }
  fs::path folder() { return datapacks("survival"); }
};

TEST_F(DatapackInstall, AddPutsTheNewestVersionAndItsRequiredDependencyIntoTheWorld) {
  // The older version is listed first, so taking the first entry would install terralith-1.zip.
  // The required and the optional dependency sit on the newer one.
  versions("P1", {version("V-old", "P1", "terralith-1.zip", "2024-01-01T00:00:00Z"),
                  version("V-new", "P1", "terralith-2.zip", "2024-06-01T00:00:00Z",
                          R"([{"project_id":"LIB","dependency_type":"required"},)"
                          R"({"project_id":"OPT","dependency_type":"optional"}])")});
  project("LIB", "Lib");
  versions("LIB", {version("L1", "LIB", "lib.zip", "2024-02-01T00:00:00Z")});
  // The optional project is served in full, so its absence from the folder means it was not
  // chosen, not that its download failed.
  project("OPT", "Opt");
  versions("OPT", {version("O1", "OPT", "opt.zip", "2024-02-01T00:00:00Z")});
  open();
  open_card("Survival");
  const NodeId add = add_button();
  EXPECT_FALSE(ui().node(add)->disabled);
  ui().fire_action(add);
  EXPECT_TRUE(ui().node(add)->disabled) << "disabled while the versions load";
  // lib.zip belongs to the dependency, so the wait covers more than the main file. settle() then
  // lets the records and the rebuilt views follow.
  ASSERT_TRUE(w_.world.pulse_until([&] { return fs::exists(folder() / "lib.zip"); }));
  settle();
  EXPECT_TRUE(ui().popups().empty());
  EXPECT_EQ(names_in(folder()), (std::set<std::string>{".dori-datapacks.json", "lib.zip", "terralith-2.zip"}));
  // Compares the exact text on disk: key order, two-space indent, no newline at the end, and the
  // chosen project before its dependency.
  EXPECT_EQ(read_file(folder() / ".dori-datapacks.json"),
            "[\n"
            "  {\n"
            "    \"projectId\": \"P1\",\n"
            "    \"versionId\": \"V-new\",\n"
            "    \"filename\": \"terralith-2.zip\",\n"
            "    \"title\": \"Terralith\",\n"
            "    \"description\": \"Terralith for worlds\",\n"
            "    \"iconUrl\": \"http://127.0.0.1:1/P1.png\",\n"
            "    \"versionNumber\": \"V-new\"\n"
            "  },\n"
            "  {\n"
            "    \"projectId\": \"LIB\",\n"
            "    \"versionId\": \"L1\",\n"
            "    \"filename\": \"lib.zip\",\n"
            "    \"title\": \"Lib\",\n"
            "    \"description\": \"Lib for worlds\",\n"
            "    \"iconUrl\": \"http://127.0.0.1:1/LIB.png\",\n"
            "    \"versionNumber\": \"L1\"\n"
            "  }\n"
            "]");
  EXPECT_FALSE(fs::exists(saves() / "survival" / ".dori-datapacks.json")) << "the list lives in datapacks/";
  // The world's view and the rows were rebuilt from the new records.
  EXPECT_EQ(datapack_rows(), (std::vector<std::pair<std::string, std::string>>{{"Lib", "vL1"}, {"Terralith", "vV-new"}}));
  EXPECT_EQ(ui().text(add_button()), "Added");
  EXPECT_TRUE(ui().node(add_button())->disabled);
  // The version request must name the game version and carry no loader filter. The count() comes
  // before the at() because at() throws on a missing key.
  const auto asked = server().requests();
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const RecordedRequest& r) {
    return r.path == "/v2/project/P1/version" && params_of(r.query).count("game_versions") &&
           params_of(r.query).at("game_versions") == R"(["1.21.4"])" && !params_of(r.query).count("loaders");
  }));
}

TEST_F(DatapackInstall, AVersionThatFailsSaysWhyAndAddWorksAgain) {
  // Each case fails at a different step: a digest of the right length that does not match, a
  // missing file, a name with a path in it, and a version without files. The alert is titled by
  // the file name, or by the version's name where there is no file, hence "Four". Building the
  // table already sets the file routes.
  const struct {
    const char* name;
    std::string version;
    const char* title;
    const char* text;
  } cases[] = {
      {"checksum", version("V1", "P1", "t.zip", "2024-01-01T00:00:00Z", "[]", std::string(40, '0')),
       "Couldn't install t.zip", "Checksum mismatch"},
      {"download", version("V2", "P1", "missing.zip", "2024-01-01T00:00:00Z"), "Couldn't install missing.zip",
       "HTTP 404"},
      {"name", version("V3", "P1", "../evil.zip", "2024-01-01T00:00:00Z"), "Couldn't install ../evil.zip",
       "\"../evil.zip\" is not a plain file name."},
      {"no file", R"({"id":"V4","project_id":"P1","version_number":"4","name":"Four","files":[]})",
       "Couldn't install Four", "The catalogue lists no file for this version."},
  };
  // Must follow the table, since version() has just routed the same path with a good reply and
  // this one has to replace it.
  server().route("GET", "/files/missing.zip", Reply::text("gone", 404));
  open();
  open_card("Survival");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    versions("P1", {c.version});
    // Fetched again each round, because the round before may have rebuilt the rows. That the
    // button can be pressed again at all is part of what is checked.
    const NodeId add = add_button();
    ::testing::internal::CaptureStderr();
    ui().fire_action(add);
    ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); }));
    settle();
    w_.world.pulses(2);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has_popup_text(c.title));
    const Texts shown = popup_texts();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [&](const std::string& t) { return t.find(c.text) != std::string::npos; }));
    EXPECT_EQ(ui().text(add_button()), "Add");
    EXPECT_FALSE(ui().node(add_button())->disabled);
    EXPECT_EQ(names_in(folder()), std::set<std::string>{}) << "nothing written, no record";
    // "../evil.zip" joined to the world's datapacks folder would land one level up, in the world's
    // own folder, so that place is checked too.
    EXPECT_FALSE(fs::exists(saves() / "survival" / "evil.zip"));
    close_popups();
  }
}

TEST_F(DatapackInstall, NoVersionForTheGameVersionSaysSo) {
  versions("P1", {});
  open();
  open_card("Survival");
  const NodeId add = add_button();
  ui().fire_action(add);
  ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); }));
  settle();
  w_.world.pulses(2);
  EXPECT_TRUE(has_popup_text("No compatible version"));
  EXPECT_TRUE(has_popup_text("Terralith has no version for Minecraft 1.21.4."));
  // Reads the very node that was pressed: with no version to install the row is not replaced, its
  // button just becomes usable again.
  EXPECT_EQ(ui().text(add), "Add");
  EXPECT_FALSE(ui().node(add)->disabled);
}

TEST_F(DatapackInstall, AnInstallOfTheSameFileNameReplacesItsRecordAndKeepsOthers) {
  const fs::path list = folder() / ".dori-datapacks.json";
  // Only records are written; neither file exists. The wait for t.zip further down can therefore
  // end only once the install has put it there.
  ASSERT_TRUE(dori_core::modpack::write_world_datapacks(
      folder(), {record("t.zip", "P1", "Terralith", "1", "V1"), record("other.zip", "P9", "Other", "1")}));
  versions("P1", {version("V2", "P1", "t.zip", "2024-06-01T00:00:00Z"), version("V1", "P1", "t.zip", "2024-01-01T00:00:00Z")});
  open();
  open_card("Survival");
  // The page offers the newer version of the same file name.
  show_detail(ui(), tab(), "P1");
  settle();
  const auto header = ui().lookup_all(host(), ".primary-button");
  ASSERT_FALSE(header.empty());
  // The record holds V1 while the newest version is V2. The project is known but out of date, so
  // the button offers an update instead of "Install" or "Installed".
  EXPECT_EQ(ui().text(header.at(0)), "Update");
  ui().fire_action(header.at(0));
  ASSERT_TRUE(w_.world.pulse_until([&] { return fs::exists(folder() / "t.zip"); }));
  settle();
  const auto records = dori_core::modpack::read_world_datapacks(folder());
  // Two records, not three: the old one for t.zip was replaced. other.zip keeps its record
  // although its file is missing too.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].filename, "other.zip");
  EXPECT_EQ(records[1].version_id, "V2") << "the new record goes last";
  EXPECT_TRUE(fs::exists(list));
  // The page came back showing the new state.
  const auto again = ui().lookup_all(host(), ".primary-button");
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(ui().text(again.at(0)), "Installed");
  EXPECT_TRUE(ui().node(again.at(0))->disabled);
}

TEST_F(DatapackInstall, APageOpenedBeforeAnyWorldOnlySaysPickAWorld) {
  versions("P1", {version("V1", "P1", "t.zip", "2024-01-01T00:00:00Z")});
  open();
  // Clicks the result row itself, not its Add button, which is disabled while no world is open.
  // The project's page can be read without a world.
  click(*w_.find_text(panel_column(), "Terralith"));
  settle();
  ASSERT_TRUE(w_.find_text(host(), "Terralith for worlds")) << "the project's page is shown in the host";
  const auto header = ui().lookup_all(host(), ".primary-button");
  ASSERT_FALSE(header.empty());
  EXPECT_EQ(ui().text(header.at(0)), "Install");
  ui().fire_action(header.at(0));
  ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); }));
  settle();
  EXPECT_TRUE(has_popup_text("Datapacks are installed per world: go back, open a world and add it there."));
  // The install was refused before anything was downloaded; an alert alone would not show that.
  EXPECT_EQ(server().count("GET", "/files/t.zip"), 0u);
  close_popups();
  // Its Back shows the picker.
  ui().fire_action(ui().lookup_all(host(), ".back-icon-button").at(0));
  settle();
  EXPECT_TRUE(w_.find_text(host(), "Pick a world"));
}

TEST_F(DatapackInstall, APageOpenedAfterAWorldUsesTheWorldOpenedLast) {
  ASSERT_TRUE(dori_core::modpack::write_world_datapacks(folder(), {record("t.zip", "P1", "Terralith", "1", "V1")}));
  versions("P1", {version("V1", "P1", "t.zip", "2024-01-01T00:00:00Z")});
  open();
  open_card("Survival");
  // Going back to the picker resets the target line but does not forget the world. The page opened
  // next still reads Survival's records, hence "Installed".
  ui().fire_action(ui().lookup_all(host(), ".back-icon-button").at(0));
  settle();
  EXPECT_EQ(target_line(), "Datapacks are installed per world.");
  click(*w_.find_text(panel_column(), "Terralith"));
  settle();
  const auto header = ui().lookup_all(host(), ".primary-button");
  ASSERT_FALSE(header.empty());
  EXPECT_EQ(ui().text(header.at(0)), "Installed");
  // Its Back shows the world's datapacks.
  ui().fire_action(ui().lookup_all(host(), ".back-icon-button").at(0));
  settle();
  // The record names t.zip but the file was never created, and rows come from files, so the list
  // is empty even though the page said "Installed".
  EXPECT_EQ(datapack_rows(), (std::vector<std::pair<std::string, std::string>>{}));
  EXPECT_TRUE(w_.find_text(host(), "No datapacks in this world yet - add one from the right."));
}

TEST_F(DatapackInstall, APageThatCantLoadSaysSoWithoutABackButton) {
  // Replaces the project route set by the constructor, so the row is still listed by the search
  // while its page fails to load.
  server().route("GET", "/v2/project/P1", Reply::json(R"({"error":"not found"})", 404));
  open();
  open_card("Survival");
  show_detail(ui(), tab(), "P1");
  settle();
  EXPECT_EQ(texts(host()), Texts{"Couldn't load datapack details."});
  EXPECT_TRUE(ui().lookup_all(host(), ".back-icon-button").empty());
}

// The scripted run without "dori.flows" asks the catalogue nothing.
TEST(DatapacksTabScripted, SearchesAndPagesFailAtOnceWithoutTheFlowsProperty) {
  // Starts the shell in scripted mode, which the fixture can't do because its shell is built with
  // the default. The worlds and the profile are therefore set up by hand here.
  testing::BuiltShell w(true);
  const dori_core::instance::Instance profile = testing::survival_profile();
  w.add_profile(profile);
  dori::testsupport::write_level(dori_core::instance::saves_dir(w.data_dir(), "survival") / "survival",
                                 {.name = "Survival", .last_played = kDay});
  const NodeId body = build(w.ui(), profile);
  w.app->set_content(w.ui(), body);
  ASSERT_TRUE(w.world.settle());
  const TabPtr tab = w.ui().data_of<DatapacksTab>(body);
  EXPECT_EQ(w.texts_under(tab->add_panel->results), Texts{"Modrinth can't be reached right now."});
  // Opens the world by calling the tab's function directly, with the first world found on disk, so
  // the page is requested with a world already open.
  open_world(w.ui(), tab, dori_core::world::importer::list_worlds(dori_core::instance::saves_dir(w.data_dir(), "survival")).at(0));
  show_detail(w.ui(), tab, "P1");
  ASSERT_TRUE(w.world.settle());
  EXPECT_EQ(w.texts_under(tab->host), Texts{"Couldn't load datapack details."});
  // The two messages would also appear after requests that failed, so the log is checked as well.
  // Requests to other paths are allowed.
  for (const RecordedRequest& r : w.world.server.requests()) EXPECT_FALSE(r.path.starts_with("/v2/")) << r.path;
}

// ---- The tab in the profile page -------------------------------------------

class DatapacksPicture : public DatapackInstall {
 protected:
  // Writes the survival world again with a later stamp than the base constructor gave it, still
  // behind Skyblock's 5 days. The two archives give one row with a record and one without. The
  // write is checked with EXPECT because ASSERT can't be used in a constructor.
  DatapacksPicture() {
    world("survival", "Survival", 0, 3 * kDay);
    world("skyblock", "Skyblock", 1, 5 * kDay, true);
    write_file(folder() / "terralith-2.5.zip", std::string(2000, 't'));
    write_file(folder() / "my-tweaks.zip", std::string(100, 'm'));
    EXPECT_TRUE(dori_core::modpack::write_world_datapacks(
        folder(), {record("terralith-2.5.zip", "P1", "Terralith", "2.5.8", "V1")}));
    // The hits replace the base's single one. P1 is recorded in the world, so its row reads
    // "Added" beside two that can still be added, and P3 has no author.
    answer({hit_json("P1", "terralith", "Terralith", "Stardust Labs", 4'300'000, "datapack"),
            hit_json("P2", "incendium", "Incendium", "Stardust Labs", 2'100'000, "datapack"),
            hit_json("P3", "vanilla-tweaks", "Vanilla Tweaks", "", 870, "datapack")});
  }
  // The profile page on its Datapacks tab, with the world open or on the picker.
  void show_tab(bool open_world = true) {
    w_.app->navigate(ui(), "profile");
    // While the old page is leaving, both pages may be in the content host, and the lookup of the
    // tab's button below could find the wrong one.
    ASSERT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    ASSERT_TRUE(w_.world.settle());
    const auto tab_button = w_.find_text(w_.handles.content_host, "Datapacks");
    ASSERT_TRUE(tab_button);
    ui().fire_action(*tab_button);
    // The search's results and the worlds' cards come from workers of
    // their own, in either order.
    ASSERT_TRUE(w_.world.pulse_until([&] {
      const auto panels = ui().lookup_all(w_.handles.content_host, ".add-panel");
      if (panels.empty() || !w_.find_text(panels.front(), "Incendium")) return false;
      const TabPtr shown = ui().data_of<DatapacksTab>(*ui().node(panels.front())->parent);
      return shown && w_.find_text(shown->host, "Survival") && w_.find_text(shown->host, "Skyblock");
    }));
    const auto roots = ui().lookup_all(w_.handles.content_host, ".add-panel");
    // These tests reach the tab through the profile page and not through open(), so body_ has to
    // be set here. The panel's parent is the tab's root, and open_card(), host() and target_line()
    // depend on it.
    body_ = *ui().node(roots.at(0))->parent;
    if (open_world) open_card("Survival");
    ASSERT_TRUE(w_.world.settle());
    w_.world.pulses(3);
    // Waits for running animations that come to an end, so the picture is taken at rest and not
    // halfway through a transition. The layout after it gives the nodes their final places.
    ASSERT_TRUE(w_.world.pulse_until([&] { return !testing::finite_motion_under(ui(), w_.handles.window_root); }));
    ui().layout();
  }
};

TEST_F(DatapacksPicture, ThePicker) {
  show_tab(false);
  EXPECT_EQ(target_line(), "Datapacks are installed per world.");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), "profile_datapacks_picker_x1"));
}

TEST_F(DatapacksPicture, TheTabWithAWorldOpenAndResults) {
  show_tab();
  EXPECT_EQ(target_line(), "Installs into Survival");
  // The description covers the tab's subtree alone, while the picture below takes in the whole
  // window. A change elsewhere in the shell can therefore alter the picture and leave the
  // description as it was.
  testing::expect_description(testing::describe_subtree(ui(), body_), "profile_datapacks_world");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), "profile_datapacks_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::datapacks_tab
