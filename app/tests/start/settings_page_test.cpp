// The Settings page as the rail opens it, headless in the main window's
// shell at 1280 x 800 and scale 1, for a launcher 1.6.3 on a 16 GB PC: its
// ten cards in two balanced columns, the row builder, the search, what each
// card shows and what its controls store; the page's tree and picture; what
// building it and a search keystroke cost.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/files/detail.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/game_command.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/settings/interface_prefs.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/guards.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/screens/settings/backdrop_picker/card.hpp"
#include "dori/launcher/screens/settings/cards.hpp"
#include "dori/launcher/screens/settings/launcher_tour.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/settings/update_check.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/guarded_tree.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"
#include "paint/paint_fixture.hpp"
#include "start/fake_opener.hpp"
#include "start/primary_click.hpp"
#include "start/describe_fixture.hpp"
#include "start/page_reads.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori_core::settings::Settings;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// 17'179'869'184 is 16 × 2^30 bytes. The three functions share the signature that ScopedMemory
// takes, so a test picks its PC by passing one of them.
std::uint64_t sixteen_gb() { return 17'179'869'184ull; }
// The ull suffix matters: 4 × 2^30 is 2^32, one more than a 32-bit unsigned int can hold.
std::uint64_t four_gb() { return 4ull << 30; }
// A reading of zero bytes. The memory card test expects the page to go on as for an 8 GB PC then,
// not to show 0 GB.
std::uint64_t no_memory() { return 0; }

// The PC's memory as the page reads it while this lives.
struct ScopedMemory {
  // The source that was in force before this object. The destructor puts it back, so nested
  // objects must end in the reverse order of their making, as scoped variables do.
  dori_core::launch::InstalledMemoryFn before;
  explicit ScopedMemory(dori_core::launch::InstalledMemoryFn source)
      : before(dori_core::launch::set_installed_memory_source(source)) {}
  ~ScopedMemory() { dori_core::launch::set_installed_memory_source(before); }
};

// Member order is part of the contract. The build and the memory source are declared before the
// shell, so they are in force while the shell is constructed and until it has been destroyed. The
// log folder comes last and is the first member to go, after the destructor body has taken the log
// path off it.
struct SettingsWorld : PageReads<SettingsWorld> {
  ScopedBuild build;
  ScopedMemory memory;
  BuiltShell shell;
  dori::testsupport::TempDir logs;

  // The defaults give a 1.6.3 build that is no tester build, an unscripted shell and a 16 GB PC.
  // Passing true for scripted gives the shell with motion reduced, in which the page's cards are
  // built at once and not over several frames.
  explicit SettingsWorld(Build b = {"1.6.3", false}, bool scripted = false,
                         dori_core::launch::InstalledMemoryFn pc = sixteen_gb)
      : build(std::move(b)), memory(pc), shell(scripted) {
    // The log path is shared by the whole process. Pointing it at this world's own folder keeps
    // lines of other tests out of what log() returns.
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    ui().set_window_size(shell.handles.window, 1280, 800);
  }
  // Motion is settled while the shell still exists, since members are destroyed only after this
  // body. The log path is then cleared before its folder is deleted. The check is an EXPECT
  // because gtest's fatal assertions cannot be used in a destructor.
  ~SettingsWorld() {
    EXPECT_TRUE(shell.settle_motion());
    dori_system::log::set_log_path({});
  }

  fs::path data() { return shell.data_dir(); }
  fs::path settings_file() { return data() / "config/launcher-settings.json"; }
  // The file once the controls' changes are written.
  dori_core::Json stored() {
    // A control's change may still be waiting to be written when its action returns. Without the
    // flush the file could hold the state from before the click.
    dori_core::settings::Settings::flush_changes();
    return dori_core::Json::parse(dori::testsupport::read_file(settings_file()));
  }
  std::string log() {
    dori_core::flush_log();  // lines still on their way are written
    return dori::testsupport::read_or_empty(logs.path() / "launcher.log");
  }

  NodeId open() { return open_page("settings"); }
  // Cards come in tree order, so those of the left column precede those of the right one. Cards
  // hidden by the search are included; shown() is the method that leaves them out.
  std::vector<NodeId> cards() { return ui().lookup_all(page(), ".settings-card"); }
  // Relies on the title label being the card's first child, so the card must have at least one
  // child.
  std::string title_of(NodeId card) { return ui().text(ui().children(card).front()); }
  // Finds a card by its exact title. An unknown title records a failure that names it and returns
  // an empty id, so the test runs on and the first message tells which title was wrong.
  NodeId card(const std::string& title) {
    for (const NodeId c : cards()) {
      if (title_of(c) == title) return c;
    }
    ADD_FAILURE() << title;
    return {};
  }
  std::vector<NodeId> rows(NodeId card) { return ui().lookup_all(card, ".settings-row"); }
  std::string row_title(NodeId row) { return ui().text(ui().lookup_all(row, ".settings-row-label").front()); }
  // Looks for the hint only in the row's first child, the text side, so nothing among the controls
  // can be taken for it. The result is empty when the row has no hint label.
  std::string row_hint(NodeId row) {
    const std::vector<NodeId> hints = ui().lookup_all(ui().children(row).front(), ".settings-row-hint");
    return hints.empty() ? "" : ui().text(hints.front());
  }
  // An empty result means either that the row has no tooltip or that its tooltip has no text.
  // Tests that must tell the two apart look at the node itself, as RowBuilder does.
  std::string row_tooltip(NodeId row) {
    const auto& tip = ui().node(row)->tooltip;
    return tip && tip->text ? *tip->text : "";
  }
  std::vector<std::string> row_titles(NodeId card) {
    std::vector<std::string> out;
    for (const NodeId r : rows(card)) out.push_back(row_title(r));
    return out;
  }
  // Searches the whole page, hidden rows included, and returns the first match in tree order. A
  // title used in two cards would therefore reach only the earlier row. A miss is reported as in
  // card().
  NodeId row(const std::string& title) {
    for (const NodeId r : ui().lookup_all(page(), ".settings-row")) {
      if (row_title(r) == title) return r;
    }
    ADD_FAILURE() << title;
    return {};
  }
  // The controls of the row titled `title`, in order.
  std::vector<NodeId> controls(const std::string& title) { return ui().children(ui().children(row(title)).back()); }
  // Position 0 is the leftmost control: for "Amount" 0 is the slider and 1 its value label. An
  // index past the end throws std::out_of_range through at(), which gtest reports as a failure.
  NodeId control(const std::string& title, std::size_t at = 0) { return controls(title).at(at); }
  NodeId search() { return first(".topbar-search-field"); }
  // Replaces the field's whole text, so typing "ram" and then "Voice" searches for "Voice" alone.
  // The layout afterwards brings the tree up to date with the rows the query has shown or hidden.
  void type(const std::string& query) {
    ui().set_text(search(), query);
    ui().layout();
  }
  // Each shown card's title with its shown rows' titles.
  std::vector<std::vector<std::string>> shown() {
    // One line per visible card, with the title first and then the visible rows, for example
    // {"Memory & performance", "RAM"}. A card with only its title in the line has no visible row.
    std::vector<std::vector<std::string>> out;
    for (const NodeId c : cards()) {
      if (!ui().node(c)->visible) continue;
      std::vector<std::string> line{title_of(c)};
      for (const NodeId r : rows(c)) {
        if (ui().node(r)->visible) line.push_back(row_title(r));
      }
      out.push_back(line);
    }
    return out;
  }
  // A player's click on a check box: it switches, then runs its action.
  void flip(NodeId box) {
    // The state changes before the action runs, so an action that reads the box sees the new
    // value. Firing the action first would hand it the old one.
    ui().set_selected(box, !widgets::is_selected(ui(), box));
    ui().fire_action(box);
  }
  // Copies the value into a string of its own, so tests can compare it with a literal. With no
  // value the result is nullopt, which equals no literal.
  std::optional<std::string> combo(NodeId c) {
    const auto v = ui().combo_value(c);
    return v ? std::optional<std::string>(*v) : std::nullopt;
  }
};

TEST(SettingsPage, TenCardsInTwoBalancedColumns) {
  SettingsWorld w;
  w.open();
  EXPECT_EQ(w.shell.app->state().borrow()->page, "settings");
  const std::vector<NodeId> cards = w.cards();
  ASSERT_EQ(cards.size(), 10u);
  // The first and last cards in tree order stand in different columns when both columns are
  // filled, so their parents are the two columns. The next two checks prove it: the ids differ,
  // and the shared parent has exactly these two children, left before right.
  const NodeId left = *w.ui().node(cards.front())->parent;
  const NodeId right = *w.ui().node(cards.back())->parent;
  ASSERT_NE(left, right);
  EXPECT_EQ(w.ui().children(*w.ui().node(left)->parent), (std::vector<NodeId>{left, right}));
  std::vector<std::vector<std::string>> placed;
  double weights[2] = {0, 0};
  for (const NodeId column : {left, right}) {
    placed.emplace_back();
    for (const NodeId c : w.ui().children(column)) {
      placed.back().push_back(w.title_of(c));
      // A new entry was just added to placed, so its size less one is the index of the column
      // being walked: 0 for the left, 1 for the right. The heights are those of the laid-out
      // cards.
      weights[placed.size() - 1] += w.ui().node(c)->height;
    }
  }
  // Each column keeps the order of the card list; together they are all ten.
  std::vector<std::string> all = placed[0];
  // The count is taken over both columns, so a card missing from each of them would show up as
  // fewer than ten.
  all.insert(all.end(), placed[1].begin(), placed[1].end());
  const std::vector<std::string> order = {"Updates & system", "Appearance", "Sound & guides", "Voice chat",
                                          "Memory & performance", "Controls", "AI Access", "Account", "Files", "About"};
  EXPECT_EQ(all.size(), 10u);
  for (const auto& column : placed) {
    std::vector<std::size_t> at;
    // Turns each title into its position in the card list. A title that is not in the list gives
    // order.size(), which could still pass the sorting check at the end of a column; the bound
    // check below catches it.
    for (const std::string& t : column) at.push_back(std::find(order.begin(), order.end(), t) - order.begin());
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << ::testing::PrintToString(column);
    for (const std::size_t i : at) EXPECT_LT(i, order.size());
  }
  // The first card goes left because both columns are empty, the second right because that column
  // is then the lighter one.
  EXPECT_EQ(placed[0].front(), "Updates & system");
  EXPECT_EQ(placed[1].front(), "Appearance");
  // Balanced by height: neither column ends far above the other (by rows
  // the left one ended 670 px above the right).
  EXPECT_LT(std::abs(weights[0] - weights[1]), 0.25 * std::max(weights[0], weights[1]))
      << ::testing::PrintToString(placed[0]) << " | " << ::testing::PrintToString(placed[1]) << " (" << weights[0]
      << " and " << weights[1] << ")";
  // The search field at the header's right end.
  const NodeId field = w.search();
  EXPECT_EQ(w.ui().input_prompt(field), "Search settings");
  EXPECT_EQ(w.ui().text(field), "");
}

TEST(SettingsPage, ColumnBalancing) {
  SettingsWorld w;
  Ui& ui = w.ui();
  // A card of that preferred height, in rows of 10; -1: a card that is gone.
  const auto card = [&](int height) {
    // A box with spacing 0, so its preferred height is exactly the sum of its rows: card(30) has
    // three rows and weighs 30. For -1 the integer division gives 0 and no row is added.
    const NodeId c = ui.vbox({}, 0);
    for (int i = 0; i < height / 10; ++i) {
      const NodeId r = ui.region();
      ui.set_pref_height(r, 10);
      ui.insert_child(c, Ui::kEnd, r);
    }
    // The id is still returned after the removal. Looking it up then gives null, which is how
    // place_cards and the check below meet a card that is gone.
    if (height < 0) ui.remove(c);
    return c;
  };
  // Each card goes to the column that is lighter so far. For 300, 100, 100, 400 the left takes
  // 300; the right takes 100 and then 100, reaching 200. As 200 is still below 300 the last card
  // also goes right, giving LRRR. The choice looks at the columns before the card is added, not at
  // the totals after.
  const struct {
    std::vector<int> heights;
    std::string sides;  // L or R per card, x for one that is gone
  } cases[] = {
      {{100, 100}, "LR"},          // the first goes left, the second right
      {{10, 10, 10}, "LRL"},       // a tie goes left
      {{300, 100, 100, 400}, "LRRR"},  // 300 | 100, 200: the right stays lighter
      {{200, 30, 30, 30}, "LRRR"},  // a tall card against three short ones
      {{-1, 50, 50}, "xLR"},       // a card that is gone weighs nothing
  };
  for (const auto& c : cases) {
    std::vector<NodeId> cards;
    for (const int n : c.heights) cards.push_back(card(n));
    // Fresh columns for each case, since cards left in them from the case before would count in
    // the balance.
    const NodeId left = ui.vbox({}, 0);
    const NodeId right = ui.vbox({}, 0);
    screens::settings::place_cards(ui, cards, left, right);
    std::string sides;
    for (const NodeId k : cards) {
      const dori_ui::node::Node* n = ui.node(k);
      sides += !n ? 'x' : n->parent == left ? 'L' : 'R';
    }
    EXPECT_EQ(sides, c.sides) << ::testing::PrintToString(c.heights);
  }
  // A removed card weighs 0 and causes no failure, which lets place_cards run over a list with
  // stale ids.
  EXPECT_EQ(screens::settings::card_weight(ui, card(-1)), 0);
  EXPECT_EQ(screens::settings::card_weight(ui, card(30)), 30);
}

TEST(SettingsPage, RowBuilder) {
  SettingsWorld w;
  Ui& ui = w.ui();
  const NodeId card = ui.vbox({}, 2);
  // The same two nodes go into each row the loop builds. A node has one parent, so each new row
  // takes them from the row before, and after the loop only the last row still holds them. That is
  // why the checks on the controls are made inside the loop.
  const NodeId value = ui.label(dori_ui::node::kLabel, "Label", {"label", "settings-value"}, "3.0 GB");
  const NodeId button = ui.button("Open");
  const struct {
    // Three forms of a missing hint are told apart here: none given, an empty one and one of
    // blanks only. All three must give a row with the title label alone.
    std::optional<std::string_view> hint;
    std::optional<std::string_view> tooltip;
    // The number of labels on the row's text side: 1 for the title alone, 2 for the title and a
    // hint.
    std::size_t texts;
  } cases[] = {{std::nullopt, std::nullopt, 1}, {"", std::nullopt, 1}, {" \t ", "Tip", 1}, {"A hint", "Tip", 2}};
  for (const auto& c : cases) {
    const NodeId row = screens::settings::row(ui, card, "Title", c.hint, c.tooltip, {value, button});
    EXPECT_EQ(ui.children(card).back(), row);
    EXPECT_TRUE(ui.has_class(row, "settings-row"));
    const std::vector<NodeId> parts = ui.children(row);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(ui.children(parts[0]).size(), c.texts) << "a blank hint adds no label";
    EXPECT_EQ(ui.children(parts[1]), (std::vector<NodeId>{value, button}));
    const auto& tip = ui.node(row)->tooltip;
    // The tooltip depends only on its own argument: the row with a blank hint still gets its
    // "Tip", and the rows given none have a null pointer, not an empty tooltip.
    EXPECT_EQ(tip != nullptr, c.tooltip.has_value());
    if (tip) {
      EXPECT_EQ(*tip->text, *c.tooltip);
      EXPECT_EQ(*tip->style, "-fx-max-width: 360px;");
      EXPECT_EQ(tip->show_delay_ms, 1000u);
      EXPECT_EQ(tip->hide_delay_ms, 200u);
    }
  }
  // A row's search text: its title, its hint and its controls' labels.
  EXPECT_EQ(screens::settings::search_text(ui, ui.children(card).back()), "title a hint 3.0 gb ");
}

TEST(SettingsPage, TheSearchNarrowsTheCards) {
  SettingsWorld w;
  w.open();
  // The memory row's search text holds its title, hint and value label.
  w.ui().select(w.control("RAM"), 1);
  // The text to look for is in lower case and ends in a blank, as the search text joins its parts
  // with blanks. Only a part of the whole is compared, since the value label follows it.
  EXPECT_NE(screens::settings::search_text(w.ui(), w.row("Amount")).find("amount given to every profile "),
            std::string::npos);
  w.type("ram");
  const auto ram = w.shown();
  std::printf("ram: %s\n", ::testing::PrintToString(ram).c_str());
  EXPECT_NE(std::find(ram.begin(), ram.end(), std::vector<std::string>{"Memory & performance", "RAM"}), ram.end());
  // None of the ten card titles contains "ram", so no card can be here through its title. Each
  // shown row must have matched by its own text.
  for (const auto& card : ram) {
    EXPECT_GE(card.size(), 2u) << card.front() << ": a card shows only for a matching row";
    // Starts at 1 because entry 0 of a line is the card's title.
    for (std::size_t i = 1; i < card.size(); ++i) {
      EXPECT_NE(screens::settings::search_text(w.ui(), w.row(card[i])).find("ram"), std::string::npos) << card[i];
    }
  }
  // The tooltips of this card do contain "RAM", as in the one of "Instant Play", but its titles
  // and hints do not. The check therefore also shows that tooltips take no part in the search.
  // Adding them to the search text would break it.
  EXPECT_EQ(std::find_if(ram.begin(), ram.end(), [](const auto& c) { return c.front() == "Updates & system"; }),
            ram.end())
      << "a card none of whose rows holds the word is left out";

  w.type("Voice");
  const auto voice = w.shown();
  // A match on the card's title shows the whole card, also the rows whose own text does not hold
  // the word.
  const auto card = std::find_if(voice.begin(), voice.end(), [](const auto& c) { return c.front() == "Voice chat"; });
  ASSERT_NE(card, voice.end());
  // Entry 0 is the title, so fourteen entries are thirteen rows. A row added to this card changes
  // the number.
  EXPECT_EQ(card->size(), 14u) << "the title matched: all thirteen rows";

  w.type("mem");
  std::printf("mem: %s\n", ::testing::PrintToString(w.shown()).c_str());
  w.type("");
  EXPECT_EQ(w.shown().size(), 10u);
  // The full row count holds for the memory card only because RAM was switched away from
  // "Automatic" at the start of the test. Under "Automatic" the "Amount" row stays hidden, and
  // that card would come out one row short.
  for (const auto& c : w.shown()) EXPECT_EQ(c.size(), w.rows(w.card(c.front())).size() + 1) << c.front();
}

// The cards come in over frames: typed into the search in the frame that
// opens the page, a query narrows the cards built later too, as it narrows
// the page once every card is in; the settled page holds the cards in the
// columns a page built at once (motion reduced) has.
TEST(SettingsPage, CardsThatComeLaterFollowTheSearchAndTheColumns) {
  // Climbs from the first card to its column and on to the parent of both columns. Visibility is
  // not looked at, so the result is where the cards are placed and stays comparable while a search
  // is hiding some of them.
  const auto columns = [](SettingsWorld& w) {
    std::vector<std::vector<std::string>> out;
    const NodeId row = *w.ui().node(*w.ui().node(w.cards().front())->parent)->parent;
    for (const NodeId column : w.ui().children(row)) {
      out.emplace_back();
      for (const NodeId c : w.ui().children(column)) out.back().push_back(w.title_of(c));
    }
    return out;
  };
  // Kept outside the block so that it outlives the scripted world. That world must end before the
  // next one starts: both set the process-wide log path and memory source, and the end of a world
  // resets them.
  std::vector<std::vector<std::string>> at_once;
  {
    SettingsWorld scripted({"1.6.3", false}, true);
    scripted.open();
    at_once = columns(scripted);
    ASSERT_EQ(at_once.size(), 2u);
  }
  SettingsWorld w;
  // Navigates without settling, so the query is typed while cards are still to come. Settling
  // first would build them all and leave nothing for the test to catch.
  w.shell.app->navigate(w.ui(), "settings");
  w.type("ram");
  w.settle();
  const auto narrowed = w.shown();
  // Cards built while the query hides them must still land in the same columns. If the balance
  // counted hidden cards as weightless, the columns would differ from those of the page built at
  // once.
  EXPECT_EQ(columns(w), at_once);
  w.type("");
  EXPECT_EQ(w.shown().size(), 10u);
  w.type("ram");
  // The same query typed into the complete page must leave the same rows. A card that had come in
  // late without being filtered would be extra in the first list.
  EXPECT_EQ(w.shown(), narrowed);
}

TEST(SettingsUpdatesCard, RowsAndTheVersion) {
  SettingsWorld w;
  w.open();
  const struct {
    const char* title;
    const char* hint;
    const char* tooltip;
  } expected[] = {
      {"Dori Client", "Launcher and mod - updated right here, no website needed",
       "Downloads the latest GitHub release. New mod builds apply to every profile on its next launch; a new launcher version installs itself and restarts the launcher."},
      {"Repair Dori Client", "Something broken? Reinstalls the current mod and launcher",
       "Puts the current Dori mod back into every profile, clears Fabric's cache and downloads the current build again - optionally reinstalls the launcher too. Worlds, settings and other mods stay as they are."},
      {"Automatic updates", "Downloads updates in the background - you just restart",
       "New Dori mod builds install right away and apply on each profile's next launch. A new launcher version downloads in the background; then a small card offers Restart to update. Off: updates wait for the bell."},
      {"Performance mode", "For weaker PCs - fewer animations, less GPU",
       "The launcher draws at 30 frames a second (after a restart), wings show without their extra effects (moving parts, glow, shine, particles) and previews without auras. In the game, the same is Performance Boost > Light Cosmetics."},
      {"Instant Play", "Play opens the game in a blink - it waits hidden in the background",
       "The game of the profile you played last starts quietly after the launcher opens (and after each game) and rests at its title screen; Play then just shows its window. It uses about 1.5 GB of RAM while it waits, runs at low priority, only starts when plenty of memory is free, and is closed with the launcher. Playing another profile, joining a server straight from the launcher, or changing mods or options starts the game the ordinary way. Minecraft 1.21.1 to 26.2. Off by default."},
      {"Minimize when the game starts", "The launcher frees its memory while it's in the background",
       "While minimized (or in the background with a game running) the launcher drops the page you were on, stops all animations and empties its image caches, so it uses as little RAM and CPU as possible while you play."},
      {"System check", "Memory, swap, disk space and other games - also runs before every launch",
       "Checks the usual causes of freezes and crashes on start. Before a launch only real problems interrupt you."},
      {"Automatic crash reports", "Off by default - helps us find the crashes hitting the most players",
       "When the game crashes, the crash report, game log, mod list and system info (OS, RAM, GPU, versions) are sent to the Dori team without you pressing Send. Reports of the same crash are grouped so we fix the biggest ones first. No worlds, screenshots or chat beyond what's in the log."},
  };
  const std::vector<NodeId> rows = w.rows(w.card("Updates & system"));
  // Fatal on purpose: the loop below indexes the expected table by the row's position, so a longer
  // list of rows would read past its end.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(w.row_title(rows[i]), expected[i].title);
    EXPECT_EQ(w.row_hint(rows[i]), expected[i].hint);
    EXPECT_EQ(w.row_tooltip(rows[i]), expected[i].tooltip);
  }
  // The row's control 0 is the status label and control 1 the button. Both texts change together
  // when a newer release is known.
  EXPECT_EQ(w.ui().text(w.control("Dori Client", 0)), "Installed: v1.6.3");
  EXPECT_EQ(w.ui().text(w.control("Dori Client", 1)), "Check for updates");
  EXPECT_TRUE(w.ui().has_class(w.control("Dori Client", 1), "primary-button"));

  dori_system::update_service::Release known;
  known.version = "1.7.0";
  known.newer = true;
  // Puts the result of an update check straight into the shared state, with no request made. The
  // mutable borrow is a temporary that ends with this statement, before open() reads the state to
  // build the row again.
  w.shell.app->state().borrow_mut()->update_available = known;
  w.open();
  EXPECT_EQ(w.ui().text(w.control("Dori Client", 0)), "Version 1.7.0 is available");
  EXPECT_EQ(w.ui().text(w.control("Dori Client", 1)), "Update");
}

TEST(SettingsUpdatesCard, TheManualCheckInTheScriptedModeAndOnATesterBuild) {
  for (const bool tester : {false, true}) {
    // The two flags are opposed on purpose. The first pass is scripted on a plain build, the
    // second unscripted on a tester build, so each condition has to stop the check by itself.
    SettingsWorld w({"1.6.3", tester}, !tester);
    w.open();
    const NodeId status = w.control("Dori Client", 0);
    // The newest task id before the call. The two checks below cover different things: no later
    // task is waiting, and no id was handed out at all, which also rules out a task that started
    // and ended at once.
    const std::uint64_t job = widgets::completions::last_id();
    screens::settings::manual_check(w.ui(), status);
    EXPECT_EQ(widgets::completions::waiting_after(job), 0u) << "no task";
    EXPECT_EQ(widgets::completions::last_id(), job) << "no task";
    EXPECT_EQ(w.ui().text(status),
              tester ? "Tester build 1.6.3 - updates come through the Testing page" : "Installed: v1.6.3");
  }
}

TEST(SettingsUpdatesCard, ACheckBoxWritesOnlyItsKey) {
  SettingsWorld w;
  // Puts known values in the file before the page is built. A click that wrote the settings from
  // anything but the current file would lose one of them and fail the comparison of the whole file
  // below.
  ASSERT_TRUE(Settings::modify(w.data(), [](Settings& s) {
    s.fixed_memory_mb = 5000;
    s.ai_hidden = true;
  }));
  w.open();
  const struct {
    const char* title;
    const char* key;
  } boxes[] = {{"Automatic updates", "autoUpdate"},
               {"Performance mode", "performanceMode"},
               {"Instant Play", "instantPlay"},
               {"Minimize when the game starts", "minimizeOnLaunch"},
               {"Automatic crash reports", "crashTelemetry"},
               {"Allow AI launches (at your own risk)", "aiAccess"},
               {"AI launches start hidden", "aiHidden"}};
  for (const auto& b : boxes) {
    const NodeId box = w.control(b.title);
    EXPECT_EQ(widgets::is_selected(w.ui(), box), w.stored()[b.key].get<bool>()) << b.key << ": the stored value";
    // The whole file as it should be after the click, with this one value inverted. Comparing
    // whole files, not the one key, is what shows that no other key was touched.
    dori_core::Json expected = w.stored();
    expected[b.key] = !expected[b.key].get<bool>();
    w.flip(box);
    w.settle();
    EXPECT_EQ(w.stored(), expected) << b.key;
  }

  // A settings file that cannot be replaced (the rename refused, as on a
  // read-only folder: the tests run with every permission).
  const std::string before = dori::testsupport::read_file(w.settings_file());
  // The plus sign turns the captureless lambda into a plain function pointer. It reports failure
  // the way rename does, with -1 and errno set.
  const auto refuse = +[](const char*, const char*) {
    errno = EACCES;
    return -1;
  };
  // Swaps the rename that saving goes through and keeps the former one. It is put back right after
  // the flush, as the swap reaches beyond this world.
  const auto kept = dori_core::files::detail::set_rename_for_tests(refuse);
  const NodeId box = w.control("Performance mode");
  const bool was = widgets::is_selected(w.ui(), box);
  w.flip(box);
  // The write must be made while the refusing rename is in place. With the flush after the swap
  // back, the save would succeed and the test would check nothing.
  dori_core::settings::Settings::flush_changes();
  dori_core::files::detail::set_rename_for_tests(kept);
  EXPECT_EQ(widgets::is_selected(w.ui(), box), !was) << "the box keeps its new look";
  EXPECT_EQ(dori::testsupport::read_file(w.settings_file()), before);
  EXPECT_NE(w.log().find("Couldn't save the launcher settings: "), std::string::npos) << w.log();
  // The failed choice lives only in the box on the old page. Building the page again goes back to
  // the stored value, so the box returns to how it was before the click.
  w.open();
  EXPECT_EQ(widgets::is_selected(w.ui(), w.control("Performance mode")), was) << "the page shows what is stored";
}

TEST(SettingsSoundCard, PreferencesAndTheTour) {
  SettingsWorld w;
  w.open();
  EXPECT_EQ(w.row_titles(w.card("Sound & guides")),
            (std::vector<std::string>{"Interface sounds", "Title screen music", "First-start guide", "Launcher tour"}));
  const fs::path file = w.data() / "config/interface.json";
  // Holds a key the card has no control for. It must survive each write, so a write has to change
  // the file's current contents and not replace them with the three known preferences.
  dori::testsupport::write_file(file, R"({"sounds": true, "titleMusic": true, "guides": true, "other": 7})");
  const struct {
    const char* title;
    const char* key;
  } prefs[] = {{"Interface sounds", "sounds"}, {"Title screen music", "titleMusic"}, {"First-start guide", "guides"}};
  for (const auto& p : prefs) {
    const NodeId box = w.control(p.title);
    EXPECT_TRUE(widgets::is_selected(w.ui(), box)) << p.key;
    w.flip(box);
    // Waits for the queued write. Without it the read on the next line could come before the
    // writer has got to the file.
    screens::settings::interface_writes().flush();
    const dori_core::Json stored = dori_core::Json::parse(dori::testsupport::read_file(file));
    EXPECT_FALSE(stored[p.key].get<bool>()) << p.key;
    EXPECT_EQ(stored["other"], 7) << "keys of others stay";
  }
  // Reads the file again once all three boxes are off. It catches a later click that wrote an
  // earlier preference back to true.
  const dori_core::Json stored = dori_core::Json::parse(dori::testsupport::read_file(file));
  for (const auto& p : prefs) EXPECT_FALSE(stored[p.key].get<bool>()) << p.key;
  w.open();
  for (const auto& p : prefs) EXPECT_FALSE(widgets::is_selected(w.ui(), w.control(p.title))) << p.key;

  const NodeId tour = w.control("Launcher tour");
  EXPECT_EQ(w.ui().text(tour), "Show me around");
  EXPECT_TRUE(w.ui().has_class(tour, "ghost-button"));
  EXPECT_FALSE(screens::launcher_tour::running());
  w.ui().fire_action(tour);
  EXPECT_TRUE(screens::launcher_tour::running()) << "the tour started";
  // The tour is tracked outside this world, as running() takes no argument. Left unfinished it
  // would still count as running in a later test.
  screens::launcher_tour::finish(screens::launcher_tour::running(), w.ui());
  w.settle();
}

// Quick clicks on a preference: the UI thread neither reads nor writes
// interface.json for them (the guard fails the test at either), the page
// built again while the writes wait shows the last click, and the file
// holds it once they are done.
TEST(SettingsSoundCard, QuickClicksAreWrittenBesideTheUiThreadTheLastOneKept) {
  SettingsWorld w;
  const fs::path file = w.data() / "config/interface.json";
  dori::testsupport::write_file(file, R"({"sounds": true, "titleMusic": true, "guides": true, "other": 7})");
  w.open();
  // The cases build on one another in one file. From true, three clicks on the sounds end at
  // false; two on the music return it to true; one on the guide gives false; a last one on the
  // sounds turns them on again. The sounds column thus reads false until the final case, also for
  // clicks on other boxes.
  const struct {
    const char* title;
    const char* key;
    int clicks;
    bool last;
    bool sounds;  // what the interface sounds play by after the clicks
  } cases[] = {{"Interface sounds", "sounds", 3, false, false},
               {"Title screen music", "titleMusic", 2, true, false},
               {"First-start guide", "guides", 1, false, false},
               {"Interface sounds", "sounds", 1, true, true}};
  // The sound switch is process-wide and may hold what an earlier test left. Starting at true
  // matches the file, and the last case leaves it at true again.
  dori_ui::ui_sounds::set_enabled(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string before = dori::testsupport::read_file(file);
    // The writer held until the page is checked.
    std::promise<void> go;
    // Queues a change that does nothing, followed by a callback that blocks until the promise is
    // kept. The writes of the clicks line up behind it, so the file stays as it was however long
    // the checks take. The future is shared because a std::function needs a callable that can be
    // copied, which a plain future prevents.
    screens::settings::interface_writes().queue({}, [](dori_core::settings::InterfacePrefs&) {},
                                                [wait = go.get_future().share()] { wait.wait(); });
    {
      // The marking and the refusal end with this block. The test itself reads the file on this
      // same thread just after, which the guard would count as a failure.
      const auto mark = dori::thread::mark_ui_thread();
      const dori::thread::RefuseAllowances every_file;
      // The box is looked up anew for each click.
      for (int i = 0; i < c.clicks; ++i) w.flip(w.control(c.title));
      EXPECT_EQ(dori_ui::ui_sounds::enabled(), c.sounds) << "told at once, with no file read";
    }
    EXPECT_EQ(widgets::is_selected(w.ui(), w.control(c.title)), c.last);
    EXPECT_EQ(dori::testsupport::read_file(file), before) << "written on the writer";
    // Opens the page with the writes still held back, so the file has the old value. The box can
    // only be right if the page takes the waiting choice into account.
    w.open();
    EXPECT_EQ(widgets::is_selected(w.ui(), w.control(c.title)), c.last) << "the page built again shows it";
    // The writer must be released before the flush. The other way round the flush would wait for a
    // writer that waits for this promise, and the test would never end.
    go.set_value();
    screens::settings::interface_writes().flush();
    const dori_core::Json stored = dori_core::Json::parse(dori::testsupport::read_file(file));
    EXPECT_EQ(stored[c.key], c.last);
    EXPECT_EQ(stored["other"], 7) << "keys of others stay";
  }
}

TEST(SettingsMemoryCard, ThePcsMemoryAndTheStoredAmount) {
  // The top of the slider in MB: 14336 is 16384 less 2048, and 6144 is 8192 less 2048 for the PC
  // whose memory reads as zero. The 4 GB PC gets its full 4096; taking 2048 off there would leave
  // a slider with its top at its minimum.
  const struct {
    dori_core::launch::InstalledMemoryFn pc;
    const char* hint;
    double top;
  } pcs[] = {{sixteen_gb, "This PC has 16 GB", 14336}, {four_gb, "This PC has 4 GB", 4096}, {no_memory, "This PC has 8 GB", 6144}};
  for (const auto& pc : pcs) {
    SettingsWorld w({"1.6.3", false}, false, pc.pc);
    // 3000 is deliberately not a multiple of 1024, so the checks below can tell the stored amount
    // from the rounded one that the page works with.
    ASSERT_TRUE(Settings::modify(w.data(), [](Settings& s) { s.fixed_memory_mb = 3000; }));
    const std::string before = dori::testsupport::read_file(w.settings_file());
    w.open();
    EXPECT_EQ(w.row_titles(w.card("Memory & performance")), (std::vector<std::string>{"RAM", "Amount", "Garbage collector"}));
    EXPECT_EQ(w.row_hint(w.row("RAM")), pc.hint);
    const auto* slider = w.ui().node(w.control("Amount", 0))->kind.get<dori_ui::node::SliderData>();
    EXPECT_EQ(slider->min, 2048);
    EXPECT_EQ(slider->max, pc.top) << pc.hint;
    // 3000 MB is 2.93 GB and would read 2.9. The label says 3.0 because it shows the rounded
    // amount of 3072 MB.
    EXPECT_EQ(w.ui().text(w.control("Amount", 1)), "3.0 GB");
    EXPECT_EQ(w.combo(w.control("RAM")), "Automatic");
    EXPECT_EQ(w.combo(w.control("Garbage collector")), "Automatic");
    EXPECT_FALSE(w.ui().node(w.row("Amount"))->visible) << "Automatic hides the amount";
    // Rounding for display must not reach the file: 3000 stays stored until the player changes
    // something.
    EXPECT_EQ(dori::testsupport::read_file(w.settings_file()), before) << "building writes nothing";
    // Choosing the second entry switches to a fixed amount. Only now is the rounded 3072 stored,
    // together with the mode.
    w.ui().select(w.control("RAM"), 1);
    EXPECT_TRUE(w.ui().node(w.row("Amount"))->visible);
    EXPECT_EQ(Settings::load(w.data()).fixed_memory_mb, 3072);
    EXPECT_EQ(Settings::load(w.data()).memory_mode, dori_core::settings::MemoryMode::Fixed);
  }
}

TEST(SettingsControlsCard, TheMenuKey) {
  SettingsWorld w;
  const fs::path file = w.data() / "config/menu-key.json";
  // Besides a missing file and known keys, the table has a key outside the list, a value that is
  // no string, JSON without its closing brace and a file of over 70 KiB. The last one is valid
  // JSON with the same F7 key as the second case, so it is its size alone that brings back the
  // default.
  const struct {
    std::optional<std::string> contents;
    const char* first;
    const char* selected;
  } files[] = {
      {std::nullopt, "Right Shift", "Right Shift"},
      {R"({"key": "key.keyboard.f7"})", "Right Shift", "F7"},
      {R"({"key": "key.keyboard.q"})", "Right Shift", "Q"},
      {R"({"key": "key.keyboard.keypad.5"})", "Custom (keypad.5)", "Custom (keypad.5)"},
      {R"({"key": 5})", "Right Shift", "Right Shift"},
      {R"({"key": "key.keyboard.f7")", "Right Shift", "Right Shift"},
      {"{\"key\": \"key.keyboard.f7\", \"pad\": \"" + std::string(70 * 1024, ' ') + "\"}", "Right Shift", "Right Shift"},
  };
  for (const auto& f : files) {
    // Clears what the case before left, so the case without contents starts with no file. Removing
    // a file that is not there is no error.
    fs::remove(file);
    if (f.contents) dori::testsupport::write_file(file, *f.contents);
    w.open();
    const NodeId combo = w.control("Open Dori menu");
    const auto* data = w.ui().node(combo)->kind.get<dori_ui::node::ComboBoxData>();
    ASSERT_TRUE(data);
    // The list has 50 fixed keys. A stored key outside it gets an entry of its own at the front,
    // making 51, so the player's present choice can be shown.
    EXPECT_EQ(data->items.size(), std::string(f.first).starts_with("Custom") ? 51u : 50u);
    EXPECT_EQ(*data->items.front(), f.first);
    // The message is cut to 40 characters since one of the files is over 70 KiB long.
    EXPECT_EQ(w.combo(combo), f.selected) << f.contents.value_or("no file").substr(0, 40);
    EXPECT_EQ(fs::exists(file), f.contents.has_value()) << "building writes nothing";
  }
  // The file is read on a worker: a choice the player made before it
  // landed stays, and is what is written.
  dori::testsupport::write_file(file, R"({"key": "key.keyboard.f7"})");
  {
    // Builds the card by itself, outside the page, to get hold of it before the worker's answer
    // has come in. As it belongs to no page, the test has to destroy it at the end of the block.
    const NodeId early = screens::settings::controls_card(w.shell.app, w.ui());
    const NodeId early_combo = w.ui().lookup_all(early, "ComboBox").at(0);
    EXPECT_EQ(w.combo(early_combo), "Right Shift") << "the default until the file is read";
    w.ui().set_combo_value(early_combo, "Q");
    // Lets both the pending read and the new write finish. The read brings F7 from the file and
    // must not replace the Q chosen meanwhile.
    ASSERT_TRUE(w.shell.settle_motion());
    EXPECT_EQ(w.combo(early_combo), "Q");
    EXPECT_EQ(dori::testsupport::read_file(file), "{\n  \"key\": \"key.keyboard.q\"\n}\n");
    w.ui().destroy(early);
  }
  // A pipe in its place reads as no file, at once.
  fs::remove(file);
  // Opening a pipe to read blocks until someone opens it to write, and no one does here. If the
  // reader opened it like a plain file, the open() below could hang or never settle.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  w.open();
  EXPECT_EQ(w.combo(w.control("Open Dori menu")), "Right Shift");
  fs::remove(file);
  EXPECT_EQ(w.row_hint(w.row("Open Dori menu")), "In game - also changeable there");
  EXPECT_EQ(w.row_tooltip(w.row("Open Dori menu")), "Default is Right Shift. Takes effect the next time the game starts.");

  // Builds the page afresh now that the pipe has been removed, so the saves below start from no
  // file and create a plain one.
  w.open();
  const NodeId combo = w.control("Open Dori menu");
  const NodeId status = w.control("Open Dori menu", 1);
  // The name shown and the name stored need not resemble each other: "Grave (`)" is written as
  // key.keyboard.grave.accent.
  w.ui().set_combo_value(combo, "Grave (`)");
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(dori::testsupport::read_file(file), "{\n  \"key\": \"key.keyboard.grave.accent\"\n}\n");
  EXPECT_EQ(w.ui().text(status), "Saved");
  // Going back to the default writes it out like any other key; the file is not removed.
  w.ui().select(combo, 0);
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(dori::testsupport::read_file(file), "{\n  \"key\": \"key.keyboard.right.shift\"\n}\n");

  // Takes the folder away so that the save has nowhere to write. The status label must give the
  // reason, and the save must not create the folder to get round it.
  fs::remove_all(w.data() / "config");
  w.ui().set_combo_value(combo, "F7");
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.ui().text(status).starts_with("Couldn't save: ")) << w.ui().text(status);
  EXPECT_FALSE(fs::exists(w.data() / "config")) << "the folder is the game's to make";
}

TEST(SettingsLastCards, AiAccountFilesAndAbout) {
  // Made before the world, so it is in place for the Open button below and is still there when the
  // world is torn down.
  const testing::FakeOpener opener;
  SettingsWorld w;
  w.open();
  EXPECT_EQ(w.row_titles(w.card("AI Access")),
            (std::vector<std::string>{"Allow AI launches (at your own risk)", "AI launches start hidden", "Prompt for your AI"}));
  EXPECT_NE(w.row_tooltip(w.row("Allow AI launches (at your own risk)")).find("opens an API on 127.0.0.1:25620 or the next free port"),
            std::string::npos);
  EXPECT_EQ(w.ui().text(w.control("Prompt for your AI")), "Copy prompt");

  // Signed out: one row.
  const NodeId account = w.card("Account");
  EXPECT_EQ(w.row_titles(account), (std::vector<std::string>{"Not signed in"}));
  EXPECT_EQ(w.row_hint(w.row("Not signed in")), "Sign in to play online");
  EXPECT_EQ(w.ui().text(w.control("Not signed in")), "Sign in");
  EXPECT_TRUE(w.ui().has_class(w.control("Not signed in"), "primary-button"));

  // Signed in: the player and the website code.
  w.shell.app->net()->core->token->set("session-1");
  // The session and the account are set before the page opens again, since the card's rows are
  // chosen when it is built.
  w.shell.sign_in();
  w.open();
  EXPECT_EQ(w.row_titles(w.card("Account")), (std::vector<std::string>{"Steve", "Website sign-in"}));
  EXPECT_EQ(w.row_hint(w.row("Steve")), "Microsoft account");
  EXPECT_EQ(w.row_tooltip(w.row("Steve")), "UUID 0123456789abcdef0123456789abcdef");
  EXPECT_EQ(w.ui().text(w.control("Steve")), "Sign out");
  EXPECT_TRUE(w.ui().has_class(w.control("Steve"), "danger-ghost-button"));
  EXPECT_EQ(w.row_hint(w.row("Website sign-in")), "Buy in the Store on dori-client.net with this account");
  EXPECT_EQ(w.row_tooltip(w.row("Website sign-in")),
            "Get a code, then type it on dori-client.net. It works once, for 5 minutes. The website never sees your "
            "Microsoft login.");
  // Both ids are kept across two requests, so the answers must update these nodes in place. A row
  // built again would leave the ids stale.
  const NodeId code = w.control("Website sign-in", 0);
  const NodeId get = w.control("Website sign-in", 1);
  EXPECT_EQ(w.style(code), "-fx-font-family: 'Geist Mono'; -fx-font-size: 18px; -fx-font-weight: bold; -fx-text-fill: -dori-text;");
  w.server().route("POST", "/v1/web/code", dori::testsupport::Reply::json(R"({"code":"abcdef"})"));
  w.act(get);
  // The six characters are split in the middle for reading, with their case left as the server
  // sent it: "abcdef" becomes "abc def" and "XYZ123" becomes "XYZ 123".
  EXPECT_EQ(w.ui().text(code), "abc def");
  EXPECT_EQ(w.ui().text(get), "New code");
  w.server().route("POST", "/v1/web/code", dori::testsupport::Reply::json(R"({"code":"XYZ123"})"));
  w.act(get);
  EXPECT_EQ(w.ui().text(code), "XYZ 123") << "the second code replaces the first";

  // Files: the data folder's parts in the tooltip; Open makes the logs folder.
  const fs::path root = w.shell.app->env().data_dir;
  EXPECT_EQ(w.row_tooltip(w.row("Launcher data")), "Profiles: " + (root / "profiles").string() +
                                                       "\nCapes: " + (root / "capes").string() +
                                                       "\nManifest: " + (root / "manifest.json").string());
  const NodeId logs_open = w.control("Launcher logs");
  EXPECT_EQ(w.ui().text(logs_open), "Open");
  EXPECT_EQ(*w.ui().node(logs_open)->tooltip->text, (root / "logs").string());
  // Ensures that the folder is absent, so finding it afterwards proves that the button made it.
  // This world's own log file lies in a separate temporary folder and is not affected.
  fs::remove_all(root / "logs");
  w.act(logs_open);
  EXPECT_TRUE(fs::is_directory(root / "logs"));
  // The opener's record may come after the click has returned, so it is waited for. Comparing the
  // whole record also shows that just this one path was opened.
  ASSERT_TRUE(StartWorld::wait_for([&] { return opener.opened() == (root / "logs").string() + "\n"; }))
      << opener.opened();

  EXPECT_EQ(w.row_titles(w.card("About")), (std::vector<std::string>{"Dori Client Launcher"}));
  EXPECT_EQ(w.row_hint(w.row("Dori Client Launcher")), "Made by players, for players");
  EXPECT_EQ(w.ui().text(w.control("Dori Client Launcher")), "v1.6.3");
}

TEST(SettingsPage, AThemeChosenRebuildsThePageWithTheSearchKept) {
  SettingsWorld w;
  w.open();
  w.type("theme");
  const auto narrowed = w.shown();
  // Calls the page's show directly while the page is open. This path keeps the query, unlike
  // leaving for another page and coming back, which is tested below.
  screens::settings::show(w.shell.app, w.ui());
  w.settle();
  EXPECT_EQ(w.ui().text(w.search()), "theme");
  EXPECT_EQ(w.shown(), narrowed);
  w.shell.app->navigate(w.ui(), "home");
  w.settle();
  w.open();
  EXPECT_EQ(w.ui().text(w.search()), "") << "opened anew, the search starts empty";
}

// The Appearance card's theme tiles come from the own themes in memory: a
// card reads no file on the UI thread (the guard fails the test at one,
// the small-record allowances refused) and starts no task. The page has
// them read on a worker and is built again once they are in.
TEST(SettingsPage, TheThemeTilesReadTheOwnThemesBesideTheUiThread) {
  // Without the guards a file read on the UI thread would go unnoticed and the test would pass for
  // nothing, so it is skipped.
  DORI_SKIP_WITHOUT_GUARDS();
  SettingsWorld w;
  // A copy of a built-in theme is valid in its other fields; only the name is changed, which is
  // what the tiles are told apart by.
  dori_core::theme::LauncherTheme mine = dori_core::theme::builtin_themes().front();
  mine.name = "Mine";
  ASSERT_TRUE(dori_core::theme::save_custom_themes(w.shell.app->env(), {mine}));
  const auto names = [&](NodeId card) {
    std::vector<std::string> out;
    for (const NodeId tile : w.ui().lookup_all(card, ".theme-tile")) {
      out.push_back(w.ui().text(w.ui().lookup_all(tile, ".t-strong").front()));
    }
    return out;
  };
  std::vector<std::string> builtin;
  for (const auto& t : dori_core::theme::builtin_themes()) builtin.push_back(t.name);
  // The player's own themes follow the built-in ones, in the order the tiles are compared in.
  std::vector<std::string> all = builtin;
  all.push_back("Mine");
  // The order of the cases matters, as both use one world. The first needs the state before
  // anything has read the own themes; the second opens the page, which leaves them in memory.
  const struct {
    const char* what;
    bool page_opened;  // before the card is built
    std::vector<std::string> shown;
  } cases[] = {{"a card before any read", false, builtin}, {"a card once the page read them", true, all}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto mark = dori::thread::mark_ui_thread();
    const dori::thread::RefuseAllowances every_file;
    if (c.page_opened) {
      w.open();
      EXPECT_EQ(names(w.card("Appearance")), all) << "the page built again with them";
    }
    // Taken after the page has opened, so the page's own reading task is not counted against the
    // card.
    const std::uint64_t job = widgets::completions::last_id();
    // Built on its own from default settings and attached to no page, so the test destroys it
    // itself.
    const NodeId card = screens::backdrop_picker::card(w.shell.app, w.ui(), Settings{});
    EXPECT_EQ(widgets::completions::last_id(), job) << "the card starts no task";
    EXPECT_EQ(names(card), c.shown);
    w.ui().destroy(card);
  }
}

// What the Settings page reads it reads beside the UI thread: with the
// small-record allowances refused the guard fails the test at any file
// touched there while the page opens, a theme tile rebuilds it and the AI
// prompt is copied, each waited for until its answers are in; the values
// shown after are the files'.
TEST(SettingsPage, ItsEntriesReadNoFileOnTheUiThread) {
  DORI_SKIP_WITHOUT_GUARDS();
  SettingsWorld w;
  // The files are written before any guard is set, as the test does it on the thread that will be
  // marked. The values are chosen to be visible on the page: an input volume of 1.5 has to show as
  // 150%.
  dori::testsupport::write_file(w.data() / "config/interface.json", R"({"sounds": false, "guides": true})");
  dori::testsupport::write_file(w.data() / "config/voice.json", R"({"inputVolume": 1.5, "limiter": false})");
  dori_core::theme::LauncherTheme mine = dori_core::theme::builtin_themes().front();
  mine.name = "Mine";
  ASSERT_TRUE(dori_core::theme::save_custom_themes(w.shell.app->env(), {mine}));
  // A token of 32 equal letters known beforehand, so the copied prompt can be compared as a whole.
  ASSERT_TRUE(Settings::modify(w.data(), [](Settings& s) { s.ai_token = std::string(32, 't'); }));
  const auto values_shown = [&] {
    EXPECT_FALSE(widgets::is_selected(w.ui(), w.control("Interface sounds")));
    EXPECT_TRUE(widgets::is_selected(w.ui(), w.control("First-start guide")));
    EXPECT_EQ(w.ui().text(w.control("Input volume", 1)), "150%");
    EXPECT_FALSE(widgets::is_selected(w.ui(), w.control("Loudness limiter")));
    EXPECT_TRUE(w.shows("Mine"));
  };
  // The entries run in this order on one page: the first opens it, and the other two act on what
  // is already open. Each act runs under the guard, while its checks come after the guard has
  // ended.
  const struct {
    const char* what;
    std::function<void()> act;
    std::function<void()> after;
  } entries[] = {
      {"the page opened", [&] { w.shell.app->navigate(w.ui(), "settings"); }, values_shown},
      {"a theme tile",
       [&] {
         for (const NodeId tile : w.ui().lookup_all(w.page(), ".theme-tile")) {
           if (w.shell.find_text(tile, "Mine")) primary_click(w.ui(), tile);
         }
       },
       values_shown},
      {"Copy prompt", [&] { w.ui().fire_action(w.control("Prompt for your AI")); },
       [&] {
         EXPECT_EQ(w.ui().text(w.control("Prompt for your AI")), "Copied");
         EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()).value_or(""),
                   screens::settings::ai_prompt(std::string(32, 't'), 25620));
       }},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.what);
    {
      const auto mark = dori::thread::mark_ui_thread();
      const dori::thread::RefuseAllowances every_file;
      entry.act();
      // The waiting is done inside the guarded block on purpose. Answers from the workers are
      // taken in on the UI thread during these pulses, and a file read there would count as well.
      EXPECT_TRUE(w.shell.world.pulse_until([&] { return !w.shell.app->state().borrow()->leaving_page; }));
      EXPECT_TRUE(w.shell.world.settle());
    }
    w.ui().layout();
    entry.after();
  }
}

TEST(SettingsPage, TreeAndPicture) {
  SettingsWorld w;
  w.open();
  // The tree is compared by position, so a motion still under way would give other numbers from
  // run to run.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !any_finite_motion(w.ui()); }));
  // The window's tree but where the rail's selection pill stands in its glide
  // (that is the rail's, and an earlier test's window may leave it mid-way).
  nlohmann::ordered_json info = w.ui().window_info(w.shell.handles.window);
  for (auto& node : info) {
    const auto& classes = node["c"];
    if (std::find(classes.begin(), classes.end(), "nav-selection") == classes.end()) continue;
    // Only the pill's vertical place and height are dropped. Its other properties, and every other
    // node in full, are still compared.
    for (const char* key : {"y", "h"}) node.erase(key);
  }
  expect_description(info, "settings_page");
  // The whole page in a window tall enough for all of it.
  const NodeId scroll = w.first(".scroll-pane");
  const double content = w.ui().bounds_in_window(w.ui().node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->content.value()).height;
  // The height that is scrolled out of view. With content of 2000 and a viewport of 700 it is
  // 1300, and the window grows to 800 + 1300 + 2. A negative value counts as 0, so the window
  // never gets lower than it was.
  const double extra = content - w.ui().viewport_bounds(scroll).height;
  w.ui().set_window_size(w.shell.handles.window, 1280, 800 + std::max(0.0, extra) + 2);
  w.settle();
  // Pins the clock so that anything drawn by the time looks the same in each run.
  w.ui().set_fixed_clock(0);
  const auto painted = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  // Cuts the picture to the page, so a change in the rail or the rest of the shell does not fail
  // this test.
  const auto box = w.ui().bounds_in_window(w.page());
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::crop(painted, static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.width),
                             static_cast<int>(box.height)),
      "settings_page_x1"));
}

TEST(SettingsPage, BuildAndSearchCosts) {
  SettingsWorld w;
  // Both pages are opened once before measuring, so work done only the first time does not count
  // for either. Home is the yardstick for the Settings page.
  w.open_page("home");
  w.open();
  w.open_page("home");
  const auto home = w.ui_thread_costs([&] { w.shell.app->navigate(w.ui(), "home"); });
  w.settle();
  const auto settings = w.ui_thread_costs([&] { w.shell.app->navigate(w.ui(), "settings"); });
  w.settle();
  // Uses the steady clock, which a change of the system time does not move.
  const auto ms_of = [](const std::function<void()>& f) {
    const auto begun = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
  };
  // One keystroke's restyle and layout against a repaint of the whole
  // window that changed nothing.
  (void)dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window);
  // The page's cards and rows, node by node: a keystroke that built them
  // again shows as other nodes.
  const auto page_nodes = [&] {
    std::vector<NodeId> nodes;
    for (const NodeId c : w.cards()) {
      nodes.push_back(c);
      for (const NodeId r : w.rows(c)) nodes.push_back(r);
    }
    return nodes;
  };
  // Ids and count are taken just before the keystroke. The ids show whether cards or rows were
  // replaced, the count whether nodes were added or dropped anywhere in the interface.
  const std::vector<NodeId> before = page_nodes();
  const std::size_t live_before = w.ui().live_count();
  const double keystroke = ms_of([&] {
    w.ui().set_text(w.search(), "m");
    w.ui().layout();
  });
  const double repaint = ms_of([&] { (void)dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window); });
  // Times are printed and not checked, as they depend on the machine. What the test asserts is the
  // cause of a cheap keystroke: no node is built again.
  std::printf("Home build %.1f ms + layout %.1f ms; Settings build %.1f ms + layout %.1f ms\n", home.build, home.layout,
              settings.build, settings.layout);
  std::printf("search keystroke restyle and layout %.1f ms; plain repaint %.1f ms\n", keystroke, repaint);
  EXPECT_EQ(page_nodes(), before) << "a keystroke only shows and hides rows";
  EXPECT_EQ(w.ui().live_count(), live_before) << "and builds nothing";
  // Without this check the two above would also pass if the keystroke had done nothing at all.
  EXPECT_LT(w.shown().size(), 10u) << "the keystroke narrowed the page";
}

}  // namespace
}  // namespace dori_launcher::testing
