// The installed list's fill over a real profile folder: order, count,
// search, empty and unreadable folders, identification hand-over, the
// first 24 entries and the later slices, statistics and tile fitting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/screens/profile/fit_tiles.hpp"
#include "dori/launcher/screens/profile/packs/add_panel.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/stepping_clock.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "list_fixture.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

using list_test::ContentKind;
using list_test::NodeId;
using list_test::Ui;

// One list as the installed view hands it to the fill.
struct List {
  PackTabPtr tab;
  NodeId list;
  NodeId count;
  PendingUpdatesPtr pending = std::make_shared<PendingUpdates>();
  selection::SelectionPtr selection = std::make_shared<selection::SelectionState>();
  ListRefresh refresh = std::make_shared<const std::function<void(Ui&)>>([](Ui&) {});
};

class Fill : public list_test::ListTest {
 protected:
  List list(ContentKind kind = ContentKind::Mod) {
    List l;
    l.tab = tab(kind);
    l.list = ui.vbox({}, 4);
    l.count = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "");
    auto& bar = l.selection->bar;
    bar = {ui.hbox({}, 0), ui.label(dori_ui::node::kLabel, "Label", {}, ""), ui.button("Select all"),
           ui.button("Enable"), ui.button("Disable"), ui.button("Delete")};
    l.selection->kind_name = std::string(content_kind_name(kind));
    l.selection->folder = l.tab->folder;
    return l;
  }
  // A fill and the delivery of its folder listing (the first entries).
  void fill(const List& l, const std::string& search = "") {
    const std::uint64_t job = start_fill(l, search);
    packs_test::pump_until(ui, [job] { return !dori_launcher::widgets::completions::parked(job); });
  }
  // A fill whose listing is still on its way; gives the listing's job.
  std::uint64_t start_fill(const List& l, const std::string& search = "") {
    add_rows_in_batches(ui, l.tab, l.list, l.refresh, search, l.pending, l.count, l.selection);
    return dori_launcher::widgets::completions::last_id();
  }
  // The keys of the entries built so far, in list order.
  std::vector<std::string> keys(const List& l) const {
    std::vector<std::string> out;
    for (const auto& row : l.selection->rows) out.push_back(row.key);
    return out;
  }
  std::size_t rows(const List& l) const { return l.selection->rows.size(); }
  // The keys of the entries the search shows, in list order.
  std::vector<std::string> shown(const List& l) const {
    std::vector<std::string> out;
    for (const auto& row : l.selection->rows) {
      if (ui.node(row.row)->visible) out.push_back(row.key);
    }
    return out;
  }
  // Whether the fill's completion ran: it drops picked keys that have no entry.
  static void pick_gone(const List& l) { l.selection->selected = {"gone.jar"}; }
  static bool completed(const List& l) { return l.selection->selected.empty(); }
  void frame() { ui.run_posted_tasks(); }
  // A list filled with 60 files over its frames.
  List filled_with_60() {
    files("m-", 60);
    List l = list();
    fill(l);
    for (int i = 0; i < 3; ++i) frame();
    return l;
  }
  void files(const std::string& prefix, int n) {
    for (int i = 0; i < n; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%02d.jar", prefix.c_str(), i);
      file(name);
    }
  }
};

TEST_F(Fill, OrderKeepsShownEntriesInPlaceAndNewOnesLast) {
  file("B.jar");
  file("a.jar");
  file("c.jar.disabled");
  file("d.jar.disabled");
  List l = list();
  fill(l);
  EXPECT_EQ(keys(l), (std::vector<std::string>{"a.jar", "B.jar", "c.jar", "d.jar"}));
  EXPECT_EQ(l.pending->order, keys(l));

  // Switching B off and c on moves nothing; new files come after.
  std::filesystem::rename(folder() / "B.jar", folder() / "B.jar.disabled");
  std::filesystem::rename(folder() / "c.jar.disabled", folder() / "c.jar");
  file("0-new.jar.disabled");
  file("Z-new.jar");
  file("0-new.jar");
  fill(l);
  EXPECT_EQ(keys(l), (std::vector<std::string>{"a.jar", "B.jar", "c.jar", "d.jar", "0-new.jar", "Z-new.jar",
                                               "0-new.jar"}));
  // Both show the name; the switched-off one is drawn at half opacity.
  EXPECT_TRUE(shows(ui.children(l.list).at(4), "0-new.jar"));
  EXPECT_TRUE(shows(ui.children(l.list).at(6), "0-new.jar"));
  EXPECT_EQ(ui.node(ui.children(l.list).at(4))->opacity, 1.0);
  EXPECT_EQ(ui.node(ui.children(l.list).at(6))->opacity, 0.5);
}

TEST_F(Fill, CountTextForEachKindAndTheEmptyState) {
  const struct {
    ContentKind kind;
    int files;
    const char* count;
  } cases[] = {
      {ContentKind::Mod, 0, "0 mods"},
      {ContentKind::Mod, 1, "1 mod"},
      {ContentKind::Mod, 3, "3 mods"},
      {ContentKind::ResourcePack, 1, "1 resource pack"},
      {ContentKind::ResourcePack, 2, "2 resource packs"},
      {ContentKind::ShaderPack, 0, "0 shader packs"},
      {ContentKind::ShaderPack, 1, "1 shader pack"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::filesystem::remove_all(folder(c.kind));  // a missing folder is made
    // Mods are jars; packs' names never make them the launcher's own.
    const std::string prefix = c.kind == ContentKind::Mod ? "mod-" : "fabric-api-";
    const std::string ext = c.kind == ContentKind::Mod ? ".jar" : ".zip";
    List l = list(c.kind);
    for (int i = 0; i < c.files; ++i) {
      file(prefix + std::to_string(i) + ext, c.kind);
      l.tab->identifying->insert(prefix + std::to_string(i) + ext);  // handed over before
    }
    fill(l, "no match at all");
    EXPECT_EQ(ui.text(l.count), c.count);
    EXPECT_TRUE(std::filesystem::is_directory(folder(c.kind)));
    const auto children = ui.children(l.list);
    if (c.files == 0) {
      ASSERT_EQ(children.size(), 1u);
      EXPECT_TRUE(ui.has_class(children[0], "empty-state"));
      EXPECT_EQ(ui.text(children[0]),
                "Nothing installed yet. Click \"Add\" to browse Modrinth, or \"Import file\" for a file you "
                "downloaded.");
    } else {
      // A search that matches nothing shows no entry and no empty state.
      EXPECT_EQ(children.size(), static_cast<std::size_t>(c.files));
      EXPECT_FALSE(shows_entries(ui, l.list));
    }
  }
  frame();
  EXPECT_EQ(server.count("POST", "/v2/version_files"), 0u) << "no identification of empty folders";
}

TEST_F(Fill, SearchMatchesTitleAndFullFileNameTrimmedAndLowerCased) {
  file("sodium-fabric.jar");
  file("x.jar");
  record("x.jar", "Sodium");
  file("lithium.jar");
  file("OFF.jar.disabled");
  file("Straße.jar");
  const struct {
    const char* search;
    std::vector<std::string> keys;
  } cases[] = {
      {"", {"lithium.jar", "sodium-fabric.jar", "Straße.jar", "x.jar", "OFF.jar"}},
      {"  Sodium ", {"sodium-fabric.jar", "x.jar"}},
      {"disabled", {"OFF.jar"}},
      {"off.JAR", {"OFF.jar"}},
      {"STRASSE", {}},  // lower-casing, not case folding
      {"STRAßE", {"Straße.jar"}},
      {"x.jar", {"x.jar"}},  // a recorded file's name counts too
      {"zzz", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    List l = list();
    fill(l, c.search);
    EXPECT_EQ(shown(l), c.keys);
    EXPECT_EQ(rows(l), 5u) << "every file has its entry";
    EXPECT_EQ(ui.text(l.count), "5 mods");
  }
}

TEST_F(Fill, BothFilesOfOneNameShowWithTheirRecord) {
  file("y.jar");
  file("y.jar.disabled");
  record("y.jar", "Why");
  List l = list();
  fill(l, "why");  // the record's title reaches both
  EXPECT_EQ(keys(l), (std::vector<std::string>{"y.jar", "y.jar"}));
  EXPECT_EQ(ui.text(l.count), "2 mods");
  EXPECT_TRUE(shows(ui.children(l.list).at(0), "Why"));
  EXPECT_TRUE(shows(ui.children(l.list).at(1), "Why"));
  EXPECT_EQ(ui.node(ui.children(l.list).at(0))->opacity, 1.0);
  EXPECT_EQ(ui.node(ui.children(l.list).at(1))->opacity, 0.5);
  EXPECT_TRUE(l.tab->identifying->empty()) << "recorded files are not identified";
}

TEST_F(Fill, AnUnreadableFolderShowsOnlyTheErrorAndKeepsTheCount) {
  file("a.jar");
  List l = list();
  fill(l);
  ASSERT_EQ(ui.text(l.count), "1 mod");
  const auto only_error = [&](const std::string& text) {
    const auto children = ui.children(l.list);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(ui.text(children[0]), text);
    EXPECT_EQ(ui.text(l.count), "1 mod");
    EXPECT_EQ(l.pending->order, std::vector<std::string>{"a.jar"});
  };

  // A file where the folder should be: it can be neither made nor listed.
  std::filesystem::remove_all(folder());
  dori::testsupport::write_file(folder(), "not a folder");
  fill(l);
  only_error("Couldn't read folder: Not a directory");
  std::filesystem::remove(folder());
  file("a.jar");

  // The game put a link in the folder's place: nothing of its target is
  // listed, nothing is made in it.
  dori::testsupport::TempDir outside;
  dori::testsupport::write_file(outside / "stolen.jar", "x");
  std::filesystem::remove_all(folder());
  std::filesystem::create_directory_symlink(outside.path(), folder());
  fill(l);
  only_error("Couldn't read folder: mods is a symbolic link, which is not followed here");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()), {}), 1);
  std::filesystem::remove(folder());
  file("a.jar");

  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  std::filesystem::permissions(folder(), std::filesystem::perms::none);
  fill(l);
  std::filesystem::permissions(folder(), std::filesystem::perms::owner_all);
  only_error("Couldn't read folder: Permission denied");
}

TEST_F(Fill, ALinkInTheFolderIsNoEntry) {
  dori::testsupport::TempDir outside;
  dori::testsupport::write_file(outside / "stolen.jar", "x");
  file("a.jar");
  std::filesystem::create_symlink(outside / "stolen.jar", folder() / "stolen.jar");
  std::filesystem::create_directory_symlink(outside.path(), folder() / "linked.jar");
  List l = list();
  fill(l);
  EXPECT_EQ(keys(l), std::vector<std::string>{"a.jar"});
  EXPECT_EQ(ui.text(l.count), "1 mod");
}

TEST_F(Fill, TwentyFourEntriesAtOnceTheRestAndTheCompletionInLaterFrames) {
  const struct {
    int files;
    std::size_t at_once;
    bool completed_at_once;
    std::size_t after_one_frame;  // a frame builds 24 entries at most
  } cases[] = {{23, 23, true, 23}, {24, 24, false, 24}, {25, 24, false, 25}, {60, 24, false, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files);
    std::filesystem::remove_all(folder());
    files("fabric-api-", c.files);
    List l = list();
    pick_gone(l);
    // The time stands still: only the count bounds a frame's entries.
    const dori::testsupport::FakeClock still;
    fill(l);
    // The Fabric API jars are managed: shown, never picked.
    EXPECT_EQ(ui.children(l.list).size(), c.at_once);
    EXPECT_EQ(completed(l), c.completed_at_once);
    frame();
    EXPECT_EQ(ui.children(l.list).size(), c.after_one_frame);
    frame();
    EXPECT_EQ(ui.children(l.list).size(), static_cast<std::size_t>(c.files));
    EXPECT_TRUE(completed(l));
  }
}

// While the page above the list still enters, the rows after the first
// slice wait (the list is in no window: every row is out of sight); they
// come over the frames after its entrance ends, and a list with no motion
// above it never waits.
TEST_F(Fill, TheRowsAfterTheFirstWaitWhileThePageAboveTheListEnters) {
  files("m-", 60);
  for (const bool entering : {true, false}) {
    SCOPED_TRACE(entering ? "entering" : "standing");
    List l = list();
    const NodeId page = ui.vbox({ui.vbox({l.list}, 0)}, 0);
    const std::size_t fade = ui.fade(page, 0.0, 1.0, 200);
    if (entering) ui.play(fade);
    const dori::testsupport::FakeClock still;  // only the count bounds a frame's entries
    fill(l);
    EXPECT_EQ(rows(l), 24u);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(rows(l), entering ? 24u : 60u);
    ui.stop_animation(fade);
    frame();
    EXPECT_EQ(rows(l), entering ? 48u : 60u);
    frame();
    EXPECT_EQ(rows(l), 60u);
    EXPECT_EQ(ui.children(l.list).size(), 60u);
    ui.remove_animation(fade);
  }
}

// A keystroke changes only the entries whose state changes, 24 a frame at
// the most (a shown entry is laid out again), each slice followed by the
// caller's step; a newer keystroke drops the older one's changes to come.
TEST_F(Fill, AKeystrokeChangesTwentyFourEntriesAFrameAndANewerOneTakesOver) {
  files("alpha-", 30);
  files("beta-", 30);
  List l = list();
  fill(l);
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_EQ(rows(l), 60u);
  const dori::testsupport::FakeClock still;  // only the count bounds a frame's changes
  int slices = 0;
  const UiAction after = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++slices; });
  filter_rows(ui, l.list, "beta", after);  // 30 alpha entries to hide
  EXPECT_EQ(shown(l).size(), 36u);
  EXPECT_EQ(slices, 1);
  frame();
  EXPECT_EQ(shown(l).size(), 30u);
  EXPECT_EQ(slices, 2);
  frame();
  EXPECT_EQ(slices, 2) << "done";

  filter_rows(ui, l.list, "", after);  // 30 to show
  EXPECT_EQ(shown(l).size(), 54u);
  filter_rows(ui, l.list, "alpha-0", after);  // 10 alpha to keep, 20 beta shown, 30 beta hidden
  EXPECT_EQ(shown(l).size(), 30u) << "24 of its 44 changes";
  for (int i = 0; i < 3; ++i) frame();
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.push_back("alpha-0" + std::to_string(i) + ".jar");
  EXPECT_EQ(shown(l), expected) << "the older keystroke's changes never came";
  EXPECT_EQ(slices, 5);
  filter_rows(ui, l.list, "alpha-0", after);
  EXPECT_EQ(slices, 6) << "nothing to change: the step runs once";
}

// The entries built when the listing is back are a slice of time too: with
// entries that take 3 ms each, the first frame builds a few, not 24.
TEST_F(Fill, TheFirstEntriesAreASliceOfTimeToo) {
  files("mod-", 40);
  List l = list();
  std::size_t first = 0;
  {
    const dori::testsupport::SteppingClock slow(std::chrono::milliseconds(3));
    fill(l);
    first = ui.children(l.list).size();
  }
  EXPECT_GE(first, 1u);
  EXPECT_LE(first, 2u) << "a slice of 3 ms entries";
  for (int i = 0; i < 40 && ui.children(l.list).size() < 40; ++i) frame();
  EXPECT_EQ(ui.children(l.list).size(), 40u) << "the rest over the next frames";
}

TEST_F(Fill, ANewFillOfAListEndsItsOlderSlices) {
  files("alpha-", 30);
  files("beta-", 30);
  List l = list();
  pick_gone(l);
  fill(l);
  ASSERT_EQ(rows(l), 24u);
  fill(l, "b");  // a refill with a search
  ASSERT_EQ(rows(l), 24u);
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_EQ(rows(l), 60u);
  ASSERT_EQ(shown(l).size(), 30u);
  for (const std::string& key : shown(l)) EXPECT_TRUE(key.starts_with("beta-")) << key;
  EXPECT_TRUE(completed(l));

  // A fill that ends early (here in the empty state) ends them as well.
  fill(l);
  for (const auto& entry : std::filesystem::directory_iterator(folder())) std::filesystem::remove(entry.path());
  fill(l);
  frame();
  ASSERT_EQ(ui.children(l.list).size(), 1u);
  EXPECT_TRUE(ui.has_class(ui.children(l.list)[0], "empty-state"));
}

TEST_F(Fill, TheShownEntriesStayUntilTheListingIsBackAndOnlyTheNewestListingBuilds) {
  files("alpha-", 3);
  files("beta-", 3);
  List l = list();
  fill(l);
  ASSERT_EQ(rows(l), 6u);
  const NodeId first = ui.children(l.list).at(0);
  // The older fill registers its entries with a selection of its own.
  List older_fill = l;
  older_fill.selection = std::make_shared<selection::SelectionState>();
  const std::uint64_t older = start_fill(older_fill, "alpha");
  const std::uint64_t newer = start_fill(l, "beta");
  ASSERT_EQ(ui.children(l.list).size(), 6u) << "nothing cleared before a listing is back";
  EXPECT_EQ(ui.children(l.list).at(0), first);
  packs_test::pump_until(ui, [&] {
    return !dori_launcher::widgets::completions::parked(older) && !dori_launcher::widgets::completions::parked(newer);
  });
  EXPECT_EQ(rows(older_fill), 0u) << "the older listing built nothing";
  ASSERT_EQ(rows(l), 6u);
  ASSERT_EQ(shown(l).size(), 3u) << "with the newest search";
  for (const std::string& key : shown(l)) EXPECT_TRUE(key.starts_with("beta-")) << key;
}

TEST_F(Fill, ARefillFreesTheOldEntriesOverTheNextFrames) {
  const List l = filled_with_60();
  ASSERT_EQ(rows(l), 60u);
  const std::size_t live = ui.live_count();
  const NodeId old = ui.children(l.list).at(0);
  fill(l);
  EXPECT_FALSE(ui.node(old)->parent) << "out of the list at once";
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_FALSE(ui.live(old));
  EXPECT_EQ(rows(l), 60u);
  EXPECT_EQ(ui.live_count(), live) << "as many nodes as before the refill";
}

// A refill's first slice counts the time its frame spent taking the old
// entries away: when that took the slice, the frame builds one new entry
// and the next frames the rest, every file once and in its order.
TEST_F(Fill, ARefillCountsTakingTheOldEntriesAwayInItsFirstSlice) {
  const List l = filled_with_60();
  ASSERT_EQ(rows(l), 60u);
  const std::vector<std::string> order = keys(l);
  dori::testsupport::FakeClock slices;  // moves only as an entry is taken away: 1 ms each
  std::size_t children = ui.children(l.list).size();
  const std::uint64_t handler = ui.on(l.list, dori_ui::event::kChildrenChanged, [&](Ui& u, NodeId list) {
    const std::size_t now = u.children(list).size();
    if (now < children) slices.advance(std::chrono::milliseconds(1));
    children = now;
  });
  fill(l);
  EXPECT_EQ(ui.children(l.list).size(), 1u) << "60 ms spent on the old entries";
  for (int i = 0; i < 5 && rows(l) < 60; ++i) frame();
  EXPECT_EQ(keys(l), order);
  ui.remove_handlers(l.list, handler);
}

TEST_F(Fill, FillsOfOtherListsLeaveAPendingFillAlone) {
  files("m-", 60);
  for (int i = 0; i < 30; ++i) file("r" + std::to_string(i) + ".zip", ContentKind::ResourcePack);
  List shown = list();
  List hidden = list(ContentKind::ResourcePack);
  fill(shown);
  fill(hidden);
  List again = list();  // a second list of the same folder
  fill(again);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(rows(shown), 60u);
  EXPECT_EQ(rows(hidden), 30u);
  EXPECT_EQ(rows(again), 60u);
}

TEST_F(Fill, AClosedPageDropsTheRemainingEntries) {
  files("fabric-api-", 40);
  List l = list();
  fill(l);
  ASSERT_EQ(ui.children(l.list).size(), 24u);
  ui.destroy(l.list);
  const std::size_t live = ui.live_count();
  frame();
  EXPECT_EQ(ui.live_count(), live);  // no entry built for the gone list
}

TEST_F(Fill, UnknownFilesGoToIdentificationOncePerTab) {
  file("fabric-api-0.92.0.jar");
  file("dado-divovu-1.21.jar.disabled");
  file("other.jar");
  file("known.jar");
  record("known.jar", "Known");
  List l = list();
  fill(l, "known");  // filtered out files are handed over as well
  EXPECT_EQ(*l.tab->identifying, std::set<std::string>{"other.jar"});
  packs_test::pump_until(ui, [&] { return server.count("POST", "/v2/version_files") == 1; });
  settle_jobs();
  fill(l);
  fill(l);
  frame();
  EXPECT_EQ(server.count("POST", "/v2/version_files"), 1u);
}

TEST_F(Fill, TheFolderStampAndTheTabCountFollowEveryFill) {
  file("a.jar");
  int recounts = 0;
  folder_counters()[folder()] = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++recounts; });
  List l = list();
  fill(l);
  EXPECT_EQ(recounts, 1);
  ASSERT_TRUE(folder_stamps().contains(folder()));
  EXPECT_EQ(folder_stamps()[folder()].stamp, folder_stamp(folder()));
  EXPECT_FALSE(ui.live(folder_stamps()[folder()].host));
}

TEST_F(Fill, TheCompletionFetchesWaitingStatisticsInOneRequest) {
  server.route("GET", "/v2/projects",
               Reply::json(R"([{"id":"P1","slug":"p","title":"P","description":"","downloads":12345,"followers":7}])"));
  file("a.jar");
  const NodeId line = ui.hbox({ui.region()}, 4);
  const NodeId gone = ui.hbox({}, 4);
  pending_stats() = {{"P1", line}, {"P1", gone}, {"P-missing", ui.hbox({}, 4)}};
  ui.destroy(gone);
  List l = list();
  fill(l);
  EXPECT_TRUE(pending_stats().empty());
  packs_test::pump_until(ui, [&] { return stats_cache().contains("P1"); });
  EXPECT_EQ(stats_cache()["P1"].downloads, 12345u);
  EXPECT_EQ(stats_cache()["P1"].followers, 7u);
  EXPECT_FALSE(stats_cache().contains("P-missing"));
  const auto parts = ui.children(line);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_TRUE(shows(parts[0], "12.3K"));
  EXPECT_TRUE(shows(parts[1], "7"));
  EXPECT_EQ(server.count("GET", "/v2/projects"), 1u);

  fill(l);  // nothing waits: no request
  frame();
  EXPECT_EQ(server.count("GET", "/v2/projects"), 1u);
}

// One folder seen in the list, in the grid, by the catalogue beside them
// and on Home: each file has one name, icon and verdict, the folder one
// count (the player's jars, switched-off ones too; not the launcher's own
// jars nor other files).
TEST_F(Fill, EveryFileReadsTheSameInTheListTheGridTheCatalogueAndOnHome) {
  const auto png = dori_ui::image::Image::from_rgba(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0xC0))->encode_png();
  ASSERT_TRUE(png);
  file("sodium.jar");
  record("sodium.jar", "Sodium");
  packs_test::jar(folder(), "iris-fabric-1.8.1.jar", R"({"id":"iris","name":"Iris","version":"1.8.1","icon":"i.png"})",
                  {{"i.png", std::string(png->begin(), png->end())}});
  file("off.jar.disabled");
  file("fabric-api-0.92.jar");
  file("notes.txt");

  // The catalogue holds the unrecorded Iris jar by its name: "Installed".
  const PackTabPtr t = tab();
  dori_core::modrinth::SearchHit iris;
  iris.project_id = "P-iris";
  iris.slug = "iris";
  iris.title = "Iris Shaders";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder())) names.push_back(entry.path().filename().string());
  auto search = std::make_shared<CatalogueSearch>(CatalogueSearch{1, t, nullptr, ui.vbox({}, 0)});
  show_results(ui, search, std::vector<ResultHit>{{iris, true, hit_file_names(iris, ContentKind::Mod, names)}}, 1);
  const std::vector<NodeId> buttons = ui.lookup_all(search->results, "Button");
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(ui.text(buttons[0]), "Installed");

  struct Seen {
    std::string title;
    bool jar_icon = false;  // else the fallback logo
    bool off_catalogue = false;
  };
  const auto seen = [&](bool grid) {
    dori::testsupport::write_file(data() / "config" / "pack-view", grid ? "grid" : "list");
    List l = list();
    l.tab = t;
    fill(l);
    EXPECT_EQ(ui.text(l.count), "3 mods") << "sodium, iris and off; not the Fabric API nor the notes";
    const NodeId box = grid ? ui.children(l.list).at(0) : l.list;
    std::map<std::string, Seen> out;
    for (const NodeId entry : ui.children(box)) {
      const NodeId view = ui.lookup_all(ui.lookup_all(entry, ".instance-icon-custom").at(0), "ImageView").at(0);
      const auto picture = [&] { return ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image; };
      if (shows(entry, "iris-fabric-1.8.1.jar") || shows(entry, "Iris")) {
        packs_test::pump_until(ui, [&] { return picture() && picture()->width() == 4 && shows(entry, "Iris"); });
      }
      Seen s;
      for (const char* title : {"Sodium", "Iris", "off.jar", "notes.txt"}) {
        if (shows(entry, title)) s.title = title;
      }
      s.jar_icon = picture() && picture()->width() == 4;
      for (const NodeId node : ui.lookup_all(entry, "Label")) {
        const std::string label = ui.text(node);
        s.off_catalogue = s.off_catalogue || (ui.node(node)->visible && (label == "Not on Modrinth" ||
                                                                       label.ends_with("not on Modrinth")));
      }
      if (!s.title.empty()) out[s.title] = s;
    }
    return out;
  };
  const auto list_view = seen(false);
  const auto grid_view = seen(true);
  const struct {
    const char* title;
    bool jar_icon;
    bool off_catalogue;
  } want[] = {
      {"Sodium", false, false},    // recorded: its record's title
      {"Iris", true, false},       // the jar's own name and icon, held by the catalogue by name
      {"off.jar", false, true},    // switched off, unknown
      {"notes.txt", false, true},  // listed, not counted
  };
  for (const auto& w : want) {
    SCOPED_TRACE(w.title);
    for (const auto* view : {&list_view, &grid_view}) {
      const auto found = view->find(w.title);
      ASSERT_NE(found, view->end());
      EXPECT_EQ(found->second.jar_icon, w.jar_icon);
      EXPECT_EQ(found->second.off_catalogue, w.off_catalogue);
    }
  }
  EXPECT_EQ(app::profile_mod_count(data(), "p1"), 3u) << "Home counts as the tab does";
}

// The catalogue's result rows come in slices of time too: with rows that
// take 3 ms each, the reply's frame builds one, the next frames the rest in
// the reply's order; a newer search drops the rows still to come.
TEST_F(Fill, CatalogueResultRowsComeInSlicesOfTimeAndANewerSearchDropsTheRest) {
  std::vector<ResultHit> hits(10);
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    hits[i].hit.project_id = "P" + std::to_string(i);
    hits[i].hit.title = "Hit " + std::to_string(i);
    titles.push_back(hits[i].hit.title);
  }
  const auto shown_titles = [&](NodeId results) {
    std::vector<std::string> out;
    for (const NodeId row : ui.children(results)) {
      for (const std::string& title : titles) {
        if (shows(row, title)) out.push_back(title);
      }
    }
    return out;
  };
  for (const bool newer : {false, true}) {
    SCOPED_TRACE(newer ? "a newer search" : "one search");
    auto search = std::make_shared<CatalogueSearch>(CatalogueSearch{1, tab(), nullptr, ui.vbox({}, 0)});
    {
      const dori::testsupport::SteppingClock slow(std::chrono::milliseconds(3));
      show_results(ui, search, hits, 1);
      EXPECT_EQ(ui.children(search->results).size(), 1u) << "2 ms of 3 ms rows";
      if (newer) ++search->generation;
      for (int i = 0; i < 20; ++i) frame();
    }
    if (newer) {
      EXPECT_EQ(shown_titles(search->results), std::vector<std::string>{"Hit 0"});
    } else {
      EXPECT_EQ(shown_titles(search->results), titles);
    }
  }
}

TEST_F(Fill, TheGridViewPutsTheEntriesIntoAFittedFlowPane) {
  dori::testsupport::write_file(data() / "config" / "pack-view", "grid");
  file("a.jar");
  file("b.jar");
  List l = list();
  fill(l);
  const auto children = ui.children(l.list);
  ASSERT_EQ(children.size(), 1u);
  const NodeId flow = children[0];
  EXPECT_EQ(ui.node(flow)->kind.tag(), dori_ui::node::KindTag::FlowPane);
  EXPECT_EQ(ui.children(flow).size(), 2u);
  ui.resize(l.list, 900, 400);
  ui.fire(flow, dori_ui::event::kWidthChanged);
  for (const NodeId card : ui.children(flow)) EXPECT_EQ(ui.node(card)->pref_width, 293);
}

TEST(FitTiles, ColumnsOfAtLeastTheMinimumSharingTheWidth) {
  const struct {
    double width;
    int columns;
    double tile;
  } cases[] = {{900, 3, 293}, {200, 1, 200}, {286, 1, 286}, {581, 1, 581},
               {582, 2, 286}, {1000, 3, 326}, {1199, 4, 292}};
  for (const auto& c : cases) {
    const TileColumns got = tile_columns(c.width, 286);
    EXPECT_EQ(got.columns, c.columns) << c.width;
    EXPECT_EQ(got.width, c.tile) << c.width;
  }
}

TEST(FitTiles, SizesTheTargetsChildrenAndWrapsAFlowPane) {
  Ui ui;
  const NodeId source = ui.region();
  const NodeId a = ui.region();
  const NodeId b = ui.region();
  const NodeId flow = ui.flow_pane({a, b}, 10, 10);
  fit_tiles(ui, source, flow, 286);  // no width yet
  EXPECT_EQ(ui.node(a)->pref_width, -1);

  ui.resize(source, 900, 10);
  fit_tiles(ui, source, flow, 286);
  for (const NodeId n : {a, b}) {
    EXPECT_EQ(ui.node(n)->min_width, 293);
    EXPECT_EQ(ui.node(n)->pref_width, 293);
    EXPECT_EQ(ui.node(n)->max_width, 293);
  }
  EXPECT_EQ(ui.node(flow)->kind.get<dori_ui::node::FlowPaneData>()->pref_wrap_length, 900);

  // A canvas gives its own width; a stale source or target does nothing.
  const NodeId canvas = ui.canvas(200, 50).node;
  fit_tiles(ui, canvas, flow, 286);
  EXPECT_EQ(ui.node(a)->pref_width, 200);
  ui.destroy(canvas);
  fit_tiles(ui, canvas, flow, 100);
  EXPECT_EQ(ui.node(a)->pref_width, 200);
  const NodeId box = ui.vbox({}, 0);
  ui.destroy(box);
  fit_tiles(ui, source, box, 100);
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
