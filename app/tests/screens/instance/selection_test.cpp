// Multi-select of an installed list: keys, click rules, ranges, the bar and
// the Enable, Disable and Delete actions on a real profile folder.

#include "dori/launcher/screens/profile/selection/selection.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::screens::instance::selection {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::instance::ContentKind;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

// The key is the same whether a file is on or off, which is what lets a selection outlive a
// switch. One suffix is removed and no more, so a doubly disabled file keeps its inner one. A byte
// that is not valid UTF-8 turns into U+FFFD (EF BF BD).
TEST(SelectionKeyOf, NameWithoutOneDisabledSuffix) {
  const struct {
    fs::path path;
    const char* want;
  } cases[] = {
      {"/p/mods/a.jar", "a.jar"},
      {"/p/mods/a.jar.disabled", "a.jar"},
      {"/p/mods/a.jar.disabled.disabled", "a.jar.disabled"},
      {"/p/mods/.disabled", ""},
      {"/p/mods/", ""},
      {"/p/mods/bad\xff.zip", "bad\xEF\xBF\xBD.zip"},
  };
  for (const auto& c : cases) EXPECT_EQ(key_of(c.path), c.want) << c.path;
}

// Only a count of exactly 1 takes the singular; 0 reads as a plural.
TEST(SelectionNoun, OneDropsTheTrailingS) {
  EXPECT_EQ(noun("mods", 1), "mod");
  EXPECT_EQ(noun("resource packs", 1), "resource pack");
  EXPECT_EQ(noun("shader packs", 0), "shader packs");
  EXPECT_EQ(noun("mods", 3), "mods");
}

// The rows, the bar and the actions all work on one shared SelectionState. The tests drive it
// through events or direct calls, then compare the picked keys, the nodes and the files on disk.
class Selection : public ::testing::Test {
 protected:
  Selection() {
    state->profile.id = "p1";
    // The same layout that the installed-assets calls below reach from data.path() and "p1", so
    // records and files belong to one profile.
    state->folder = data / "instances" / "p1" / "mods";
    state->kind_name = "mods";
    state->kind = ContentKind::Mod;
    // Counts the refills instead of rebuilding a list, so the rows of a test stay as they were
    // made.
    state->refresh = std::make_shared<const std::function<void(Ui&)>>([this](Ui&) { ++refills; });
    // Given by position: the bar itself, its count label, then select_all, enable, disable and
    // remove.
    state->bar = {ui.hbox({}, 8), ui.label(dori_ui::node::kLabel, "Label", {"label"}, ""), ui.button("Select all"),
                  ui.button("Enable"), ui.button("Disable"), ui.button("Delete")};
    // Starts hidden, in step with bar_shown, which is false until something is picked.
    ui.set_visible(state->bar.bar, false);
    fs::create_directories(state->folder);
  }

  // Rows "r1.jar" .. "r{n}.jar", each with a button inside.
  void rows(int n, const packs::UiAction& action = nullptr) {
    // Counts from 1 so that row n has the file "rn.jar"; row_nodes and buttons are therefore read
    // at n - 1.
    for (int i = 1; i <= n; ++i) {
      const NodeId button = ui.button("1.0");
      const NodeId row = ui.hbox({ui.label(dori_ui::node::kLabel, "Label", {"label"}, "name"), button}, 0);
      row_nodes.push_back(row);
      buttons.push_back(button);
      // The flag makes the row selectable, which enters it in state->rows. The file need not exist
      // for that.
      add_list_check(state, ui, row, state->folder / ("r" + std::to_string(i) + ".jar"), true, action);
    }
  }

  // Takes the 1-based row number and sends the click straight to the row's node, so no layout or
  // pointer position is involved.
  void click(int row, bool shift = false) {
    InputEvent event;
    event.type = EventType::Clicked;
    event.modifiers.shift = shift;
    dori_ui::event::deliver_direct(ui, row_nodes[row - 1], event);
  }

  std::vector<std::string> picked() const { return state->selected; }

  // Runs the posted tasks until the switch or delete under way has landed.
  void land() {
    // The file work runs in the background and its end comes back as a posted task, so busy can
    // clear only while tasks are being run. When nothing is under way this returns at once.
    ASSERT_TRUE(launcher_test::pump_until(ui, [this] { return !state->busy; }))
        << "the picked files' move never landed";
  }

  // Reads the check box and not state->selected, so a test notices when the two no longer agree.
  bool checked(int row) const {
    return ui.node(state->rows[row - 1].check)->kind.get<dori_ui::node::LabelData>()->selected;
  }

  dori::testsupport::TempDir data;
  Ui ui;
  SelectionPtr state = std::make_shared<SelectionState>();
  std::vector<NodeId> row_nodes;
  std::vector<NodeId> buttons;
  int refills = 0;
};

// Keeps the order given, because picked() is compared in the order the rows were picked.
std::vector<std::string> keys(std::initializer_list<int> rows) {
  std::vector<std::string> out;
  for (const int r : rows) out.push_back("r" + std::to_string(r) + ".jar");
  return out;
}

TEST_F(Selection, RowsGetACheckBoxFirstAndUnselectableOnesASpacer) {
  rows(1);
  const auto children = ui.children(row_nodes[0]);
  // The row was made with a label and a button; the check box is put in front of them.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(ui.node(children[0])->type_name, "CheckBox");
  EXPECT_TRUE(ui.has_class(children[0], "select-check"));

  int opened = 0;
  const NodeId plain = ui.hbox({ui.region()}, 0);
  // Not selectable, but with an action of its own. A spacer stands in for the check box and the
  // row stays out of state->rows.
  add_list_check(state, ui, plain, state->folder / "fabric-api-0.92.jar", false,
                 std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++opened; }));
  const auto spacer = ui.children(plain)[0];
  EXPECT_EQ(ui.node(spacer)->type_name, "Region");
  EXPECT_EQ(ui.node(spacer)->min_width, 22);
  EXPECT_EQ(state->rows.size(), 1u);  // not selectable
  InputEvent event;
  event.type = EventType::Clicked;
  // The target is the row itself, so the click does not count as one on a control inside it.
  event.target = plain;
  dori_ui::event::deliver_direct(ui, plain, event);
  // Being unselectable does not take the row's action away.
  EXPECT_EQ(opened, 1);
}

TEST_F(Selection, ClickRunsTheRowActionOnlyWhileNothingIsPicked) {
  int opened = 0;
  // All three rows share one action, so opened counts the clicks that were not used for picking.
  rows(3, std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++opened; }));
  click(1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(picked().empty());

  click(1, true);  // shift picks instead
  EXPECT_EQ(picked(), keys({1}));
  click(2);  // with one picked, a click picks too
  EXPECT_EQ(picked(), keys({1, 2}));
  EXPECT_EQ(opened, 1);
  // Unpicks although another row stays picked, so the selection is not empty and the row action
  // must still not run.
  click(1);  // picked: unpicks
  EXPECT_EQ(picked(), keys({2}));
  EXPECT_FALSE(checked(1));
  EXPECT_TRUE(checked(2));
  // The row's style class has to follow the selection together with the check box.
  EXPECT_TRUE(ui.has_class(row_nodes[1], "mod-row-selected"));
  EXPECT_FALSE(ui.has_class(row_nodes[0], "mod-row-selected"));
}

// in_control looks from the target up to the row and tells whether a control lies on the way.
// Without it, pressing a button in the row would also pick the row or open it.
TEST_F(Selection, ClicksOnControlsInsideTheRowAreTheirs) {
  rows(1);
  const NodeId row = row_nodes[0];
  const NodeId chip_text = ui.region();
  // The region inside is no control itself; only its ComboBox parent is, which makes the last case
  // below need the climb.
  const NodeId chip = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "ComboBox", {}, {chip_text});
  // Index 1, since the check box now comes first.
  const NodeId name = ui.children(row)[1];
  // The largest index puts the chip after the last child.
  ui.insert_child(row, UINT64_MAX, chip);
  const struct {
    const char* what;
    NodeId target;
    bool control;
  } cases[] = {
      {"the row", row, false},
      {"its name", name, false},
      {"the version chip", buttons[0], true},
      {"the check box", state->rows[0].check, true},
      {"inside a control", chip_text, true},
  };
  for (const auto& c : cases) EXPECT_EQ(in_control(ui, c.target, row), c.control) << c.what;
}

TEST_F(Selection, ShiftRangesOnlyEverAdd) {
  rows(8);
  // These rows have no action, so a plain click picks even though nothing is picked yet. It also
  // sets the anchor for the next range.
  click(2, false);
  click(7, true);
  EXPECT_EQ(picked(), keys({2, 3, 4, 5, 6, 7}));
  // Adds nothing, yet moves the anchor from 2 to 4.
  click(4, true);  // inside the range: nothing new
  EXPECT_EQ(picked(), keys({2, 3, 4, 5, 6, 7}));
  click(8, true);  // from the anchor (4) on
  EXPECT_EQ(picked(), keys({2, 3, 4, 5, 6, 7, 8}));
  // Only row 1 is new, and it goes to the end: the keys stay in the order they were picked, not in
  // list order.
  click(1, true);
  EXPECT_EQ(picked(), keys({2, 3, 4, 5, 6, 7, 8, 1}));
  for (int r = 1; r <= 8; ++r) EXPECT_TRUE(checked(r)) << r;
}

// A search hides rows without unlisting them: a range, "Select all" and
// Ctrl+A take only the rows shown.
TEST_F(Selection, RangesAndSelectAllSkipTheRowsASearchHides) {
  rows(6);
  // Hides the nodes of rows 2 and 3 and leaves their entries in state->rows, as a search does.
  ui.set_visible(row_nodes[1], false);
  ui.set_visible(row_nodes[2], false);
  click(1, false);
  click(5, true);  // across the hidden rows 2 and 3
  EXPECT_EQ(picked(), keys({1, 4, 5}));
  EXPECT_FALSE(checked(2));
  EXPECT_FALSE(checked(3));
  // Row 6 is shown and not picked yet, so the button still offers to pick.
  EXPECT_EQ(ui.text(state->bar.select_all), "Select all");

  select_all(state, ui);
  EXPECT_EQ(picked(), keys({1, 4, 5, 6})) << "every shown row, in list order";
  EXPECT_EQ(ui.text(state->bar.select_all), "Select none") << "all the shown rows are picked";
  // Whether this clears or fills is judged by the shown rows alone. The hidden rows 2 and 3 are
  // not picked, and it still clears.
  select_all(state, ui);
  EXPECT_TRUE(picked().empty());

  InputEvent ctrl_a;
  ctrl_a.type = EventType::KeyPressed;
  ctrl_a.key = dori_ui::event::key::kA;
  ctrl_a.modifiers.control = true;
  on_key(state, ui, ctrl_a);
  EXPECT_EQ(picked(), keys({1, 4, 5, 6}));

  // A picked row the search then hides is no longer picked.
  ui.set_visible(row_nodes[3], false);
  // Hiding a node tells the selection nothing by itself; prune has to run afterwards to let go of
  // row 4.
  prune(state, ui);
  EXPECT_EQ(picked(), keys({1, 5, 6}));
}

TEST_F(Selection, ShiftWithAnAnchorNoLongerListedTogglesOnlyTheRow) {
  rows(5);
  // A key that no row has, as after the anchor's file was removed. There is no start for a range,
  // so shift must not fall back to the first row.
  state->anchor = "gone.jar";
  click(4, true);
  EXPECT_EQ(picked(), keys({4}));
}

TEST_F(Selection, TheCheckBoxPicksWithoutARange) {
  rows(4);
  // Puts the anchor on row 1, so that a range from there to row 4 would be seen as rows 2 and 3
  // being picked.
  click(1);
  // The handler finds the box already in its new state. Without this line the action would arrive
  // with the box still unchecked.
  ui.set_selected(state->rows[3].check, true);  // the toolkit flips it before the action
  InputEvent action;
  action.type = EventType::Action;
  action.source = state->rows[3].check;
  action.modifiers.shift = true;
  dori_ui::event::deliver_direct(ui, state->rows[3].check, action);
  EXPECT_EQ(picked(), keys({1, 4}));
  // The box ignores shift for ranges but still moves the anchor, so a later shift click starts
  // here.
  EXPECT_EQ(state->anchor, "r4.jar");
}

TEST_F(Selection, BarTextsVisibilityAndButtons) {
  rows(3);
  refresh_bar(state, ui);
  // With nothing picked, the text comes from kind_name.
  EXPECT_EQ(ui.text(state->bar.count), "Pick mods");
  // Enable has nothing to work on while no row is picked.
  EXPECT_TRUE(ui.node(state->bar.enable)->disabled);
  EXPECT_FALSE(state->bar_shown);

  click(2, true);
  EXPECT_EQ(ui.text(state->bar.count), "1 selected");
  EXPECT_EQ(ui.text(state->bar.select_all), "Select all");
  EXPECT_TRUE(state->bar_shown);
  EXPECT_TRUE(ui.node(state->bar.bar)->visible);
  // One picked row is enough to make Delete available.
  EXPECT_FALSE(ui.node(state->bar.remove)->disabled);

  select_all(state, ui);
  EXPECT_EQ(picked(), keys({1, 2, 3}));
  EXPECT_EQ(ui.text(state->bar.select_all), "Select none");
  select_all(state, ui);  // all picked: none
  EXPECT_TRUE(picked().empty());
  EXPECT_FALSE(state->bar_shown);
  EXPECT_EQ(ui.text(state->bar.count), "Pick mods");
}

TEST_F(Selection, KeysCtrlAEscapeDelete) {
  rows(3);
  // Returns whether the key was consumed. A key that does nothing here has to stay unconsumed so
  // that other handlers can have it.
  const auto press = [&](dori_ui::event::Key key, bool control) {
    InputEvent event;
    event.type = EventType::KeyPressed;
    event.key = key;
    event.modifiers.control = control;
    on_key(state, ui, event);
    return event.consumed;
  };
  namespace key = dori_ui::event::key;
  EXPECT_FALSE(press(key::kEscape, false));  // nothing picked: left to others
  EXPECT_FALSE(press(key::kDelete, false));
  EXPECT_FALSE(press(key::kA, false));
  EXPECT_TRUE(press(key::kA, true));
  EXPECT_EQ(picked(), keys({1, 2, 3}));
  // Unlike select_all, which clears when all shown rows are picked, the shortcut keeps them
  // picked.
  EXPECT_TRUE(press(key::kA, true));  // never "none"
  EXPECT_EQ(picked(), keys({1, 2, 3}));
  EXPECT_TRUE(press(key::kEscape, false));
  EXPECT_TRUE(picked().empty());
}

TEST_F(Selection, PruneDropsKeysWhoseRowsAreGone) {
  rows(4);
  select_all(state, ui);
  state->rows.erase(state->rows.begin() + 1);  // a search hid row 2
  // After the first erase the rows are r1, r3 and r4, so index 2 is now r4.
  state->rows.erase(state->rows.begin() + 2);  // and row 4
  prune(state, ui);
  EXPECT_EQ(picked(), keys({1, 3}));
  state->rows.clear();
  prune(state, ui);
  EXPECT_TRUE(picked().empty());
  // Losing the last key hides the bar as well, just as unpicking by hand does.
  EXPECT_FALSE(state->bar_shown);
}

// Turns a key back into the path on disk. The plain name is tried before the disabled one, so with
// both present the file that is on wins; with neither there is no path.
TEST_F(Selection, CurrentFileOnElseOff) {
  write_file(state->folder / "on.jar", "1");
  write_file(state->folder / "off.jar.disabled", "2");
  write_file(state->folder / "both.jar", "3");
  write_file(state->folder / "both.jar.disabled", "4");
  EXPECT_EQ(current_file(*state, "on.jar"), state->folder / "on.jar");
  EXPECT_EQ(current_file(*state, "off.jar"), state->folder / "off.jar.disabled");
  EXPECT_EQ(current_file(*state, "both.jar"), state->folder / "both.jar");
  EXPECT_EQ(current_file(*state, "none.jar"), std::nullopt);
}

// Maps each name to its content, so a comparison catches renamed, missing, extra and overwritten
// files alike. A folder that does not exist gives an empty map.
std::map<std::string, std::string> files_in(const fs::path& folder) {
  std::map<std::string, std::string> out;
  if (!fs::exists(folder)) return out;
  for (const auto& entry : fs::directory_iterator(folder)) out[entry.path().filename()] = read_file(entry.path());
  return out;
}

TEST_F(Selection, DisableAndEnableSwitchThePickedFilesKeepingTheSelection) {
  write_file(state->folder / "r1.jar", "1");
  write_file(state->folder / "r2.jar.disabled", "2");  // already off
  write_file(state->folder / "r3.jar", "3");
  write_file(state->folder / "r4.jar", "4");  // not picked
  rows(4);
  // The key without a file must neither stop the others from being switched nor drop out of the
  // selection.
  state->selected = keys({1, 2, 3, 5});  // r5 has no file
  set_enabled(state, ui, false);
  land();
  EXPECT_EQ(files_in(state->folder), (std::map<std::string, std::string>{
                                         {"r1.jar.disabled", "1"}, {"r2.jar.disabled", "2"},
                                         {"r3.jar.disabled", "3"}, {"r4.jar", "4"}}));
  // Holds because the keys leave out the suffix that the switch has just added.
  EXPECT_EQ(picked(), keys({1, 2, 3, 5}));
  EXPECT_EQ(refills, 0);  // the refill waits 200 ms

  // Turns r2 on as well, although it was off at the start: the switch sets one state for all
  // picked files and does not restore earlier ones.
  set_enabled(state, ui, true);
  land();
  EXPECT_EQ(files_in(state->folder), (std::map<std::string, std::string>{
                                         {"r1.jar", "1"}, {"r2.jar", "2"}, {"r3.jar", "3"}, {"r4.jar", "4"}}));
}

TEST_F(Selection, SwitchingOnNeverReplacesAFileOfThatName) {
  write_file(state->folder / "y.jar", "older");
  // The contents tell the two files apart after a rename, when the names alone no longer could.
  write_file(state->folder / "y.jar.disabled", "newer");
  rows(0);
  // Set by hand, with no rows listed: the switch goes by the selected keys.
  state->selected = {"y.jar"};
  // current_file finds y.jar, which is on already: nothing to do.
  set_enabled(state, ui, true);
  land();
  EXPECT_EQ(files_in(state->folder),
            (std::map<std::string, std::string>{{"y.jar", "older"}, {"y.jar.disabled", "newer"}}));
  // Switching off moves the stale twin into the backups first.
  set_enabled(state, ui, false);
  land();
  // y.jar took the disabled name, and its content shows that it was renamed and not overwritten by
  // its twin.
  EXPECT_EQ(files_in(state->folder), (std::map<std::string, std::string>{{"y.jar.disabled", "older"}}));
  EXPECT_EQ(files_in(state->folder.parent_path() / "backups" / "mods"),
            (std::map<std::string, std::string>{{"y.jar.disabled", "newer"}}));
}

TEST_F(Selection, DeleteMovesIntoBackupsKeepingOlderOnesAndForgetsRecords) {
  const fs::path backups = state->folder.parent_path() / "backups" / "mods";
  write_file(state->folder / "a.jar", "new a");
  write_file(state->folder / "b.jar.disabled", "b");
  write_file(state->folder / "keep.jar", "keep");
  // A backup of the same name from before; the new one has to become "a (2).jar" beside it.
  write_file(backups / "a.jar", "old a");
  std::vector<dori_core::instance::InstalledAsset> records(3);
  records[0].filename = "a.jar";
  // Records hold the name without the suffix, while the file on disk is b.jar.disabled. The record
  // is therefore found by key.
  records[1].filename = "b.jar";
  records[2].filename = "keep.jar";
  ASSERT_TRUE(dori_core::instance::write_installed_assets(data.path(), "p1", ContentKind::Mod, records));
  state->selected = {"a.jar", "b.jar", "gone.jar"};

  // A copy, as the delete acts on the keys that the question was asked about, and the selection
  // itself is emptied on the way.
  const std::vector<std::string> asked = state->selected;
  delete_to_backups(state, ui, asked, std::nullopt);  // dismissed
  // Only the OK answer goes on; a dismissed dialog and any other button leave files, records and
  // list alone.
  delete_to_backups(state, ui, asked, dori_ui::dialog::DialogButton{"Cancel", 'C'});
  EXPECT_EQ(files_in(state->folder).size(), 3u);
  EXPECT_EQ(refills, 0);

  delete_to_backups(state, ui, asked, dori_ui::dialog::DialogButton{"OK", 'O'});
  land();
  EXPECT_EQ(files_in(state->folder), (std::map<std::string, std::string>{{"keep.jar", "keep"}}));
  EXPECT_EQ(files_in(backups), (std::map<std::string, std::string>{
                                   {"a.jar", "old a"}, {"a (2).jar", "new a"}, {"b.jar.disabled", "b"}}));
  const std::string left = read_file(dori_core::instance::installed_assets_file(data.path(), "p1", ContentKind::Mod));
  EXPECT_EQ(left.find("a.jar"), std::string::npos) << left;
  // Searched with its quotes, so the whole JSON string is meant.
  EXPECT_EQ(left.find("\"b.jar\""), std::string::npos) << left;
  EXPECT_NE(left.find("keep.jar"), std::string::npos) << left;
  EXPECT_TRUE(picked().empty());
  // The refill has already run once the delete lands, unlike after a switch, where it is delayed.
  EXPECT_EQ(refills, 1);
}

// Another switch of the folder (an install, a row's own toggle) holds its
// lock: each action returns at once, does nothing more while under way, and
// lands once the lock is let go.
TEST_F(Selection, TheActionsMoveTheFilesWithoutWaitingOnTheUiThread) {
  struct Case {
    const char* name;
    std::function<void(const SelectionPtr&, Ui&)> act;
    std::map<std::string, std::string> after;
  };
  const std::vector<Case> cases = {
      {"Disable", [](const SelectionPtr& s, Ui& u) { set_enabled(s, u, false); }, {{"r1.jar.disabled", "1"}}},
      {"Delete",
       [](const SelectionPtr& s, Ui& u) {
         delete_to_backups(s, u, {"r1.jar"}, dori_ui::dialog::DialogButton{"OK", 'O'});
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case needs r1.jar alone again, without the disabled file that the first one
    // leaves.
    fs::remove_all(state->folder);
    write_file(state->folder / "r1.jar", "1");
    state->selected = {"r1.jar"};
    std::mutex m;
    std::condition_variable cv;
    bool holding = false, let_go = false;
    std::atomic<bool> still_held{false};
    // Declared after the mutex, the condition variable and the flags, so it is joined before they
    // are destroyed, also when an assertion leaves the test early.
    std::jthread holder([&] {
      // Taken before holding is set, so once the test sees holding, the folder really is locked.
      dori_core::files::PathLock lock(state->folder);
      std::unique_lock hold(m);
      holding = true;
      still_held = true;
      cv.notify_all();
      // Let go when the test says, or at the latest after 20 s (the old,
      // waiting action returns only then and fails below).
      cv.wait_for(hold, std::chrono::seconds(20), [&] { return let_go; });
      // Cleared before the lock goes, since lock is destroyed at the end of this body. Reading
      // true therefore means the folder is still locked.
      still_held = false;
    });
    {
      std::unique_lock wait(m);
      // Waits on the flag and not just on the signal, which may have been sent before this thread
      // got here.
      ASSERT_TRUE(cv.wait_for(wait, std::chrono::seconds(60), [&] { return holding; }))
          << "the lock holder never started";
    }
    // The action must return while the other thread holds the lock. If it waited for the lock, it
    // would come back after still_held had turned false.
    c.act(state, ui);
    EXPECT_TRUE(still_held) << "the action waited for the folder's lock on the UI thread";
    EXPECT_TRUE(state->busy);
    set_enabled(state, ui, true);  // under way: ignored
    // Still the old name: the background work cannot move the file until the lock is free.
    EXPECT_EQ(files_in(state->folder), (std::map<std::string, std::string>{{"r1.jar", "1"}}));
    {
      // let_go is changed under the mutex, so the holder cannot check it and then miss the signal.
      // The block ends before notify_all, so the woken thread can take the mutex.
      const std::lock_guard hold(m);
      let_go = true;
    }
    cv.notify_all();
    land();
    // Shows the first action's result alone. Had the ignored Enable been queued, it would have
    // undone the Disable.
    EXPECT_EQ(files_in(state->folder), c.after);
  }
}

}  // namespace
}  // namespace dori_launcher::screens::instance::selection
