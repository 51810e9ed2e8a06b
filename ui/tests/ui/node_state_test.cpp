/*
 * Checks how selection, activation, expansion and small tree edits change a node's state and which
 * events they send. Labels and Pane wrap a Ui and record its events in a log or a counter, so a
 * test can set up a state, clear the record and compare what one call adds. Labels are driven by
 * set_selected, activate or a key event, and titled panes by set_expanded together with frames of
 * a simulated clock. The last test edits the tree directly.
 */
#include <gtest/gtest.h>

#include "anim/anim_fixture.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;

// Labels of one flavour whose selected-changed and action events are logged.
struct Labels {
  dori::testsupport::FakeClock clock;
  Ui ui;
  std::vector<std::string> log;

  // A group of 0 means none. The name is copied into both handlers because they outlive this call,
  // and they capture this, so a Labels object must stay in place.
  NodeId make(std::uint8_t flavour, std::string name, std::uint32_t group = 0) {
    const NodeId n = ui.label(flavour, "Label", {}, name);
    ui.set_toggle_group(n, group);
    ui.on(n, event::kSelectedChanged, [this, name](Ui& u, NodeId id) {
      // The sign is read from the node while the event is handled, so it also shows that the new
      // value is stored before the event fires.
      log.push_back(name + (selected(u, id) ? "+" : "-"));
    });
    ui.add_event_handler(n, event::EventType::Action, [this, name](Ui&, event::InputEvent&) {
      log.push_back(name + " action");
    });
    return n;
  }
  // The selection is stored twice, here in the label's data and as a bit in the node's state; the
  // tests look at both.
  static bool selected(const Ui& u, NodeId id) { return u.node(id)->kind.get<node::LabelData>()->selected; }
  bool bit(NodeId id, std::uint32_t b) const { return (ui.node(id)->state & b) != 0; }
};

TEST(SetSelected, ARadioOfAGroupDeselectsTheOthersEachFiringOnce) {
  Labels l;
  const std::uint32_t group = l.ui.new_toggle_group();
  const NodeId a = l.make(node::kRadioButton, "a", group);
  const NodeId b = l.make(node::kRadioButton, "b", group);
  const NodeId c = l.make(node::kRadioButton, "c", group);
  l.ui.set_selected(a, true);
  l.log.clear();
  l.ui.activate(c);
  // The new choice reports first, then the one it replaces, and the action comes last. Nothing is
  // logged for b, which was not selected before.
  EXPECT_EQ(l.log, (std::vector<std::string>{"c+", "a-", "c action"}));
  EXPECT_TRUE(l.bit(c, node::kSelected));
  EXPECT_FALSE(l.bit(a, node::kSelected));
  EXPECT_FALSE(Labels::selected(l.ui, b));
  l.log.clear();
  l.ui.set_selected(c, true);  // unchanged: nothing
  EXPECT_TRUE(l.log.empty());
}

TEST(SetSelected, AnIndeterminateSelectedCheckBoxClearsAndFires) {
  Labels l;
  const NodeId box = l.make(node::kCheckBox, "box");
  l.ui.set_selected(box, true);
  l.ui.node(box)->kind.get<node::LabelData>()->indeterminate = true;
  // The data flag and the pseudo-class are separate, so both are set by hand to build the full
  // indeterminate state.
  l.ui.set_pseudo_class(box, "indeterminate", true);
  l.log.clear();
  // The value is already true, but leaving the indeterminate state counts as a change, so the
  // event fires all the same.
  l.ui.set_selected(box, true);
  EXPECT_EQ(l.log, std::vector<std::string>{"box+"});
  EXPECT_FALSE(l.ui.node(box)->kind.get<node::LabelData>()->indeterminate);
  EXPECT_FALSE(l.bit(box, node::kIndeterminate));
}

TEST(Activate, ByFlavour) {
  struct Case {
    std::uint8_t flavour;
    bool grouped;
    bool selected_before;
    bool selected_after;
  };
  // A toggle button without a group flips, but one in a group cannot be switched off by activating
  // it. A radio button stays selected even without a group, a check box flips, and a plain button
  // is never selected.
  const Case cases[] = {
      {node::kToggleButton, false, false, true}, {node::kToggleButton, false, true, false},
      {node::kToggleButton, true, true, true},   {node::kCheckBox, false, true, false},
      {node::kRadioButton, false, true, true},   {node::kButton, false, false, false},
  };
  for (const Case& c : cases) {
    Labels l;
    const NodeId n = l.make(c.flavour, "n", c.grouped ? l.ui.new_toggle_group() : 0);
    l.ui.set_selected(n, c.selected_before);
    l.log.clear();
    l.ui.activate(n);
    EXPECT_EQ(Labels::selected(l.ui, n), c.selected_after) << int(c.flavour);
    // The action is the last entry whether or not a selection event came before it.
    EXPECT_EQ(l.log.back(), "n action");  // still dispatched
  }
  Labels l;
  const NodeId link = l.make(node::kHyperlink, "link");
  l.ui.activate(link);
  EXPECT_TRUE(l.ui.node(link)->kind.get<node::LabelData>()->visited);
}

TEST(Activate, UnderADisabledNodeTheStateChangesButNoActionIsSent) {
  Labels l;
  const NodeId box = l.make(node::kCheckBox, "box");
  const NodeId pane = l.ui.create({}, "Pane", {}, {box});
  // The pane is disabled, not the box itself, so the action is held back by the state of an
  // ancestor.
  l.ui.node(pane)->disabled = true;
  l.ui.activate(box);
  EXPECT_EQ(l.log, std::vector<std::string>{"box+"});
}

TEST(Activate, TheKeyTargetActivatesOnEnterPressedAndSpaceReleased) {
  struct Case {
    event::Key key;
    bool pressed;
    bool activates;
  };
  const Case cases[] = {{event::key::kEnter, true, true},   {event::key::kEnter, false, false},
                        {event::key::kSpace, false, true},  {event::key::kSpace, true, false},
                        {event::key::kA, true, false}};
  for (const Case& c : cases) {
    Labels l;
    const NodeId ok = l.make(node::kButton, "ok");
    // Keys are sent to a window, so the button needs one in which it can hold the focus.
    const std::size_t window = testing::add_window(l.ui, l.ui.create({}, "Pane", {}, {ok}));
    l.ui.node(ok)->focus_traversable = true;
    l.ui.focus(ok);
    event::handle_key_event(l.ui, window, c.key, c.pressed, {});
    // An empty log means that the key did nothing, as each case starts with fresh Labels.
    EXPECT_EQ(!l.log.empty(), c.activates) << int(c.key) << " " << c.pressed;
  }
}

// A titled pane in a window, with the animation fixture's clock.
struct Pane : testing::Animated {
  NodeId pane = ui.titled_pane("More", ui.region());
  // Members are initialised in the order they are declared, so this has to stay below pane, whose
  // id it uses.
  std::size_t window = testing::add_window(ui, pane);
  int changes = 0;

  Pane() {
    ui.on(pane, event::kExpandedChanged, [this](Ui&, NodeId) { ++changes; });
  }
  double fraction() { return ui.node(pane)->kind.get<node::TitledPaneData>()->expansion; }
  std::size_t live_animations() {
    std::size_t count = 0;
    // A freed animation leaves an empty slot that is still counted by animation_count, so only the
    // filled slots are added up.
    for (std::size_t i = 0; i < ui.animation_count(); ++i) count += ui.animation(i) != nullptr;
    return count;
  }
};

TEST(SetExpanded, WithoutAWindowOrAnimationTheFractionJumps) {
  for (bool animated : {true, false}) {
    Pane p;
    p.ui.node(p.pane)->kind.get<node::TitledPaneData>()->animated = animated;
    // Giving the window another root leaves the pane alive but outside any window, so no animation
    // starts although it is enabled.
    if (animated) p.ui.windows()[p.window].root = p.ui.region();  // shown in no window
    p.ui.set_expanded(p.pane, false);
    EXPECT_EQ(p.fraction(), 0.0);
    EXPECT_EQ(p.changes, 1);
    EXPECT_EQ(p.live_animations(), 0u);
    EXPECT_TRUE(p.ui.node(p.pane)->pseudo_names.empty());
    // Collapsing a pane that is already collapsed sends no second event.
    p.ui.set_expanded(p.pane, false);
    EXPECT_EQ(p.changes, 1);
  }
}

TEST(SetExpanded, ACollapseInterruptingAnExpansionStartsWhereItIsAndBothFreeTheirSlots) {
  Pane p;
  p.ui.set_expanded(p.pane, false);
  // Thirty frames of 16 ms are 480 ms, longer than the 350 ms that the half-way step of 175 below
  // implies.
  for (int i = 0; i < 30; ++i) p.frame(16);
  EXPECT_EQ(p.fraction(), 0.0);
  EXPECT_EQ(p.live_animations(), 0u);
  p.ui.set_expanded(p.pane, true);
  EXPECT_EQ(p.live_animations(), 1u);
  // The first frame after the start just sets the starting time, so progress is counted from here
  // and the next 175 ms are half of the run.
  p.frame(16);
  p.frame(175);  // half way: EaseBoth gives 0.5
  EXPECT_NEAR(p.fraction(), 0.5, 1e-9);
  p.ui.set_expanded(p.pane, false);
  EXPECT_EQ(p.live_animations(), 1u);  // the expansion was stopped and freed
  p.frame(16);
  EXPECT_NEAR(p.fraction(), 0.5, 1e-9);  // the collapse starts from 0.5
  for (int i = 0; i < 30; ++i) p.frame(16);
  EXPECT_EQ(p.fraction(), 0.0);
  EXPECT_EQ(p.live_animations(), 0u);
  // One event for each of the three set_expanded calls; the interruption and the end of an
  // animation send none.
  EXPECT_EQ(p.changes, 3);
}

TEST(TreeEdits, DetachFromTheWrongParentAndStaleHandlesDoNothing) {
  Ui ui;
  const NodeId child = ui.region();
  const NodeId parent = ui.create({}, "Pane", {}, {child});
  const NodeId other = ui.region();
  // The given parent does not hold the child, so the call must leave the real link alone.
  ui.detach_from(other, child);
  EXPECT_EQ(ui.node(child)->parent, parent);
  ui.detach_from(parent, child);
  EXPECT_EQ(ui.node(child)->parent, std::nullopt);
  ui.destroy(child);
  ui.destroy(child);  // stale
  // The child was detached before it was destroyed, and the parent lives on.
  EXPECT_TRUE(ui.live(parent));
  std::vector<std::uint64_t> ids;
  // Empty handlers are enough, since no event is sent and only their keys matter.
  for (int i = 0; i < 3; ++i) ids.push_back(ui.add_event_handler(parent, event::EventType::Action, {}));
  ui.remove_event_handler(parent, ids[1]);
  ASSERT_EQ(ui.node(parent)->input_handlers.size(), 2u);
  // Removing the middle handler keeps the others in the order they were added.
  EXPECT_EQ(ui.node(parent)->input_handlers[0].key, ids[0]);
  EXPECT_EQ(ui.node(parent)->input_handlers[1].key, ids[2]);
}

}  // namespace
}  // namespace dori_ui::ui
