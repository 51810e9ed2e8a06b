/*
 * Tests the launcher's search at three levels: the plain functions that filter, step and size, the
 * index built from files in a temporary data folder, and the live field with its popup. SearchDesk
 * drives the field with key, text and pointer events and reads the outcome back from the node
 * tree. Focusing only posts a refresh, so the popup appears once the posted tasks have run, while
 * typing and Down open it at once. Most expected numbers follow from rows 46 high and a popup that
 * shows nine of them.
 */
#include "dori/launcher/shell/home_search.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::shell::home_search {
namespace {

namespace key = dori_ui::event::key;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Keeps order and duplicates, so a comparison also checks the order of the results.
std::vector<std::string> titles(const std::vector<SearchEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.title);
  return out;
}

TEST(HomeSearch, EveryWordMatchesTitleSubtitleOrKeywordsInIndexOrder) {
  // The entries have neither action nor icon, since filtering looks at the texts alone.
  const std::vector<SearchEntry> index = {
      {"Survival", "Fabric 1.21.4", "1.21.4 fabric", nullptr, nullptr},
      {"Servers", "Page", "multiplayer", nullptr, nullptr},
      {"Old world", "Fabric 1.20.1", "1.20.1 fabric", nullptr, nullptr},
      {"Home", "Page", "start", nullptr, nullptr},
      {"\u00c9t\u00e9 \u00e0 Paris", "Fabric 1.21", "", nullptr, nullptr},
  };
  // Words match as parts of the text and in any order: "1.21 fabric" finds Survival through
  // "1.21.4" but not Old world, whose version is 1.20.1. A query of nothing but white space, the
  // no-break space included, has no words and lets every entry through.
  const struct {
    const char* query;
    std::vector<std::string> want;
  } cases[] = {
      {"", {"Survival", "Servers", "Old world", "Home", "\u00c9t\u00e9 \u00e0 Paris"}},
      {" \t\u00a0", {"Survival", "Servers", "Old world", "Home", "\u00c9t\u00e9 \u00e0 Paris"}},
      {"  SERVERS  ", {"Servers"}},
      {"1.21 fabric", {"Survival", "\u00c9t\u00e9 \u00e0 Paris"}},
      {"fabric 1.21", {"Survival", "\u00c9t\u00e9 \u00e0 Paris"}},
      {"fabric 1.21.4", {"Survival"}},
      {"\u00c9T\u00c9", {"\u00c9t\u00e9 \u00e0 Paris"}},              // full Unicode lower-casing
      {"paris\u3000\u00e9t\u00e9", {"\u00c9t\u00e9 \u00e0 Paris"}},  // split at Unicode white space
      {"page", {"Servers", "Home"}},
      {"nothing here", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(titles(filter(index, c.query)), c.want) << "'" << c.query << "'";
}

// step picks the next index and scroll_position turns it into a scroll value from 0 to 1. With n =
// 0 the step stays at 0 instead of wrapping by a count of zero.
TEST(HomeSearch, UpAndDownWrapAndScrollOnlyLongLists) {
  const struct {
    std::size_t selected;
    std::size_t n;
    bool down;
    std::size_t want;
    double scroll;
  } cases[] = {
      {11, 12, true, 0, 0.0},   // Down on the last wraps to the top
      {0, 12, false, 11, 1.0},  // Up on the first selects the last, scrolled down
      {4, 5, true, 0, 0.0},     // a short list stays at the top
      {0, 5, false, 4, 0.0},
      {0, 0, true, 0, 0.0},     // nothing to move between
  };
  for (const auto& c : cases) {
    const std::size_t next = step(c.selected, c.n, c.down);
    EXPECT_EQ(next, c.want) << c.selected << "/" << c.n;
    // Fed with the result of step, as a key press would do: from 11 of 12, Down gives 0 and so the
    // top.
    EXPECT_DOUBLE_EQ(scroll_position(next, c.n), c.scroll) << c.selected << "/" << c.n;
  }
}

TEST(HomeSearch, PopupHeightShowsNineRowsAtMost) {
  // No results still take one row for the message: 46 + 12 = 58. Twelve results are capped at nine
  // rows: 9 x 46 + 12 = 426.
  EXPECT_EQ(popup_height(0), 58);
  EXPECT_EQ(popup_height(5), 5 * 46 + 12);
  EXPECT_EQ(popup_height(12), 426);
}


// Two profiles, a recent start of the first straight into a server, and two
// saved servers: one of that profile (the start's address in other letter
// case), one of none on another port.
void write_data(const std::filesystem::path& data) {
  // A failed save ends only this lambda, so the test goes on but is marked as failed.
  const auto profile = [&](const char* id, const char* name, const char* version, std::int64_t created) {
    dori_core::instance::Instance p;
    p.id = id;
    p.name = name;
    p.mc_version = version;
    // The creation times decide the order of the profiles in the index: Creative has 2 and comes
    // before Survival with 1.
    p.created_at_epoch_millis = created;
    ASSERT_TRUE(dori_core::instance::Instance::save(data, p));
  };
  profile("p1", "Survival", "1.21.4", 1);
  profile("p2", "Creative", "1.20.1", 2);
  // The second start names a profile that does not exist, and the index must leave it out.
  dori::testsupport::write_file(data / "config/quick_launch.json",
                                R"([{"instanceId":"p1","serverAddress":"PLAY.example.net","lastLaunchedEpochMillis":5},
                                    {"instanceId":"gone","lastLaunchedEpochMillis":4}])");
  // Test box also names an unknown profile, but a saved server stays in the index and merely loses
  // the profile's part of its texts.
  dori::testsupport::write_file(data / "config/servers.json",
                                R"([{"id":"a","name":"Hub","host":"play.example.net","port":25565,"instanceId":"p1"},
                                    {"id":"b","name":"Test box","host":"mc.test","port":25566,"instanceId":"nobody"}])");
}

// Only the data folder is set, so everything the index reads is what the test wrote there.
dori_core::Env search_env(const dori::testsupport::TempDir& dir) {
  dori_core::Env env;
  env.data_dir = dir.path();
  return env;
}

// Leaves out the action and the icon, which are callables and cannot be compared; the tests check
// those for presence instead.
std::vector<std::array<std::string, 3>> texts(const std::vector<SearchEntry>& entries) {
  std::vector<std::array<std::string, 3>> out;
  for (const auto& e : entries) out.push_back({e.title, e.subtitle, e.keywords});
  return out;
}

TEST(HomeSearchIndex, TargetsServersPagesInOrderFromTheDataFolder) {
  dori::testsupport::TempDir dir;
  write_data(dir.path());
  const std::vector<SearchEntry> index = build_index(read_data(search_env(dir)));
  // One recent target, two profiles and two servers make the five entries ahead of the pages.
  ASSERT_EQ(index.size(), 5 + PAGES.size());
  // The port appears only when it is not 25565, hence "mc.test:25566" but a bare
  // "play.example.net". Test box has no profile to add, which leaves its keywords ending in a
  // space.
  const std::vector<std::array<std::string, 3>> want = {
      {"PLAY.example.net", "via Survival  \u00b7  1.21.4", "Survival 1.21.4 PLAY.example.net"},
      {"Creative", "Fabric 1.20.1", "1.20.1 fabric"},  // newest profile first
      {"Survival", "Fabric 1.21.4", "1.21.4 fabric"},
      {"Hub", "play.example.net  \u00b7  Survival 1.21.4", "play.example.net Survival 1.21.4"},
      {"Test box", "mc.test:25566", "mc.test "},
  };
  const auto all = texts(index);
  EXPECT_EQ(std::vector(all.begin(), all.begin() + 5), want);
  EXPECT_EQ(index[5].title, "Home");
  EXPECT_EQ(index.back().title, "My profile");
  for (const auto& e : index) EXPECT_TRUE(e.action && e.icon) << e.title;
  // The target and Hub carry 1.21.4 too, but none of their texts says Fabric, so only the profile
  // is left.
  EXPECT_EQ(titles(filter(index, "1.21 fabric")), std::vector<std::string>{"Survival"});
  // The second hit does not have the word in its title, so it is found through its other texts.
  EXPECT_EQ(titles(filter(index, "  SERVERS ")), (std::vector<std::string>{"Servers", "Switch from another client"}));
}

TEST(HomeSearchIndex, AMissingServersFileIsAnEmptyListAndStaysMissing) {
  dori::testsupport::TempDir dir;
  const SearchData data = read_data(search_env(dir));
  EXPECT_TRUE(data.targets.empty());
  EXPECT_TRUE(data.servers.empty());
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir / "config/servers.json"));
  // With no data at all, the pages are the whole index.
  EXPECT_EQ(titles(build_index(data)).size(), PAGES.size());
}

// The catalogue's items of every kind the search offers, each once in the
// store and once out of it: the ones in the store follow the pages, kind by
// kind in the order wings, cloaks, kill effects, shields, auras.
TEST(HomeSearchIndex, StoreItemsFollowThePagesKindByKind) {
  dori::testsupport::TempDir dir;
  const auto item = [](const char* id, const char* type, const char* name, bool in_store) {
    return dori_core::Json{{"id", id}, {"type", type}, {"name", name}, {"inStore", in_store}};
  };
  // The kinds are written in the reverse of the expected order, so the order of the index cannot
  // come from the file.
  dori::testsupport::write_file(
      dir / "cache/cosmetics/launcher-catalog.json",
      dori_core::Json{{"items",
                       {item("aura_orbit", "aura", "Orbit", true), item("shield_oak", "shield", "Oak Shield", true),
                        item("shield_old", "shield", "Old Shield", false),
                        item("killfx_shatter", "killfx", "Shatter", true), item("cape_ember", "cape", "Ember", true),
                        item("cape_gone", "cape", "Gone", false), item("wings_angel", "wings", "Angel Wings", true),
                        item("wings_bat", "wings", "Bat Wings", false)}}}
          .dump());
  const std::vector<SearchEntry> index = build_index(read_data(search_env(dir)));
  // Five of the eight items are in the store; the other three must not add entries.
  ASSERT_EQ(index.size(), PAGES.size() + 5);
  const std::vector<std::array<std::string, 3>> want = {
      {"Angel Wings", "Store \u00b7 Wings", "wings store item"},
      {"Ember", "Store \u00b7 Cloak", "cloak store item"},
      {"Shatter", "Store \u00b7 Kill effect", "kill effect store item"},
      {"Oak Shield", "Store \u00b7 Shield", "shield store item"},
      {"Orbit", "Store \u00b7 Aura", "aura store item"},
  };
  const auto all = texts(index);
  // Compared from the end, which also proves that nothing follows the store items.
  EXPECT_EQ(std::vector(all.end() - 5, all.end()), want);
  for (const auto& e : index) EXPECT_TRUE(e.action && e.icon) << e.title;
  // The Store page matches both words as well, and it comes first because pages precede items.
  EXPECT_EQ(titles(filter(index, "store wings")), (std::vector<std::string>{"Store", "Angel Wings"}));
  EXPECT_EQ(titles(filter(index, "shield")), (std::vector<std::string>{"Oak Shield"}));
}

// A window 1000 x 700 with the search field at its top left, searching a
// fixed index of `n` entries "Entry 0".."Entry n-1" whose actions and built
// icons are counted.
struct SearchDesk {
  Ui ui;
  NodeId field;
  // An index into ui.windows(), not a node.
  std::size_t window = 0;
  std::vector<std::string> chosen;
  // Counts how often the field asked for its index, which is how a test sees that a refresh did or
  // did not happen.
  int index_calls = 0;
  int icons_built = 0;

  // The callbacks hold this object's address, so a desk must not be copied or moved after it is
  // built.
  explicit SearchDesk(std::size_t n, double field_width = 250) {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    std::vector<SearchEntry> index;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string title = "Entry " + std::to_string(i);
      // Even and odd entries differ in their subtitle, so the query "Odd" keeps exactly half of an
      // even count.
      index.push_back({title, i % 2 ? "Odd" : "Even", "word", std::make_shared<const std::function<void(Ui&)>>(
                                                                 [this, title](Ui&) { chosen.push_back(title); }),
                       std::make_shared<const std::function<NodeId(Ui&)>>([this](Ui& u) {
                         ++icons_built;
                         return u.region();
                       })});
    }
    // The field asks this callback for its entries instead of holding a fixed list.
    field = create(ui, [this, index](Ui&, NodeId) {
      ++index_calls;
      return index;
    });
    ui.set_pref_width(field, field_width);
    const NodeId root = ui.vbox({ui.hbox({field}, 0)}, 0);
    ui.set_pref_size(root, 1000, 700);
    window = dori_ui::testing::add_window(ui, root);
    // No real window system is behind this, so size and focus are set by hand. The layout that
    // follows gives the field the bounds that the popup is placed by.
    ui.windows()[window].width = 1000;
    ui.windows()[window].height = 700;
    ui.windows()[window].system_focus = true;
    ui.layout();
  }

  void key(dori_ui::event::Key k) { dori_ui::event::handle_key_event(ui, window, k, true, {}); }
  void type(std::string_view text) { dori_ui::event::handle_typed_text(ui, window, text); }
  // Focusing only posts the refresh; running the tasks is what opens the popup.
  void focus() {
    ui.focus(field);
    ui.run_posted_tasks();
  }
  // popup_nodes gives the scroll pane first and the list of rows second, or nothing while the
  // popup is closed.
  bool open() const { return popup_nodes(ui, field).has_value(); }
  std::vector<NodeId> rows() const { return open() ? ui.children(popup_nodes(ui, field)->second) : std::vector<NodeId>{}; }
  // The entries the built rows show ("Entry 7" is 7), in list order.
  std::vector<std::size_t> built() const {
    // In a row, child 0 holds the icon and child 1 the texts, title first. Cutting six characters
    // drops "Entry ". Not for a search without results, whose single row is just a message.
    std::vector<std::size_t> out;
    for (const NodeId r : rows()) {
      const NodeId title = ui.children(ui.children(r).at(1)).at(0);
      out.push_back(std::stoul(ui.text(title).substr(6)));
    }
    return out;
  }
  // The entries whose built rows are highlighted.
  std::vector<std::size_t> highlighted() const {
    // rows() and built() run in the same order, so one index serves both. A selected entry whose
    // row is not built does not show up here.
    std::vector<std::size_t> out;
    const std::vector<NodeId> r = rows();
    const std::vector<std::size_t> entries = built();
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (ui.has_class(r[i], "search-row-selected")) out.push_back(entries[i]);
    }
    return out;
  }
  // Needs an open popup, since the optional is not checked.
  const dori_ui::node::ScrollPaneData& pane() const {
    return *ui.node(popup_nodes(ui, field)->first)->kind.get<dori_ui::node::ScrollPaneData>();
  }
};

TEST(HomeSearchField, FocusOpensEveryEntryWithTheFirstHighlighted) {
  SearchDesk desk(12, 200);
  EXPECT_FALSE(desk.open());
  desk.ui.focus(desk.field);
  EXPECT_FALSE(desk.open()) << "the refresh runs after the focus event, not inside it";
  desk.ui.run_posted_tasks();
  ASSERT_TRUE(desk.open());
  EXPECT_EQ(result_count(desk.ui, desk.field), 12u);
  EXPECT_EQ(desk.highlighted(), std::vector<std::size_t>{0});
  EXPECT_EQ(desk.pane().pref_viewport_height, 426);
  EXPECT_EQ(desk.pane().pref_viewport_width, 280) << "a field 200 wide gets a popup 280 wide";
  const auto field = desk.ui.bounds_in_window(desk.field);
  const auto& popup = desk.ui.popups().back();
  EXPECT_EQ(popup.x, field.x);
  // The popup starts at the field's left edge, 4 below its bottom.
  EXPECT_EQ(popup.y, field.y + field.height + 4);
}

// Half open: range(2, 14) is 2 to 13.
std::vector<std::size_t> range(std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < to; ++i) out.push_back(i);
  return out;
}

// The popup builds only the rows its scroll position shows, with one to
// spare on either side, each with its icon (a server's favicon is a ping);
// scrolling builds the rows coming into view and keeps the others.
TEST(HomeSearchField, OnlyTheRowsInViewAreBuiltWithTheirIcons) {
  // The same counts must hold for 30 and for 300 entries, which shows that the work depends on the
  // view and not on the length of the list.
  for (const std::size_t n : {30u, 300u}) {
    SCOPED_TRACE(n);
    SearchDesk desk(n);
    desk.focus();
    ASSERT_EQ(result_count(desk.ui, desk.field), n);
    // Nine rows take 414 of the 426, so the tenth begins in view; with one spare below that makes
    // 11. There is no row above the first to spare.
    EXPECT_EQ(desk.built(), range(0, 11)) << "nine rows in view, the top of the tenth and one more";
    EXPECT_EQ(desk.icons_built, 11);
    for (const NodeId row : desk.rows()) EXPECT_FALSE(desk.ui.children(desk.ui.children(row).front()).empty());

    // Three rows down: rows 2..13 are built, of them 11..13 anew.
    const double below = static_cast<double>(n) * 46 + 10 - 426;
    // The scroll value is a fraction, so 144 / below moves the list by 144, or three rows of 46
    // and 6 more. Row 3 is then the first in view and row 2 the spare above it.
    desk.ui.set_vvalue(popup_nodes(desk.ui, desk.field)->first, 144 / below);
    EXPECT_EQ(desk.built(), range(2, 14));
    // Rows 2 to 10 are kept with their icons, so only three are added to the 11.
    EXPECT_EQ(desk.icons_built, 14);

    desk.ui.set_vvalue(popup_nodes(desk.ui, desk.field)->first, 1.0);
    EXPECT_EQ(desk.built(), range(n - 11, n)) << "scrolled to the end";
    // The last 11 rows share none with 2 to 13, even for 30 entries where they are 19 to 29: 14 +
    // 11 = 25.
    EXPECT_EQ(desk.icons_built, 25);
    desk.ui.layout();
    const auto& list = *desk.ui.node(popup_nodes(desk.ui, desk.field)->second);
    // The rows that are not built must still take up their height, or the scroll position would
    // mean something else after each build.
    EXPECT_DOUBLE_EQ(list.height, below + 426) << "the list is as high as with every row";

    desk.type("Odd");  // new results: only those in view are built
    EXPECT_EQ(result_count(desk.ui, desk.field), n / 2);
    EXPECT_LE(desk.rows().size(), 12u);
    // No row of the earlier results is reused: every row now shown has built its icon anew.
    EXPECT_EQ(desk.icons_built, 25 + static_cast<int>(desk.rows().size()));
  }
}

TEST(HomeSearchField, UpAndDownWrapAndScroll) {
  const struct {
    std::size_t n;
    std::vector<dori_ui::event::Key> keys;
    std::size_t selected;
    // In long lists the value is the selection over the last index, so entry 2 of 12 gives 2 / 11.
    double vvalue;
  } cases[] = {
      {12, {key::kUp}, 11, 1.0},                       // Up on the first: the last, scrolled down
      {12, {key::kUp, key::kDown}, 0, 0.0},            // Down on the last wraps to the top
      {12, {key::kDown, key::kDown}, 2, 2.0 / 11.0},   // long lists follow the selection
      {5, {key::kUp}, 4, 0.0},                         // short lists stay at the top
      {5, {key::kDown, key::kDown, key::kDown}, 3, 0.0},
  };
  for (const auto& c : cases) {
    SearchDesk desk(c.n);
    desk.focus();
    for (const auto k : c.keys) desk.key(k);
    EXPECT_EQ(selected(desk.ui, desk.field), c.selected) << c.n;
    // This also proves that the selected row was scrolled into view, since only built rows can be
    // highlighted.
    EXPECT_EQ(desk.highlighted(), std::vector<std::size_t>{c.selected}) << c.n;
    EXPECT_DOUBLE_EQ(desk.pane().v_value, c.vvalue) << c.n;
    EXPECT_EQ(desk.ui.text(desk.field), "") << "the keys never reach the field's editing";
  }
}

TEST(HomeSearchField, TypingFiltersAndNothingMatchingShowsTheText) {
  SearchDesk desk(12);
  desk.focus();
  // Moves the selection off the first entry, so that the reset after typing can be seen.
  desk.key(key::kDown);
  desk.type("Odd");
  EXPECT_EQ(desk.rows().size(), 6u);
  EXPECT_EQ(selected(desk.ui, desk.field), 0u) << "a text change starts at the first again";
  desk.ui.set_text(desk.field, "  ZZZ q ");
  ASSERT_EQ(desk.rows().size(), 1u);
  // The message trims the outer spaces but keeps the letter case as typed.
  EXPECT_EQ(desk.ui.text(desk.rows()[0]), "Nothing matches \"ZZZ q\"");
  EXPECT_EQ(desk.pane().pref_viewport_height, 58);
  // With no results there is nothing to move to or choose: the keys must neither close the popup
  // nor run an action.
  for (const auto k : {key::kDown, key::kUp, key::kEnter}) desk.key(k);
  EXPECT_TRUE(desk.open());
  EXPECT_TRUE(desk.chosen.empty());
}

TEST(HomeSearchField, EnterAndClickChooseCloseAndEmptyTheField) {
  for (const bool click : {false, true}) {
    SearchDesk desk(12);
    desk.focus();
    desk.type("Entry 1");  // Entry 1, Entry 10, Entry 11
    // Selects the second of the three results, Entry 10. The click below takes the third, so it
    // has to go by the row clicked and not by the selection.
    desk.key(key::kDown);
    const int calls = desk.index_calls;
    if (click) {
      // The rows need their positions before the pointer can hit one.
      desk.ui.layout();
      dori_ui::testing::Pointer{desk.ui, desk.window}.click(desk.rows()[2]);
    } else {
      desk.key(key::kEnter);
    }
    EXPECT_EQ(desk.chosen, std::vector<std::string>{click ? "Entry 11" : "Entry 10"}) << click;
    EXPECT_FALSE(desk.open()) << click;
    EXPECT_EQ(desk.ui.text(desk.field), "") << click;
    EXPECT_EQ(desk.index_calls, calls) << "emptying the field does not refresh";
    // A refresh posted while closing would open the popup again here.
    desk.ui.run_posted_tasks();
    EXPECT_FALSE(desk.open()) << click;
    desk.ui.focus(desk.field);  // a click on a row may have taken the focus
    desk.type("E");
    EXPECT_TRUE(desk.open()) << "typing again opens it";
  }
}

TEST(HomeSearchField, EscapeAndOutsideClickCloseAndTypingOpensANewPopup) {
  SearchDesk desk(3);
  desk.focus();
  // Kept to tell later whether a new popup was made or the old one came back.
  const NodeId first = popup_nodes(desk.ui, desk.field)->first;
  desk.key(key::kEscape);
  EXPECT_FALSE(desk.open());
  desk.key(key::kDown);
  ASSERT_TRUE(desk.open()) << "Down with no popup opens it";
  // The popup hangs under the field at the top left, so this point near the bottom right is well
  // outside it.
  dori_ui::testing::Pointer{desk.ui, desk.window}.click_at(900, 650);
  EXPECT_FALSE(desk.open()) << "a click outside closes it";
  desk.type("e");
  ASSERT_TRUE(desk.open());
  EXPECT_NE(popup_nodes(desk.ui, desk.field)->first, first);
  desk.type("n");
  EXPECT_EQ(desk.ui.popups().size(), 1u) << "typing reuses the open popup";
  // The check for freed nodes comes after the posted tasks have run, not straight after closing.
  desk.ui.run_posted_tasks();
  EXPECT_FALSE(desk.ui.live(first)) << "a closed popup's nodes are freed";
}

// The popup takes the arrow keys for itself, but editing keys must still reach the field.
TEST(HomeSearchField, BackspaceWhileThePopupIsOpenStillEdits) {
  SearchDesk desk(3);
  desk.focus();
  desk.type("En");
  desk.key(key::kBackspace);
  EXPECT_EQ(desk.ui.text(desk.field), "E");
}

}  // namespace
}  // namespace dori_launcher::shell::home_search
