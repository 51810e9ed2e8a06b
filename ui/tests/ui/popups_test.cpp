/*
 * Opens popups, context menus, menu buttons and combo boxes in a window of a fresh Ui, then checks
 * layer order, popup records, row reactions and the number of live nodes. A close takes the popup
 * off ui.popups() at once, but its nodes may live on until run_posted_tasks, so node counts are
 * compared only after that call. Tests that ask whether a popup closed recently hold a FakeClock,
 * created before the Ui, and move time by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {
namespace {

using namespace std::chrono_literals;

// A window of 800 by 600 showing a Pane holding `child`.
std::size_t window_with(Ui& ui, NodeId child) {
  // The result indexes ui.windows(), and the Pane becomes that window's root.
  const std::size_t w = ui.open_window({}, ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {child}));
  ui.layout();
  return w;
}

// Sends a lone release with no press before it and no position set, so a row that reacts does so
// to the release and its button alone.
void release(Ui& ui, NodeId node, event::MouseButton button) {
  event::InputEvent e;
  e.type = event::EventType::Released;
  e.button = button;
  textinput::handle_input(ui, node, e);
}

// Only keep_inside matters to the checks below: no test here sends an outside press or Escape to
// such a popup.
popup::PopupOptions auto_hide() {
  popup::PopupOptions o;
  o.close_on_outside_press = o.close_on_escape = o.keep_inside = true;
  return o;
}

TEST(Popups, OpenStackMoveAndCloseOnce) {
  Ui ui;
  const std::size_t w = window_with(ui, ui.region());
  const NodeId first = ui.region();
  const NodeId second = ui.region();
  // Setting scrim_classes is what asks for a scrim: the modal popup adds two layers, scrim then
  // content, and the second popup only one, which makes three.
  popup::PopupOptions modal;
  modal.scrim_classes = std::vector<std::string>{"modal-scrim"};
  const std::uint64_t a = ui.show_popup(w, first, modal, 10, 20);
  const std::uint64_t b = ui.show_popup(w, second, auto_hide(), 30, 40);
  EXPECT_LT(a, b);
  ASSERT_EQ(ui.windows()[w].layers.size(), 3u);
  const NodeId scrim = ui.windows()[w].layers[0];
  EXPECT_EQ(ui.windows()[w].layers, (std::vector<NodeId>{scrim, first, second}));
  EXPECT_TRUE(ui.has_class(scrim, "modal-scrim"));
  EXPECT_TRUE(ui.node(scrim)->internal);
  EXPECT_TRUE(ui.node(second)->state & node::kShowing);

  // Kept inside: a popup larger than the window sticks to the top-left.
  ui.set_pref_size(second, 900, 700);
  // The record keeps the position asked for, 500, while layout picks the one drawn: 500 + 900
  // passes the width of 800, and 800 - 900 is negative, so the node ends at 0.
  ui.move_popup(b, 500, 500);
  // No open popup has this handle, so the call must change nothing.
  ui.move_popup(999, 1, 1);
  ui.layout();
  EXPECT_EQ(ui.find_popup(b)->x, 500);
  EXPECT_EQ(ui.node(second)->layout_x, 0);
  EXPECT_EQ(ui.node(second)->layout_y, 0);
  EXPECT_EQ(ui.node(scrim)->width, 800);

  int closed = 0;
  // The callback is put on the record after opening, so it is read at closing time. The second
  // close finds no such popup and must not run it again.
  ui.find_popup(a)->on_close = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++closed; });
  ui.close_popup(a);
  ui.close_popup(a);
  EXPECT_EQ(closed, 1);
  // The scrim was made for the popup and is freed with it, without waiting for a posted task. The
  // content came from the caller and stays live, merely no longer showing.
  EXPECT_FALSE(ui.live(scrim));
  EXPECT_TRUE(ui.live(first));
  EXPECT_FALSE(ui.node(first)->state & node::kShowing);
  // The content can be shown again, under a new id.
  EXPECT_GT(ui.show_popup(w, first, {}, 0, 0), b);
}

// A popup closed with the focus in its field, no focus before it to give
// back: the keys go to the window again, and the hidden field's caret no
// longer wakes it.
TEST(Popups, AClosedPopupTakesTheFocusItHeldWithIt) {
  Ui ui;
  const NodeId root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {ui.region()});
  const std::size_t w = ui.open_window({}, root);
  std::vector<std::string> keys;
  ui.add_event_handler(root, event::EventType::KeyPressed, [&](Ui&, event::InputEvent&) { keys.push_back("root"); });
  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  const NodeId box = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {field});
  const std::uint64_t shown = ui.show_popup(w, box, {}, 10, 10);
  ui.layout();
  ui.focus(field);
  // Proves the focus really was inside the popup; without it the empty focus after closing would
  // show nothing.
  ASSERT_EQ(ui.focused_node(w), field);
  ui.close_popup(shown);
  EXPECT_EQ(ui.focused_node(w), std::nullopt);
  EXPECT_EQ(ui.next_window_wake(w), std::nullopt) << "no caret to blink";
  event::handle_key_event(ui, w, event::key::letter('w'), true, {});
  EXPECT_EQ(keys, std::vector<std::string>{"root"});
}

TEST(ContextMenu, RowsReactToThePrimaryReleaseClosingFirst) {
  Ui ui;
  const std::size_t w = window_with(ui, ui.region());
  std::vector<std::string> ran;
  // Each action notes whether a popup was still open when it ran, which is how the test sees the
  // order of closing and acting. The text is captured by copy because the lambda outlives this
  // call.
  auto item = [&](std::string text) {
    MenuItem m = MenuItem::make(text);
    m.action = std::make_shared<const std::function<void(Ui&)>>(
        [&ran, text](Ui& u) { ran.push_back(text + (u.popups().empty() ? " closed" : " open")); });
    return m;
  };
  MenuItem separator = MenuItem::make("");
  separator.separator = true;
  MenuItem disabled = item("off");
  disabled.disabled = true;
  MenuItem open = item("stay");
  open.close_on_activate = false;
  MenuItem normal = item("go");
  // Deliberately not in alphabetical order: the row must list them after "menu-item" in the order
  // given.
  normal.classes = {"b", "a"};
  const std::uint64_t handle = ui.show_context_menu(w, {separator, disabled, open, normal}, 5, 6);
  const NodeId menu = ui.find_popup(handle)->content;
  EXPECT_TRUE(ui.has_class(menu, "context-menu"));
  const std::vector<NodeId> rows = ui.children(menu);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(ui.classes(rows[0]), (std::vector<std::string>{"menu-item", "separator-menu-item"}));
  EXPECT_EQ(ui.classes(rows[3]), (std::vector<std::string>{"menu-item", "b", "a"}));
  EXPECT_TRUE(ui.node(rows[1])->disabled);

  // Of these three releases only the last may act: the first row is disabled, the second gets the
  // wrong button. "stay" has close_on_activate off, so its action still sees the menu open.
  release(ui, rows[1], event::MouseButton::Primary);
  release(ui, rows[3], event::MouseButton::Secondary);
  release(ui, rows[2], event::MouseButton::Primary);
  EXPECT_EQ(ran, (std::vector<std::string>{"stay open"}));
  // The menu closes before the action runs, so an action that opens another popup starts from an
  // empty list.
  release(ui, rows[3], event::MouseButton::Primary);
  EXPECT_EQ(ran, (std::vector<std::string>{"stay open", "go closed"}));
}

TEST(ContextMenu, EveryClosedMenuLeavesTheArena) {
  Ui ui;
  const std::size_t w = window_with(ui, ui.region());
  const std::size_t before = ui.live_count();
  // A menu with two rows is at least three nodes, so a leak would leave 60 or more after 20
  // rounds.
  for (int i = 0; i < 20; ++i) {
    const std::uint64_t h = ui.show_context_menu(w, {MenuItem::make("a"), MenuItem::make("b")}, 0, 0);
    ui.close_popup(h);
    ui.run_posted_tasks();
  }
  EXPECT_EQ(ui.live_count(), before);
}

TEST(MenuButton, OpensBelowOnceAndGuardsAReopen) {
  dori::testsupport::FakeClock clock;
  Ui ui;
  const NodeId button = ui.menu_button("More", {MenuItem::make("a")});
  // Without a window there is nowhere to open, and the call must leave no popup behind.
  ui.set_menu_showing(button, true);  // in no window
  EXPECT_TRUE(ui.popups().empty());
  window_with(ui, button);
  const std::size_t before = ui.live_count();
  ui.set_showing(button, true);
  // Showing what already shows must not stack a second menu.
  ui.set_showing(button, true);
  ASSERT_EQ(ui.popups().size(), 1u);
  const Bounds b = ui.bounds_in_window(button);
  EXPECT_EQ(ui.popups()[0].y, b.y + b.height);
  EXPECT_EQ(ui.node(ui.popups()[0].content)->anchor, button);
  EXPECT_TRUE(ui.node(button)->state & node::kShowing);
  ui.set_showing(button, false);
  EXPECT_TRUE(ui.popups().empty());
  EXPECT_FALSE(ui.node(button)->state & node::kShowing);
  // No time has passed on the fake clock, so the close counts as recent; 300 ms later it no longer
  // does.
  EXPECT_TRUE(ui.popup_recently_closed(button));
  clock.advance(300ms);
  EXPECT_FALSE(ui.popup_recently_closed(button));
  ui.run_posted_tasks();
  EXPECT_EQ(ui.live_count(), before);
}

// The item graphics and custom rows belong to the button: each menu shows
// them and gives them back when it closes; they go with the button.
TEST(MenuButton, EveryOpeningShowsTheItemGraphicsAndTheButtonFreesThem) {
  Ui ui;
  const std::size_t w = window_with(ui, ui.region());
  // Counted before the graphic, the custom row and the button exist, so reaching this number again
  // proves that destroying the button frees all three.
  const std::size_t before = ui.live_count();
  MenuItem pictured = MenuItem::make("a");
  pictured.graphic = ui.region();
  MenuItem custom = MenuItem::make("");
  custom.custom = ui.region();
  const NodeId button = ui.menu_button("More", {pictured, custom});
  ui.insert_child(ui.windows()[w].root, Ui::kEnd, button);
  ui.layout();
  // The second round fails if the first menu freed the parts or kept them as its children.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    ui.set_showing(button, true);
    ASSERT_EQ(ui.popups().size(), 1u);
    const std::vector<NodeId> rows = ui.children(ui.popups()[0].content);
    ASSERT_EQ(rows.size(), 2u);
    const NodeId label = ui.children(rows[0])[0];
    EXPECT_EQ(ui.node(label)->kind.get<node::LabelData>()->graphic, pictured.graphic);
    EXPECT_EQ(ui.children(rows[1]), std::vector<NodeId>{*custom.custom});
    ui.set_showing(button, false);
    ui.run_posted_tasks();
    for (NodeId part : {*pictured.graphic, *custom.custom}) {
      EXPECT_TRUE(ui.live(part));
      EXPECT_FALSE(ui.node(part)->parent.has_value());
    }
  }
  ui.destroy(button);
  EXPECT_EQ(ui.live_count(), before);

  // A button freed while its menu is open: the menu frees them on closing.
  pictured.graphic = ui.region();
  const NodeId shown = ui.menu_button("More", {pictured});
  ui.insert_child(ui.windows()[w].root, Ui::kEnd, shown);
  ui.layout();
  ui.set_showing(shown, true);
  ASSERT_EQ(ui.popups().size(), 1u);
  // The open menu survives its button, so it is still popups()[0] below and has to be closed by
  // its handle.
  ui.destroy(shown);
  ui.close_popup(ui.popups()[0].handle);
  ui.run_posted_tasks();
  EXPECT_EQ(ui.live_count(), before);
}

TEST(ComboBox, PopupListRowsAndPlacement) {
  struct Case {
    std::size_t items;
    double top;
    // Height in rows, not the number of items: an empty list still takes one row, and 25 items
    // stop at 10.
    std::size_t rows;
    // From a top of 350 a list of 300 would end past 650, below the window's 600, so it opens
    // above; from 10 it fits below.
    bool above;
  };
  // Rows of 30 px: a list of 10 rows is 300 px high in a window of 600.
  for (const Case c : {Case{0, 10, 1, false}, Case{3, 10, 3, false}, Case{25, 10, 10, false},
                       Case{25, 350, 10, true}}) {
    SCOPED_TRACE(c.items);
    Ui ui;
    ui.add_stylesheet("rows", ".list-cell { -fx-pref-height: 30; }");
    std::vector<std::string> items;
    for (std::size_t i = 0; i < c.items; ++i) items.push_back("item " + std::to_string(i));
    const NodeId combo = ui.combo_box(items);
    ui.set_translate_y(combo, c.top);
    window_with(ui, combo);
    ui.set_showing(combo, true);
    ASSERT_EQ(ui.popups().size(), 1u);
    const popup::Popup& p = ui.popups()[0];
    const NodeId list = ui.children(p.content)[0];
    const auto& record = *ui.node(list)->kind.get<node::ListViewData>();
    EXPECT_EQ(record.cell_size, 30);
    const css::Insets in = ui.insets(list);
    // The insets of the list come on top of its rows, so 10 rows ask for 300 plus top and bottom.
    const double height = in.top + in.bottom + static_cast<double>(c.rows) * record.cell_size;
    EXPECT_EQ(ui.node(list)->pref_height, height);
    const Bounds b = ui.bounds_in_window(combo);
    // Opened above, the list's lower edge touches the combo's top, so its own y lies a full list
    // height higher.
    EXPECT_EQ(p.y, c.above ? b.y - height : b.y + b.height);
    EXPECT_GE(ui.node(list)->pref_width, b.width);
  }
}

TEST(ComboBox, ChoosingARowClosesThenSelectsAndFreesTheList) {
  dori::testsupport::FakeClock clock;
  Ui ui;
  const NodeId combo = ui.combo_box({"a", "b", "c"});
  window_with(ui, combo);
  std::vector<int> kinds;
  for (std::uint8_t kind : {event::kShowingChanged, event::kValueChanged}) {
    ui.on(combo, kind, [&kinds, kind](Ui&, NodeId) { kinds.push_back(kind); });
  }
  int actions = 0;
  ui.add_event_handler(combo, event::EventType::Action, [&](Ui&, event::InputEvent&) { ++actions; });
  const std::size_t before = ui.live_count();
  ui.set_showing(combo, true);
  const NodeId list = ui.children(ui.popups()[0].content)[0];
  // Row 1 is chosen through the list's own callback, with no mouse event.
  const auto choose = ui.node(list)->kind.get<node::ListViewData>()->on_select;
  (*choose)(ui, 1);
  // The first showing change is the opening, the second the closing. The value changes last, so a
  // value handler already finds the popup closed.
  EXPECT_EQ(kinds, (std::vector<int>{event::kShowingChanged, event::kShowingChanged, event::kValueChanged}));
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(ui.selected_index(combo), 1u);
  EXPECT_EQ(*ui.combo_value(combo), "b");
  EXPECT_TRUE(ui.popups().empty());
  EXPECT_TRUE(ui.popup_recently_closed(combo));
  ui.run_posted_tasks();
  EXPECT_EQ(ui.live_count(), before);
}

}  // namespace
}  // namespace dori_ui::ui
