// The installed list's view: its toolbar and select bar, the refresh, the
// list/grid choice, the pending-updates button and the update-all run
// against a loopback catalogue.
#include "dori/launcher/screens/profile/packs/installed_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/launcher/screens/profile/packs/server_rules.hpp"
#include "dori/guards.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "list_fixture.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

using dori_core::instance::InstalledAsset;
using dori_core::modrinth::ProjectVersion;
namespace fs = std::filesystem;
using list_test::ContentKind;
using list_test::NodeId;
using list_test::Ui;

// Builds the real view over a tab whose folder the fixture owns. Listing runs as a background job,
// so a test that changes files must call the refresh and then `settle_jobs` before it looks at the
// rows.
class InstalledView : public list_test::ListTest {
 protected:
  // The parts of a built view the tests touch. The ids of the toolbar and the bar last as long as
  // the view, whereas the children of `list` may be new after each refresh.
  struct View {
    PackTabPtr tab;
    NodeId root;
    // Holds a shared function, which is why calls read `(*v.refresh)(ui)`.
    ListRefresh refresh;
    NodeId count, progress, update, search, list_button, grid_button, list, scroll, bar;
  };

  View build(ContentKind kind = ContentKind::Mod) {
    View v;
    v.tab = tab(kind);
    std::tie(v.root, v.refresh) = installed_view(ui, v.tab);
    v.bar = ui.lookup_all(v.root, ".select-bar").at(0);
    const NodeId toolbar = ui.lookup_all(v.root, ".pack-toolbar").at(0);
    // The tools are taken by position, so adding or moving one in the toolbar means changing the
    // indices here. The child at 1 is not used.
    const auto tools = ui.children(toolbar);
    v.count = tools.at(0);
    v.progress = tools.at(2);
    v.update = tools.at(3);
    v.search = tools.at(4);
    // The sixth tool is a box of its own that holds the list and grid buttons, in this order.
    const auto views = ui.children(tools.at(5));
    v.list_button = views.at(0);
    v.grid_button = views.at(1);
    v.list = ui.lookup_all(v.root, ".mod-list").at(0);
    // Climbs from the list to the nearest scroll pane above it, however many boxes lie between.
    // Without such a pane the climb would run past the root.
    v.scroll = *ui.node(v.list)->parent;
    while (ui.node(v.scroll)->kind.tag() != dori_ui::node::KindTag::ScrollPane) v.scroll = *ui.node(v.scroll)->parent;
    settle_jobs();  // the first fill's listing
    return v;
  }
  // A pending update of `file` from version "v1" to `version`. Record and new version share the
  // project id "P-" plus the file name. A missing title is allowed, and the button's tooltip then
  // shows the file name.
  static PendingUpdate entry(const std::string& file, std::optional<std::string> title, const std::string& version) {
    PendingUpdate p;
    p.key = file;
    p.record.filename = file;
    p.record.title = std::move(title);
    p.record.project_id = "P-" + file;
    p.record.version_id = "v1";
    p.version.id = version;
    p.version.project_id = "P-" + file;
    return p;
  }
};

// The folder holds a mod but the tab shows resource packs, so the first fill finds nothing. That
// gives the empty state of count, hint and bar in one go.
TEST_F(InstalledView, ToolbarSelectBarAndFirstFill) {
  file("a.jar");
  const View v = build(ContentKind::ResourcePack);
  EXPECT_EQ(ui.node(v.root)->type_name, "StackPane");
  EXPECT_EQ(ui.classes(v.count), (std::vector<std::string>{"label", "pack-count", "panel-title"}));
  EXPECT_EQ(ui.text(v.count), "0 resource packs");  // a.jar is a mod
  EXPECT_EQ(ui.node(v.search)->kind.get<dori_ui::node::TextInputData>() != nullptr, true);
  EXPECT_EQ(ui.classes(v.update), (std::vector<std::string>{"button", "update-bar-button"}));
  // Update button, progress bar and select bar are in the tree from the start and merely hidden;
  // later steps only switch their visibility.
  EXPECT_FALSE(ui.node(v.update)->visible);
  EXPECT_FALSE(ui.node(v.progress)->visible);
  EXPECT_FALSE(ui.node(v.bar)->visible);
  EXPECT_EQ(ui.node(v.bar)->own_alignment, static_cast<std::uint8_t>(dori_ui::css::Pos::BottomCenter));
  EXPECT_EQ(ui.node(v.bar)->margin, (dori_ui::css::Insets{0, 0, 14, 0}));
  std::vector<std::string> bar_texts;
  for (const NodeId n : ui.children(v.bar)) bar_texts.push_back(ui.text(n));
  // The select bar exists with all its parts before anything is picked, but its count has no text
  // yet.
  EXPECT_EQ(bar_texts, (std::vector<std::string>{"", "Select all", "", "Enable", "Disable", "Delete", ""}));
  EXPECT_TRUE(ui.has_class(v.list_button, "view-on"));
  EXPECT_FALSE(ui.has_class(v.grid_button, "view-on"));
  ASSERT_TRUE(ui.node(v.grid_button)->tooltip);
  EXPECT_EQ(*ui.node(v.grid_button)->tooltip->text, "Grid");
  EXPECT_TRUE(shows(v.list, "Nothing installed yet. Click \"Add\" to browse Modrinth, or \"Import file\" for a "
                            "file you downloaded."));
  // An empty folder keeps the scroll pane visible, because the hint is shown inside the list. A
  // search without a match hides the pane instead.
  EXPECT_TRUE(ui.node(v.scroll)->visible);
}

// A keystroke neither lists the folder nor builds a row: the rows of the
// listing show or hide; a refresh lists and builds again under the search.
TEST_F(InstalledView, TheSearchShowsAndHidesTheBuiltRowsAndTheRefreshKeepsIt) {
  file("sodium.jar");
  file("lithium.jar");
  const View v = build();
  // Kept to compare node ids later: equal ids prove that the rows were reused and not built again
  // with the same text.
  const std::vector<NodeId> rows = ui.children(v.list);
  ASSERT_EQ(rows.size(), 2u);
  // The file names of the visible rows from top to bottom, taken from each row's first text.
  const auto shown = [&] {
    std::vector<std::string> out;
    for (const NodeId row : ui.children(v.list)) {
      if (ui.node(row)->visible) out.push_back(texts(row).at(0));
    }
    return out;
  };
  // Each listing starts a job, so an unchanged last id means the folder was not read again.
  const std::uint64_t jobs = dori_launcher::widgets::completions::last_id();
  // Surrounding blanks and letter case don't matter: " SOD" finds "sodium.jar".
  ui.set_input_text(v.search, " SOD");
  EXPECT_EQ(dori_launcher::widgets::completions::last_id(), jobs) << "no listing";
  EXPECT_EQ(ui.children(v.list), rows) << "the same row nodes";
  EXPECT_EQ(shown(), (std::vector<std::string>{"sodium.jar"}));

  file("sodium-extra.jar");
  (*v.refresh)(ui);
  settle_jobs();
  EXPECT_EQ(ui.children(v.list).size(), 3u);
  // The new row obeys the search that was typed before the refresh. "sodium.jar" stands ahead of
  // "sodium-extra.jar", though comparing the full names byte by byte would put '-' before '.'.
  EXPECT_EQ(shown(), (std::vector<std::string>{"sodium.jar", "sodium-extra.jar"}));
  // The count covers the whole folder, three files here, and not the two the search lets through.
  EXPECT_EQ(ui.text(v.count), "3 mods");

  const std::uint64_t refreshed = dori_launcher::widgets::completions::last_id();
  ui.set_input_text(v.search, "nothing");
  EXPECT_EQ(ui.children(v.list).size(), 3u);
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(ui.node(v.scroll)->visible);
  ui.set_input_text(v.search, "");
  EXPECT_EQ(shown().size(), 3u);
  EXPECT_TRUE(ui.node(v.scroll)->visible);
  EXPECT_EQ(dori_launcher::widgets::completions::last_id(), refreshed) << "no listing";
}

// The "Not allowed on {}" badges read the saved servers, the server
// profiles and the jars: the listing's worker asks the rules, and the rows
// the UI thread builds only show the names it found.
TEST_F(InstalledView, ServerRuleBadgesAreWorkedOutWithTheListingOffTheUiThread) {
  // One saved server, so the rules are asked for one address per recorded file.
  dori::testsupport::write_file(data() / "config/servers.json",
                                R"([{"name":"A","host":"play.strict.test","port":25565}])");
  file("xray.jar");
  record("xray.jar", "X-Ray");
  file("sodium.jar");
  record("sodium.jar", "Sodium");
  // The rule source is shared by the whole process. It is copied here and put back on the last
  // line, or later tests would meet lambdas that refer to this test's dead locals.
  const ServerRuleSource kept = server_rule_source();
  // Atomic because the lambda below runs on the listing's worker while the test thread pumps.
  std::atomic<int> asked{0}, on_ui_thread{0};
  server_rule_source().profile_for = [&](const std::string& address) -> std::optional<ServerProfile> {
    ++asked;
    if (dori::thread::on_ui_thread()) ++on_ui_thread;
    if (address != "play.strict.test") return std::nullopt;
    ServerProfile strict;
    strict.id = "strict";
    strict.name = "Strict SMP";
    // The rule's value is the project id in the record of "xray.jar"; the replaced `names_file`
    // compares just these two.
    strict.forbid.push_back({"modrinth", "P-xray.jar", "X-Ray"});
    return strict;
  };
  server_rule_source().names_file = [](const ModRule& rule, const fs::path&, const InstalledAsset& r,
                                       const dori_core::modinfo::QuickModIds&) { return r.project_id == rule.value; };
  const View v = build();
  packs_test::pump_until(ui, [&] { return ui.children(v.list).size() == 2; });
  const auto badges = ui.lookup_all(v.list, ".server-rule-badge");
  ASSERT_EQ(badges.size(), 1u);
  EXPECT_EQ(ui.text(badges[0]), "Not allowed on Strict SMP");
  EXPECT_TRUE(shows(ui.children(v.list).at(1), "Not allowed on Strict SMP")) << "the X-Ray row, after Sodium";
  // Two recorded files times one server.
  EXPECT_EQ(asked.load(), 2) << "once a recorded file";
  EXPECT_EQ(on_ui_thread.load(), 0) << "the UI thread looked the servers' profiles up";
  server_rule_source() = kept;
}

// "Select all" after a search picks the shown rows only; a picked row the
// search hides is dropped from the selection.
TEST_F(InstalledView, SelectAllAfterASearchPicksOnlyTheShownRows) {
  // The names are chosen so that the search "keep" leaves the first and third row and hides the
  // one between.
  file("keep-1.jar");
  file("drop-2.jar");
  file("keep-3.jar");
  const View v = build();
  const NodeId count = ui.children(v.bar).at(0);
  // The first button in the bar. Its text switches between "Select all" and "Select none", so it
  // is found by position.
  const NodeId select_all = ui.lookup_all(v.bar, "Button").at(0);
  const std::optional<std::string> none;
  const struct {
    // An empty string is a step of its own: it clears the search, whereas no value means a press
    // of the button.
    std::optional<std::string> search;  // else a press of "Select all"
    const char* count;
    const char* select_all;
  } steps[] = {
      {none, "3 selected", "Select none"},
      {"keep", "2 selected", "Select none"},  // the hidden pick is dropped
      {none, "Pick mods", "Select all"},      // all shown picked: none
      {none, "2 selected", "Select none"},
      {"", "2 selected", "Select all"},  // drop-2.jar shows again, not picked
  };
  // The steps build on each other. Three rows are picked, "keep" drops the hidden one and leaves
  // two, a press clears them and the next picks the two shown. Clearing the search then brings
  // back a third, unpicked row, so the button offers "Select all" again.
  for (const auto& step : steps) {
    if (step.search) {
      ui.set_input_text(v.search, *step.search);
    } else {
      ui.fire_action(select_all);
    }
    EXPECT_EQ(ui.text(count), step.count) << step.search.value_or("Select all");
    EXPECT_EQ(ui.text(select_all), step.select_all) << step.search.value_or("Select all");
  }
}

// First the reading of the stored choice, then its writing by the two buttons. Blanks and line
// ends around the word are ignored, but its case counts: "Grid" is not "grid". Anything else, a
// missing or empty file included, means the list.
TEST_F(InstalledView, TheViewChoiceIsStoredAndRefills) {
  const fs::path choice = data() / "config" / "pack-view";
  const struct {
    const char* text;  // nullptr: no file
    bool grid;
  } cases[] = {{nullptr, false}, {"grid", true}, {"grid\n", true}, {" grid\n", true},
               {"Grid", false},  {"list", false}, {"", false}};
  for (const auto& c : cases) {
    // Each case starts without the file, so the missing one doesn't read what an earlier run of
    // the loop wrote.
    std::filesystem::remove(choice);
    if (c.text) dori::testsupport::write_file(choice, c.text);
    EXPECT_EQ(grid_view_chosen(data()), c.grid) << (c.text ? c.text : "missing");
  }

  // The whole folder goes, so the first click has to create "config" as well as the file.
  std::filesystem::remove_all(data() / "config");
  file("a.jar");
  const View v = build();
  ui.fire_action(v.grid_button);
  // Waits for the worker's write and for the new listing; before that neither the file nor the
  // entries are sure to be there.
  settle_jobs();
  EXPECT_EQ(dori::testsupport::read_file(choice), "grid");
  EXPECT_TRUE(ui.has_class(v.grid_button, "view-on"));
  EXPECT_FALSE(ui.has_class(v.list_button, "view-on"));
  ASSERT_EQ(ui.children(v.list).size(), 1u);
  // In grid view the list has a single child, a flow pane that holds the entries.
  EXPECT_EQ(ui.node(ui.children(v.list)[0])->kind.tag(), dori_ui::node::KindTag::FlowPane);

  ui.fire_action(v.list_button);
  settle_jobs();
  EXPECT_EQ(dori::testsupport::read_file(choice), "list");
  EXPECT_TRUE(ui.has_class(v.list_button, "view-on"));
  EXPECT_NE(ui.node(ui.children(v.list)[0])->kind.tag(), dori_ui::node::KindTag::FlowPane);

  // Quick clicks, each written on a worker: the last one is what stays.
  for (const NodeId button : {v.grid_button, v.list_button, v.grid_button}) ui.fire_action(button);
  // Checked before any job has settled: the buttons don't wait for the file to be written.
  EXPECT_TRUE(ui.has_class(v.grid_button, "view-on")) << "the buttons follow the click at once";
  settle_jobs();
  // The three writes must take effect in the order of the clicks. If "list" landed last, the file
  // would contradict the button that is lit.
  EXPECT_EQ(dori::testsupport::read_file(choice), "grid");
  EXPECT_TRUE(ui.has_class(v.grid_button, "view-on"));
  EXPECT_EQ(ui.node(ui.children(v.list)[0])->kind.tag(), dori_ui::node::KindTag::FlowPane);
}

// The stored choice is read with the folder's listing, off the UI thread
// (the guard fails a read there): a new view shows it once its first fill
// is in, buttons and entries alike.
TEST_F(InstalledView, AStoredGridShowsWithTheFirstFill) {
  dori::testsupport::write_file(data() / "config" / "pack-view", "grid\n");
  file("a.jar");
  // The lambda limits the mark to `build`, which includes waiting for the first listing. When it
  // returns, the thread is no longer marked.
  const View v = [&] {
    const auto mark = dori::thread::mark_ui_thread();  // a page is built on the UI thread
    return build();
  }();
  EXPECT_TRUE(ui.has_class(v.grid_button, "view-on"));
  EXPECT_FALSE(ui.has_class(v.list_button, "view-on"));
  ASSERT_EQ(ui.children(v.list).size(), 1u);
  EXPECT_EQ(ui.node(ui.children(v.list)[0])->kind.tag(), dori_ui::node::KindTag::FlowPane);
}

// The scroll pane stores its position as a share from 0 to 1, so the same share means another
// offset once the list's height changes. A refresh must work out a new share that keeps the
// pixels, unless the list stood at its end.
TEST_F(InstalledView, ARefreshKeepsTheScrollOffsetAndAShorterListStaysAtItsEnd) {
  // Counting from 100 gives all names the same length, and "fabric-api-999.jar" later sorts after
  // them.
  for (int i = 0; i < 40; ++i) file("fabric-api-" + std::to_string(100 + i) + ".jar");
  const View v = build();
  ui.open_window(dori_ui::ui::WindowSpec{}, v.root);
  // Entries of 40 px, as if laid out with their contents.
  const auto lay_out = [&] {
    ui.run_posted_tasks();
    for (const NodeId row : ui.children(v.list)) ui.set_min_height(row, 40);
    ui.layout();
  };
  const auto v_value = [&] { return ui.node(v.scroll)->kind.get<dori_ui::node::ScrollPaneData>()->v_value; };
  // The pixels the list can scroll: its height less that of the visible part.
  const auto overflow = [&] { return ui.node(v.list)->height - ui.viewport_bounds(v.scroll).height; };
  lay_out();
  ASSERT_GT(overflow(), 400);
  ui.set_vvalue(v.scroll, 0.5);
  // With an overflow of 1000 px the offset is 500. One more entry of 40 px makes the overflow
  // 1040, so the share must drop to about 0.481 to stay there.
  const double offset = 0.5 * overflow();

  file("fabric-api-999.jar");  // one more entry at the end
  (*v.refresh)(ui);
  settle_jobs();
  lay_out();
  EXPECT_NEAR(v_value() * overflow(), offset, 0.5);

  ui.set_vvalue(v.scroll, 1);
  // 21 of the 41 entries remain, so the old pixel offset would lie beyond the new end.
  for (int i = 0; i < 20; ++i) std::filesystem::remove(folder() / ("fabric-api-" + std::to_string(100 + i) + ".jar"));
  (*v.refresh)(ui);
  settle_jobs();
  lay_out();
  // Without an overflow there would be no end to stay at, and the check below would prove nothing.
  ASSERT_GT(overflow(), 0);
  EXPECT_EQ(v_value(), 1);
}

// For one update the kind loses its plural "s". Zero takes the counted form too, although the
// button is hidden when nothing is pending.
TEST(UpdateAllText, OneBySingularKindElseTheCount) {
  const struct {
    std::string_view kind;
    std::size_t n;
    const char* text;
  } cases[] = {{"mods", 1, "Update 1 mod"},
               {"resource packs", 1, "Update 1 resource pack"},
               {"shader packs", 3, "Update all (3)"},
               {"mods", 0, "Update all (0)"}};
  for (const auto& c : cases) EXPECT_EQ(update_all_text(c.kind, c.n), c.text);
}

TEST_F(InstalledView, PendingUpdatesShowTheButtonWithTheirNamesAndARefreshEmptiesThem) {
  file("a.jar");
  const View v = build();
  auto pending = std::make_shared<PendingUpdates>();
  // The second entry has no title, so the tooltip names it by its file.
  pending->entries = {entry("a.jar", "Alpha", "v2"), entry("b.jar", std::nullopt, "v2")};
  show_pending_count(ui, pending, "mods", v.update);
  EXPECT_TRUE(ui.node(v.update)->visible);
  EXPECT_EQ(ui.text(v.update), "Update all (2)");
  EXPECT_EQ(*ui.node(v.update)->tooltip->text, "Alpha\nb.jar");
  pending->entries.erase(pending->entries.begin());
  // The button doesn't watch the entries: each change to them needs this call to bring text,
  // tooltip and visibility up to date.
  show_pending_count(ui, pending, "mods", v.update);
  EXPECT_EQ(ui.text(v.update), "Update 1 mod");
  EXPECT_EQ(*ui.node(v.update)->tooltip->text, "b.jar");
  pending->entries.clear();
  show_pending_count(ui, pending, "mods", v.update);
  EXPECT_FALSE(ui.node(v.update)->visible);
}

// Newer versions served by the catalogue with their SHA-1.
class UpdateAll : public InstalledView {
 protected:
  // Serves a small file and returns the version that describes it. Size and SHA-1 are computed
  // from the bytes served, so a download passes its check. With `reachable` false the version
  // looks the same but its file answers 404, which makes the failure come during the run.
  ProjectVersion served(const std::string& id, const std::string& file_name, bool reachable = true) {
    const std::string bytes = "PK new " + file_name;
    ProjectVersion v;
    v.id = id;
    v.project_id = "P-" + file_name;
    v.version_number = id;
    dori_core::modrinth::VersionFile f;
    f.url = server.url("/files/" + file_name);
    f.filename = file_name;
    f.hashes = dori_core::modrinth::FileHashes{dori_core::download::sha1_hex(bytes), std::nullopt};
    f.primary = true;
    f.size = bytes.size();
    v.files = {f};
    server.route("GET", "/files/" + file_name, reachable ? Reply::text(bytes) : Reply::text("gone", 404));
    return v;
  }
};

// The failing item is the middle one, so the run has to get past it to reach the third.
TEST_F(UpdateAll, InstallsEachInTurnAndAFailureDoesNotStopTheRun) {
  std::vector<PendingUpdate> entries;
  for (const auto& [name, id, reachable] : std::vector<std::tuple<std::string, std::string, bool>>{
           {"a.jar", "v2a", true}, {"b.jar", "v2b", false}, {"c.jar", "v2c", true}}) {
    // Old and new files differ in name as well as content, so the folder's listing alone shows
    // which items were replaced.
    file(name, ContentKind::Mod, "old " + name);
    record(name, "Title " + name);
    PendingUpdate p = entry(name, "Title " + name, id);
    p.version = served(id, "new-" + name, reachable);
    entries.push_back(p);
  }
  const PackTabPtr t = tab();
  // A plain button and progress bar take the place of the toolbar's, as `update_all` gets both
  // passed in.
  const NodeId button = ui.button("Update all (3)");
  const NodeId bar = ui.progress_bar(0);
  ui.set_visible(bar, false);
  std::vector<std::string> texts;
  // Collects every text the button shows during the run, so a skipped or repeated step would be
  // noticed.
  ui.on(button, dori_ui::event::kTextChanged, [&](Ui& u, NodeId n) { texts.push_back(u.text(n)); });
  int refreshes = 0;
  bool enabled_at_refresh = false;
  const ListRefresh refresh = std::make_shared<const std::function<void(Ui&)>>([&](Ui& u) {
    ++refreshes;
    // Looks at the controls from inside the refresh: they must be back to normal before it is
    // called, not some time after.
    enabled_at_refresh = !u.node(button)->disabled && !u.node(bar)->visible;
  });
  auto pending = std::make_shared<PendingUpdates>();
  pending->entries = entries;

  update_all(ui, pending, t, refresh, button, bar);
  EXPECT_TRUE(ui.node(button)->disabled);
  EXPECT_TRUE(ui.node(bar)->visible);
  pending->entries.clear();  // the run works on its own copy
  // The refresh marks the end of the run, as it comes once for all items and not after each one.
  packs_test::pump_until(ui, [&] { return refreshes == 1; });

  EXPECT_EQ(texts, (std::vector<std::string>{"Updating 1 of 3...", "Updating 2 of 3...", "Updating 3 of 3..."}));
  EXPECT_TRUE(enabled_at_refresh);
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder())) names.insert(e.path().filename().string());
  // "a.jar" and "c.jar" have given way to their new files. The failed update leaves "b.jar" in
  // place and no partial download beside it.
  EXPECT_EQ(names, (std::set<std::string>{"new-a.jar", "b.jar", "new-c.jar"}));

  // Each item's answer is cached under its new version: the updated rows
  // find themselves current; so does the failed one, until the cache ages.
  for (const PendingUpdate& e : entries) {
    // The cache key is built from the record, so the copy gets the new version id, as the row will
    // have it after the update.
    InstalledAsset now = e.record;
    now.version_id = e.version.id;
    const auto answer = fresh_update_answer(update_check_key(t->profile, t->kind, now), dori::clock::steady_now());
    ASSERT_TRUE(answer) << e.key;
    EXPECT_EQ(answer->version->id, e.version.id);
  }
}

TEST_F(UpdateAll, ProgressStandsForTheItemsDone) {
  const ProjectVersion first = served("v2a", "new-a.jar");
  const ProjectVersion second = served("v2b", "new-b.jar");
  auto pending = std::make_shared<PendingUpdates>();
  pending->entries = {entry("a.jar", "A", "v2a"), entry("b.jar", "B", "v2b")};
  pending->entries[0].version = first;
  pending->entries[1].version = second;
  const NodeId button = ui.button("");
  const NodeId bar = ui.progress_bar(0);
  std::vector<double> seen;
  // Listens to the bar itself, since values that last only between two pumps would be missed by
  // looking at it afterwards.
  ui.on(bar, dori_ui::event::kValueChanged, [&](Ui& u, NodeId n) {
    seen.push_back(u.node(n)->kind.get<dori_ui::node::ProgressData>()->progress);
  });
  bool done = false;
  update_all(ui, pending, tab(), std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { done = true; }), button,
             bar);
  packs_test::pump_until(ui, [&] { return done; });
  ASSERT_FALSE(seen.empty());
  // Values may repeat, but the bar must never go back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);
  // Compared exactly, which is sound because one of two items is 0.5 without rounding.
  EXPECT_TRUE(std::find(seen.begin(), seen.end(), 0.5) != seen.end()) << "the first item done is half of two";
}

TEST_F(UpdateAll, NothingPendingDoesNothing) {
  const View v = build();
  // Taken after `build`, so the first listing's job is not mistaken for one started by the click.
  const auto job = widgets::completions::last_id();
  // With nothing pending the button is hidden. It is shown by hand so that the click reaches its
  // action, which must return without locking the button or starting a job.
  ui.set_visible(v.update, true);
  ui.fire_action(v.update);
  EXPECT_FALSE(ui.node(v.update)->disabled);
  EXPECT_FALSE(ui.node(v.progress)->visible);
  EXPECT_EQ(widgets::completions::last_id(), job);
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
