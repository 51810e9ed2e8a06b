/*
 * Feeds hand-made key, pointer and wheel events to handle_input and checks how the built-in
 * controls react to them. The event that comes back tells through its consumed flag whether the
 * control used it up, and the effect is then read from the node's kind data, the Ui's getters or
 * counted callbacks. Tests that depend on bounds or focus first open a window, which also lays the
 * nodes out. Within a test the events build on each other, so their order is part of what is
 * checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "scroll/scroll_fixture.hpp"

namespace dori_ui::textinput {
namespace {

using namespace std::chrono_literals;
using event::EventType;
using node::NodeId;
namespace key = event::key;

// Leaves the target unset, because handle_input is given the node as an argument of its own.
event::InputEvent key_event(EventType type, event::Key k) {
  event::InputEvent e;
  e.type = type;
  e.key = k;
  return e;
}

// Positions are in scene coordinates. The y default serves the slider tests, where only x matters.
event::InputEvent pointer(EventType type, double x, double y = 0) {
  event::InputEvent e;
  e.type = type;
  e.button = event::MouseButton::Primary;
  e.scene_x = x;
  e.scene_y = y;
  return e;
}

// Puts the node into a window under a Pane and lays it out at once, so that pointer positions can
// be tested against real bounds. Returns the window's index, which the focus tests need for
// windows() and focused_node().
std::size_t open(ui::Ui& ui, NodeId node) {
  const std::size_t w = ui.open_window({}, ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {node}));
  ui.layout();
  return w;
}

TEST(InputDispatch, AStaleTargetGetsTheEventBackUnchanged) {
  ui::Ui ui;
  const NodeId box = ui.check_box("On");
  open(ui, box);
  event::InputEvent e = key_event(EventType::KeyPressed, key::kEnter);
  e.target = box;
  // The id names no live node, while the event still carries the check box as its target. Nothing
  // may be retargeted or consumed on the way back.
  const event::InputEvent out = handle_input(ui, NodeId{999, 7}, e);
  EXPECT_EQ(out.target, box);
  EXPECT_FALSE(out.consumed);
}

// Enter acts when it goes down, Space when it comes up. A release acts only if it lies within the
// bounds, which is why 500 px to the right does nothing.
TEST(BuiltinInput, ButtonsActOnEnterPressSpaceReleaseAndAReleaseInside) {
  struct Case {
    const char* name;
    event::InputEvent event;
    int actions;
  };
  const Case cases[] = {
      {"enter press", key_event(EventType::KeyPressed, key::kEnter), 1},
      {"space press", key_event(EventType::KeyPressed, key::kSpace), 0},
      {"space release", key_event(EventType::KeyReleased, key::kSpace), 1},
      {"release inside", pointer(EventType::Released, 5, 5), 1},
      {"release outside", pointer(EventType::Released, 500, 5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Ui for each case: an action toggles the box, so a shared one would carry its
    // selection into the next case.
    ui::Ui ui;
    const NodeId box = ui.check_box("On");
    open(ui, box);
    int actions = 0;
    ui.add_event_handler(box, EventType::Action, [&](ui::Ui&, event::InputEvent&) { ++actions; });
    const event::InputEvent out = handle_input(ui, box, c.event);
    EXPECT_EQ(actions, c.actions);
    // The box starts unselected, so one action leaves it selected and none leaves it as it was.
    EXPECT_EQ(ui.node(box)->kind.get<node::LabelData>()->selected, c.actions == 1);
    // Even an event that triggered the action goes on unconsumed.
    EXPECT_FALSE(out.consumed);
  }
}

TEST(BuiltinInput, ComboKeysStepAndAPressRightAfterClosingDoesNotReopen) {
  // The test sets the time itself, so the gap between closing the popup and the next press is
  // exactly 299 ms.
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  const NodeId combo = ui.combo_box({"a", "b"});
  open(ui, combo);
  // Up with nothing selected is used up but selects nothing. Down then starts at index 0, and Up
  // stays there.
  EXPECT_TRUE(handle_input(ui, combo, key_event(EventType::KeyPressed, key::kUp)).consumed);
  EXPECT_EQ(ui.selected_index(combo), std::nullopt);
  handle_input(ui, combo, key_event(EventType::KeyPressed, key::kDown));
  EXPECT_EQ(ui.selected_index(combo), 0u);
  EXPECT_TRUE(handle_input(ui, combo, key_event(EventType::KeyPressed, key::kUp)).consumed);
  EXPECT_EQ(ui.selected_index(combo), 0u);

  EXPECT_TRUE(handle_input(ui, combo, pointer(EventType::Pressed, 1, 1)).consumed);
  ASSERT_EQ(ui.popups().size(), 1u);
  // A press outside closes the popup before it reaches the combo.
  ui.close_popup(ui.popups()[0].handle);
  clock.advance(299ms);
  // This press comes so soon after the closing that it counts as the click that closed the popup
  // and must not open it again.
  handle_input(ui, combo, pointer(EventType::Pressed, 1, 1));
  EXPECT_TRUE(ui.popups().empty());
  // The clock has not moved since the press before. Closing holds back one press, not every press
  // within the time.
  handle_input(ui, combo, pointer(EventType::Pressed, 1, 1));
  EXPECT_EQ(ui.popups().size(), 1u);
  // With the popup open, Enter closes it.
  handle_input(ui, combo, key_event(EventType::KeyPressed, key::kEnter));
  EXPECT_TRUE(ui.popups().empty());
}

TEST(BuiltinInput, ListKeysStayInsideTheItems) {
  ui::Ui ui;
  std::vector<node::SharedText> items{std::make_shared<const std::string>("a"), std::make_shared<const std::string>("b")};
  const NodeId list = ui.list_view(items, [](ui::Ui& u, std::size_t, std::string_view t) { return u.text_node(t); });
  // Two items, so the valid indices are 0 and 1. Keys at either end are consumed without moving,
  // and the first Up lands on row 0, where the combo box stays without a selection.
  for (auto [k, expected] : {std::pair{key::kUp, 0u}, {key::kDown, 1u}, {key::kDown, 1u}, {key::kUp, 0u}, {key::kUp, 0u}}) {
    EXPECT_TRUE(handle_input(ui, list, key_event(EventType::KeyPressed, k)).consumed);
    EXPECT_EQ(ui.selected_index(list), expected);
  }
  // Left has no meaning in a vertical list and is left to others.
  EXPECT_FALSE(handle_input(ui, list, key_event(EventType::KeyPressed, key::kLeft)).consumed);
}

TEST(BuiltinInput, SliderStepsByTicksAndADragEndsOnTheNearerTick) {
  struct Case {
    double drag_to;
    double ends_on;
  };
  // Ticks lie 5 apart. 7.4 is nearer to 5 (2.4 against 2.6), 7.5 is halfway and goes up to 10, and
  // 250 is held at the maximum of 100.
  for (const Case c : {Case{7.4, 5}, Case{7.5, 10}, Case{250, 100}}) {
    SCOPED_TRACE(c.drag_to);
    ui::Ui ui;
    const NodeId slider = ui.slider(0, 100, 0);
    auto& data = *ui.node(slider)->kind.get<node::SliderData>();
    // One minor tick between major ticks 10 apart gives the spacing of 5.
    data.major_tick_unit = 10;
    data.minor_tick_count = 1;
    data.snap_to_ticks = true;
    data.block_increment = 1;
    // The block increment of 1 is smaller than a tick. Rounding 0 + 1 to the nearest tick would
    // fall back to 0 and the key would never move the thumb, so it goes on to the next tick, 5.
    handle_input(ui, slider, key_event(EventType::KeyPressed, key::kRight));
    EXPECT_EQ(data.value, 5);
    // No window is opened here, so the track is given by hand. It maps x straight to the value:
    // 7.4 px is 7.4.
    ui.set_slider_track(slider, {0, 100, 0});
    const NodeId thumb = ui.node(slider)->children[1];
    // The press hits the thumb at x 5, where the value already is, so the drag starts without an
    // offset. Drag and release then go to the slider itself.
    EXPECT_FALSE(handle_input(ui, thumb, pointer(EventType::Pressed, 5)).consumed);
    EXPECT_TRUE(handle_input(ui, slider, pointer(EventType::Dragged, c.drag_to)).consumed);
    // While dragging the value follows the pointer without snapping, only kept within the range.
    // Snapping waits for the release.
    EXPECT_DOUBLE_EQ(data.value, std::min(c.drag_to, 100.0));
    handle_input(ui, slider, pointer(EventType::Released, c.drag_to));
    EXPECT_EQ(data.value, c.ends_on);
    EXPECT_FALSE(data.dragging);
    handle_input(ui, slider, key_event(EventType::KeyPressed, key::kHome));
    EXPECT_EQ(data.value, 0);
  }
}

TEST(BuiltinInput, AFocusedListChoiceStepsWithoutWrapping) {
  ui::Ui ui;
  node::ChoiceListData data;
  data.items = {{std::make_shared<const std::string>("A"), std::nullopt}, {std::make_shared<const std::string>("B"), std::nullopt}};
  // One button per item in the same order, since an index stands for both.
  data.buttons = {ui.button("A"), ui.button("B")};
  data.holder = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane");
  const NodeId choice = ui.create(node::Kind(std::move(data)), "HBox");
  const std::size_t w = open(ui, choice);
  int changes = 0;
  ui.on(choice, event::kValueChanged, [&](ui::Ui&, NodeId) { ++changes; });
  // Not focused: the keys pass.
  EXPECT_FALSE(handle_input(ui, choice, key_event(EventType::KeyPressed, key::kRight)).consumed);
  // The choice takes keys only while focused, and the test sets the window's system focus by hand
  // before it focuses the node.
  ui.windows()[w].system_focus = true;
  ui.focus(choice);
  ASSERT_EQ(ui.focused_node(w), choice);
  // Unlike in a list, a key that cannot move further is not consumed, so it stays available to
  // other handlers. Only the two keys that change the index are used up.
  for (auto [k, consumed, index] : {std::tuple{key::kLeft, false, 0u}, {key::kRight, true, 1u}, {key::kRight, false, 1u},
                                    {key::kLeft, true, 0u}}) {
    EXPECT_EQ(handle_input(ui, choice, key_event(EventType::KeyPressed, k)).consumed, consumed);
    EXPECT_EQ(ui.selected_index(choice), index);
  }
  // Two of the four keys moved the selection, and only those report a change.
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(ui.node(ui.node(choice)->kind.get<node::ChoiceListData>()->buttons[0])->state & node::kSelected);
}

// The pane starts expanded, so Space collapses it and the release on the title opens it again.
TEST(BuiltinInput, CollapsibleTitledPanesToggleOnSpaceAndTitleReleases) {
  ui::Ui ui;
  const NodeId pane = ui.titled_pane("More", ui.region());
  const std::size_t w = open(ui, pane);
  ui.windows()[w].system_focus = true;
  ui.focus(pane);
  int changes = 0;
  ui.on(pane, event::kExpandedChanged, [&](ui::Ui&, NodeId) { ++changes; });
  const auto& data = *ui.node(pane)->kind.get<node::TitledPaneData>();
  const NodeId title = data.title_bar;
  const NodeId content = ui.node(pane)->children[0];
  EXPECT_TRUE(handle_input(ui, pane, key_event(EventType::KeyPressed, key::kSpace)).consumed);
  EXPECT_FALSE(data.expanded);
  EXPECT_TRUE(ui.node(pane)->pseudo_names.empty());  // :expanded is off
  // The content is a child of the pane, but only the title bar toggles.
  EXPECT_FALSE(handle_input(ui, content, pointer(EventType::Released, 1, 1)).consumed);
  EXPECT_TRUE(handle_input(ui, title, pointer(EventType::Released, 1, 1)).consumed);
  EXPECT_TRUE(data.expanded);
  EXPECT_EQ(changes, 2);
  ui.node(pane)->kind.get<node::TitledPaneData>()->collapsible = false;
  // A pane that cannot collapse lets the release pass unconsumed and keeps its state.
  EXPECT_FALSE(handle_input(ui, title, pointer(EventType::Released, 1, 1)).consumed);
  EXPECT_TRUE(data.expanded);
}

// A negative delta scrolls down. A precise delta is taken in pixels as it is, while 40 of an
// ordinary wheel makes 80 px.
event::InputEvent wheel(double dy, bool precise) {
  event::InputEvent e;
  e.type = EventType::Scroll;
  e.delta_y = dy;
  e.precise = precise;
  return e;
}

TEST(BuiltinInput, WheelMovesPanesAndListsUntilTheirEnds) {
  // Has to live for the whole test: the offsets are read right after each event, so a scroll must
  // not be spread over time.
  const testing::SmoothScroll at_once(false);
  ui::Ui ui;
  const NodeId pane = ui.scroll_pane(ui.rectangle(100, 1000));
  ui.set_pref_size(pane, 200, 200);
  open(ui, pane);
  // Turns the pane's value back into pixels: its share of the value range times the hidden height.
  // With a content of 1000 and a viewport of 200, a tenth of the range is 80 px.
  const auto pixels = [&] {
    const auto& p = *ui.node(pane)->kind.get<node::ScrollPaneData>();
    return (p.v_value - p.v_min) / (p.v_max - p.v_min) * (p.content_height - p.viewport_height);
  };
  // A wheel line down moves 80 px; up at the start is left to outer panes.
  EXPECT_FALSE(handle_input(ui, pane, wheel(40, false)).consumed);
  EXPECT_TRUE(handle_input(ui, pane, wheel(-40, false)).consumed);
  EXPECT_NEAR(pixels(), 80, 1e-9);
  EXPECT_TRUE(handle_input(ui, pane, wheel(-30, true)).consumed);
  EXPECT_NEAR(pixels(), 110, 1e-9);

  // Three rows leave nothing to scroll, and a list at its start cannot go up. In both cases the
  // offset stays 0 and the event must remain unconsumed for an outer pane.
  for (auto [rows, dy, offset] : {std::tuple{3, -40.0, 0.0}, {100, -40.0, 80.0}, {100, 40.0, 0.0}}) {
    ui::Ui lists;
    std::vector<node::SharedText> items(static_cast<std::size_t>(rows), std::make_shared<const std::string>("x"));
    const NodeId list = lists.list_view(items, [](ui::Ui& u, std::size_t, std::string_view t) { return u.text_node(t); });
    lists.set_pref_size(list, 200, 100);
    open(lists, list);
    EXPECT_EQ(handle_input(lists, list, wheel(dy, false)).consumed, offset != 0);
    EXPECT_EQ(lists.node(list)->kind.get<node::ListViewData>()->scroll_offset, offset);
  }
}

}  // namespace
}  // namespace dori_ui::textinput
