/*
 * Drives a date picker through typing, focus changes, clicks and keys, with a fake clock that
 * fixes which day is today. Typed text is committed by Enter or by leaving the field; the arrow
 * opens a calendar popup, where a click on a day sets the value and closes it. Picked counts
 * changes and actions separately, because picking the same day again is an action but no change.
 * Its helpers reach the popup's parts by child index, so they depend on the order in which the
 * calendar is built. Closed calendars are removed through posted tasks, which the tests run before
 * counting nodes.
 */
#include "dori/ui/pickers/date_picker.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::pickers {
namespace {

using namespace std::chrono_literals;

// A picker at (20, 30) in an 800 x 600 window, on 10 February 2024 (UTC),
// counting its value changes and the action events that reach it.
struct Picked {
  // Declared before the Ui, so the clock is built first and destroyed last.
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  NodeId picker = ui.date_picker();
  NodeId other = ui.button("elsewhere");
  NodeId root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {picker, other});
  std::size_t window = ui.open_window({}, root);
  int changes = 0;
  int actions = 0;

  Picked() {
    // The time is noon of that day. It is set before any calendar opens, as the calendar marks
    // today's cell by this clock.
    clock.set_wall(std::chrono::system_clock::time_point(std::chrono::seconds(1707566400)));  // 2024-02-10
    ui.relocate(picker, 20, 30);
    ui.relocate(other, 400, 30);
    // The handlers capture `this`, so a Picked must not be copied or moved once built.
    ui.on(picker, event::kValueChanged, [this](ui::Ui&, NodeId) { ++changes; });
    ui.add_event_handler(picker, event::EventType::Action, [this](ui::Ui&, event::InputEvent&) { ++actions; });
    ui.layout();
  }
  std::shared_ptr<DatePickerState> state() { return ui.data_of<DatePickerState>(picker); }
  NodeId display() { return state()->display; }
  // Types the text and presses Enter in the field.
  void enter(std::string_view text) {
    // Setting the text commits nothing by itself; the field's action does. The action is fired
    // directly, with no need for focus or a key event.
    ui.set_text(display(), text);
    ui.fire_action(display());
  }
  void click(NodeId node) {
    // Nodes of a calendar just opened, or of a month just built, get their bounds from a layout,
    // and the click needs those bounds.
    ui.layout();
    testing::Pointer{ui, window}.click(node);
  }
  // Child 0 is the text field and child 1 the arrow button.
  NodeId arrow() { return ui.node(picker)->children[1]; }
  // The open calendar's box.
  std::optional<NodeId> calendar() {
    // The calendar is found by its style class among the open popups, so nullopt means it is
    // closed. grid(), title() and day() dereference the result and may be called only while it is
    // open.
    for (const popup::Popup& p : ui.popups()) {
      if (ui.has_class(p.content, "date-picker-popup")) return p.content;
    }
    return std::nullopt;
  }
  NodeId grid() { return ui.children(*calendar())[1]; }
  // The header's children are the previous button, the title, a spacer and the next button, at 0
  // to 3.
  std::string title() { return ui.text(ui.children(ui.children(*calendar())[0])[1]); }
  // Seven weekday headings come first in the grid, so day 1 is child 7 and day 29 is child 35.
  NodeId day(std::uint32_t d) { return ui.children(grid())[6 + d]; }
};

// The subtree as "type.class...[children]", the whole tree listed.
std::string tree(const ui::Ui& ui, NodeId id) {
  // The id must name a live node, since the pointer is used unchecked. Children are written by
  // recursion in their stored order, so a changed order fails the comparison too.
  const node::Node* n = ui.node(id);
  std::string out(n->type_name);
  for (const std::string& c : n->classes) out += "." + c;
  if (!n->children.empty()) {
    out += "[";
    for (std::size_t i = 0; i < n->children.size(); ++i) out += (i ? " " : "") + tree(ui, n->children[i]);
    out += "]";
  }
  return out;
}

TEST(DatePicker, BuildsAFieldAndAnArrowLaidOutSideBySide) {
  Picked p;
  EXPECT_EQ(tree(p.ui, p.picker),
            "DatePicker.combo-box-base.date-picker[TextField.text-input.text-field.date-picker-display-node "
            "StackPane.arrow-button[Region.arrow]]");
  EXPECT_TRUE(p.ui.has_property(p.picker, "dori.comboBase"));
  EXPECT_EQ(p.ui.node(p.picker)->max_height, -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(p.ui.node(p.ui.node(p.arrow())->children[0])->mouse_transparent);
  EXPECT_EQ(p.ui.compute_size(p.picker, 0, 0, -1), 50);

  const ui::Bounds field = p.ui.bounds_in_window(p.display());
  const ui::Bounds arrow = p.ui.bounds_in_window(p.arrow());
  const ui::Bounds box = p.ui.bounds_in_window(p.picker);
  EXPECT_EQ(field.x, box.x);
  // The field and the arrow share the width with no gap or overlap: one ends where the other
  // starts, and the arrow ends at the box's right edge.
  EXPECT_EQ(field.x + field.width, arrow.x);
  EXPECT_EQ(arrow.x + arrow.width, box.x + box.width);
  EXPECT_EQ(field.height, box.height);
  EXPECT_EQ(arrow.height, box.height);
}

TEST(DatePicker, TypedTextIsCommittedByEnterAndByLeavingTheField) {
  const struct {
    std::string typed;
    std::string shown;
    int changes;
    int actions;
  } cases[] = {
      {"2/29/2023", "3/7/2024", 0, 0},  // no such day: the value's text comes back
      {"13/1/2024", "3/7/2024", 0, 0},
      {"1/2", "3/7/2024", 0, 0},
      {"03/07/2024", "3/7/2024", 0, 0},  // the same date, normalised
      {"2/29/2024", "2/29/2024", 1, 1},
      {" 12.31.1999 ", "12/31/1999", 1, 1},
      {"+1/+2/-50", "1/2/-50", 1, 1},
      {"  ", "", 1, 1},  // cleared
  };
  for (const auto& c : cases) {
    Picked p;
    p.ui.set_date(p.picker, Date{2024, 3, 7});
    // Drops any change counted for set_date, leaving just what the typing causes. Actions need no
    // reset: the rows that expect 0 would fail if set_date fired one.
    p.changes = 0;
    p.enter(c.typed);
    // Text that is no date gives way to the text of the value kept, so "1/2" turns back into
    // "3/7/2024" without an event. Accepted text is rewritten in the standard form, so "+1/+2/-50"
    // reads "1/2/-50".
    EXPECT_EQ(p.ui.text(p.display()), c.shown) << c.typed;
    EXPECT_EQ(p.changes, c.changes) << c.typed;
    EXPECT_EQ(p.actions, c.actions) << c.typed;
  }

  Picked p;
  p.enter("");  // clearing an empty picker says nothing
  EXPECT_EQ(p.changes + p.actions, 0);
  p.ui.focus(p.display());
  p.ui.set_text(p.display(), "7/4/1976");
  EXPECT_EQ(p.changes, 0);
  // Moving the focus away is the second way to commit. The count was still 0 just before, so both
  // events come from this step.
  p.ui.focus(p.other);
  EXPECT_EQ(p.state()->value, (Date{1976, 7, 4}));
  EXPECT_EQ(p.changes, 1);
  EXPECT_EQ(p.actions, 1);
}

TEST(DatePicker, TheCalendarShowsTheValuesMonthBelowThePicker) {
  Picked p;
  p.ui.set_date(p.picker, Date{2024, 2, 14});
  p.click(p.arrow());
  ASSERT_TRUE(p.calendar());
  const ui::Bounds b = p.ui.bounds_in_window(p.picker);
  EXPECT_EQ(p.ui.popups()[0].x, b.x);
  // The popup's top left corner meets the picker's bottom left corner.
  EXPECT_EQ(p.ui.popups()[0].y, b.y + b.height);
  EXPECT_EQ(p.ui.node(*p.calendar())->anchor, p.picker);
  EXPECT_EQ(tree(p.ui, p.ui.children(*p.calendar())[0]),
            "HBox.month-year-pane[Button.button.left-button Label.label.spinner-label Region "
            "Button.button.right-button]");
  EXPECT_EQ(p.title(), "February 2024");
  const std::vector<NodeId> cells = p.ui.children(p.grid());
  // Seven headings and 29 days: the empty places before the 1st get no nodes of their own, since
  // each day carries its column and row.
  ASSERT_EQ(cells.size(), 7u + 29u);
  EXPECT_EQ(p.ui.text(cells[0]), "Su");
  EXPECT_EQ(p.ui.classes(p.day(1)), (std::vector<std::string>{"label", "date-cell", "day-cell", "cell"}));
  EXPECT_EQ(p.ui.node(p.day(1))->column_index, 4u);  // a Thursday
  // The 1st sits in column 4, so the 29th has 4 + 28 = 32 places before it: four full rows of 7,
  // plus the heading row, make row 5.
  EXPECT_EQ(p.ui.node(p.day(29))->row_index, 5u);
  // Joins both marks into one text, so a day that was selected and also today would give
  // "selectedtoday" and match neither expectation.
  auto pseudo = [&](std::uint32_t d) {
    const node::Node* n = p.ui.node(p.day(d));
    return std::string(n->state & node::kSelected ? "selected" : "") +
           (std::find(n->pseudo_names.begin(), n->pseudo_names.end(), "today") != n->pseudo_names.end() ? "today"
                                                                                                          : "");
  };
  EXPECT_EQ(pseudo(14), "selected");
  EXPECT_EQ(pseudo(10), "today");
  EXPECT_EQ(pseudo(11), "");

  // The month buttons step across year ends and keep the popup open.
  const NodeId previous = p.ui.children(p.ui.children(*p.calendar())[0])[0];
  p.ui.fire_action(previous);
  EXPECT_EQ(p.title(), "January 2024");
  // The button is looked up afresh for each step, so the test doesn't rely on the header's nodes
  // surviving a change of month.
  p.ui.fire_action(p.ui.children(p.ui.children(*p.calendar())[0])[0]);
  EXPECT_EQ(p.title(), "December 2023");
  // Two steps forward from December 2023 pass January and cross the year end again.
  for (int i = 0; i < 2; ++i) p.ui.fire_action(p.ui.children(p.ui.children(*p.calendar())[0])[3]);
  EXPECT_EQ(p.title(), "February 2024");
  EXPECT_EQ(p.ui.popups().size(), 1u);
}

TEST(DatePicker, ADayClickPicksTheDateAndClosesTheCalendar) {
  Picked p;
  p.ui.set_date(p.picker, Date{2024, 2, 14});
  p.changes = 0;
  p.click(p.arrow());
  p.click(p.day(20));
  EXPECT_FALSE(p.calendar());
  EXPECT_EQ(p.state()->value, (Date{2024, 2, 20}));
  EXPECT_EQ(p.ui.text(p.display()), "2/20/2024");
  EXPECT_EQ(p.changes, 1);
  EXPECT_EQ(p.actions, 1);
  // The day that is the value already: the action again, no change.
  p.ui.run_posted_tasks();
  p.click(p.arrow());
  p.click(p.day(20));
  EXPECT_FALSE(p.calendar());
  EXPECT_EQ(p.changes, 1);
  EXPECT_EQ(p.actions, 2);
}

TEST(DatePicker, EveryClosedCalendarLeavesTheArena) {
  Picked p;
  p.ui.set_date(p.picker, Date{2024, 2, 14});
  p.ui.run_posted_tasks();
  // The count is taken after the posted tasks have run, so that nothing left over from the setup
  // is part of the baseline.
  const std::size_t before = p.ui.live_count();
  for (int i = 0; i < 5; ++i) {
    // Closed by a second toggle, by Escape, by a day and by a press elsewhere.
    toggle_date_popup(p.ui, p.picker);
    toggle_date_popup(p.ui, p.picker);
    EXPECT_FALSE(p.calendar());
    p.click(p.arrow());
    // Changing the month before closing checks that the nodes of both months go, not just those
    // built at opening.
    p.ui.fire_action(p.ui.children(p.ui.children(*p.calendar())[0])[3]);  // a month on
    // Escape is sent to the picker's own window.
    event::handle_key_event(p.ui, p.window, event::key::kEscape, true, {});
    EXPECT_FALSE(p.calendar());
    toggle_date_popup(p.ui, p.picker);  // opens again after Escape closed it
    ASSERT_TRUE(p.calendar());
    p.click(p.day(3));
    p.click(p.arrow());
    // A press on the other button falls outside the calendar and must close it.
    p.click(p.other);
    EXPECT_FALSE(p.calendar());
    p.ui.run_posted_tasks();
    // Compared after every cycle, so even one node left behind shows up at once and not only as a
    // slow growth.
    EXPECT_EQ(p.ui.live_count(), before) << "cycle " << i;
  }
}

TEST(DatePicker, APickerInNoWindowOpensNothing) {
  ui::Ui ui;
  const NodeId picker = ui.date_picker();
  toggle_date_popup(ui, picker);
  EXPECT_TRUE(ui.popups().empty());
  EXPECT_FALSE(ui.data_of<DatePickerState>(picker)->popup_showing);
  // Nodes without a picker state are left alone.
  const NodeId plain = ui.region();
  ui.set_date(plain, Date{2024, 1, 1});
  commit_date_text(ui, plain);
  toggle_date_popup(ui, plain);
  EXPECT_TRUE(ui.popups().empty());
}

}  // namespace
}  // namespace dori_ui::pickers
