/*
 * Builds small node trees and drives them with simulated frames and pointer moves to check how
 * hovering scales a node. The first tests ask the lookups for a target, a lift scale and a running
 * entrance without any pointer. The ScaleMotion tests then step frames by hand and count the
 * animation records left over. The PointerMotion tests put these together: a pointer position goes
 * through event routing, the installed motion scales the node, and enough frames pass for the
 * motion to end and its record to go.
 */
#include "dori/ui/ui_motion/motion.hpp"

#include <gtest/gtest.h>

#include "anim/anim_fixture.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "ui_fixture.hpp"
#include "ui_motion/live_animations.hpp"

namespace dori_ui::ui_motion {
namespace {

using node::NodeId;

using testing::live_animations;

TEST(MotionTarget, TheNearestButtonLikeOrMarkedNodeUnlessStoppedOrDisabled) {
  ui::Ui ui;
  const NodeId button = ui.button("OK");
  const NodeId text = ui.label(node::kLabel, "Label", {}, "caption");
  const NodeId card = ui.create({}, "Pane", {"motion-card"}, {text});
  const NodeId quiet_text = ui.label(node::kLabel, "Label", {}, "quiet");
  const NodeId quiet = ui.create({}, "Pane", {"no-motion"}, {quiet_text});
  const NodeId outer = ui.create({}, "Pane", {"motion-card"}, {quiet});
  const NodeId field = ui.create(node::Kind(node::TextInputData{}), "TextField");
  const NodeId field_card = ui.create({}, "Pane", {"motion-card"}, {field});
  const NodeId plain = ui.region();
  const NodeId date = ui.date_picker();
  const NodeId classed = ui.create({}, "Pane", {"dori.comboBase"});
  struct Case {
    NodeId node;
    std::optional<NodeId> target;
  };
  // A stop ends the search: quiet_text has a "motion-card" pane two levels up, but the "no-motion"
  // pane between them yields no target. The text field ends it the same way, although its own
  // parent is marked.
  const Case cases[] = {{button, button},       {text, card},          {card, card},          {quiet_text, std::nullopt},
                        {field, std::nullopt},  {plain, std::nullopt}, {NodeId{}, std::nullopt}, {date, date},
                        {classed, classed}};
  for (const Case& c : cases) EXPECT_EQ(motion_target(ui, c.node), c.target) << c.node.index;
  // The cards above the "no-motion" pane and the text field are not reached.
  (void)outer;
  (void)field_card;
  // Pressing on from the text to its card still finds the marked pane, but a disabled one yields
  // no target.
  ui.node(card)->disabled = true;
  EXPECT_EQ(motion_target(ui, text), std::nullopt);
}

TEST(MotionTarget, LiftScaleByClassThenWidth) {
  ui::Ui ui;
  struct Case {
    double width;
    bool card;
    double scale;
  };
  // Both width limits are exclusive: 261 gets 1.012 while 260 gets 1.025, and 121 gets 1.025 while
  // 120 gets 1.05. The 100-wide card would get 1.05 by width, so its 1.012 shows that the class is
  // looked at first.
  const Case cases[] = {{100, true, 1.012}, {261, false, 1.012}, {260, false, 1.025}, {121, false, 1.025},
                        {120, false, 1.05}};
  for (const Case& c : cases) {
    const NodeId n = ui.region();
    if (c.card) ui.add_class(n, "motion-card");
    ui.node(n)->width = c.width;
    ui.node(n)->height = 40;
    EXPECT_EQ(lift_scale(ui, n), c.scale) << c.width;
  }
}

// A motion with an end that moves the node or an ancestor counts once past
// its delay and while it runs; one below the node, one without an end, one
// not played or one that ended does not.
TEST(MotionAtOrAbove, AnEntranceOfTheNodeOrAnAncestorPastItsDelayWhileItRuns) {
  struct Case {
    const char* name;
    int target;  // 0 the outer pane, 1 the node asked about, 2 its child
    double delay_ms;
    std::int32_t cycles;
    bool played;
    double after_ms;
    bool moves;
  };
  // The fade lasts 200 ms, so 400 ms is well past its end, and 116 ms is 16 ms into a fade delayed
  // by 100 ms. A cycle count of -1 makes it repeat without end.
  const Case cases[] = {
      {"an ancestor fading in", 0, 0, 1, true, 16, true},
      {"the node itself", 1, 0, 1, true, 16, true},
      {"its child", 2, 0, 1, true, 16, false},
      {"an ancestor still in its delay", 0, 100, 1, true, 16, false},
      {"an ancestor past its delay", 0, 100, 1, true, 116, true},
      {"an ancestor pulsing without end", 0, 0, -1, true, 16, false},
      {"an ancestor not played", 0, 0, 1, false, 16, false},
      {"an ancestor whose fade ended", 0, 0, 1, true, 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Animated a;
    const NodeId child = a.ui.region();
    const NodeId node = a.ui.create({}, "Pane", {}, {child});
    const NodeId outer = a.ui.create({}, "Pane", {}, {node});
    // The order here must match the numbers in Case::target, which index this array.
    const NodeId targets[] = {outer, node, child};
    const std::size_t fade = a.ui.fade(targets[c.target], 0.0, 1.0, 200);
    a.ui.animation(fade)->set_delay(c.delay_ms);
    a.ui.animation(fade)->set_cycle_count(c.cycles);
    if (c.played) a.ui.play(fade);
    testing::run_for(a, c.after_ms);
    EXPECT_EQ(motion_at_or_above(a.ui, node), c.moves);
    EXPECT_FALSE(motion_at_or_above(a.ui, a.node)) << "a node outside the tree";
  }
}

TEST(ScaleMotion, ANewMotionTakesOverAndEveryMotionCleansUp) {
  testing::Animated a;
  scale_motion(a.ui, a.node, 1.05, 140);
  // The first frame of a motion shows its start value, so the next 70 ms bring this one to about
  // half of its 140 ms. That leaves a scale strictly between the two ends to take over from.
  a.frame(16);
  a.frame(70);
  const double mid = a.ui.node(a.node)->scale_x;
  EXPECT_GT(mid, 1.0);
  EXPECT_LT(mid, 1.05);
  scale_motion(a.ui, a.node, 1.0, 180);  // a second hover
  // One record, not two: the second call has to drop the first motion's record as it replaces it.
  // Otherwise both would go on writing the same scale.
  EXPECT_EQ(live_animations(a.ui), 1u);
  EXPECT_TRUE(a.ui.has_property(a.node, "dori.motion"));
  a.frame(16);
  EXPECT_NEAR(a.ui.node(a.node)->scale_x, mid, 1e-9);  // from where the first left it
  // 20 frames of 16 ms are 320 ms, more than the 180 ms of the second motion, so its end value and
  // its clean-up are both due.
  for (int i = 0; i < 20; ++i) a.frame(16);
  EXPECT_EQ(a.ui.node(a.node)->scale_x, 1.0);
  EXPECT_EQ(live_animations(a.ui), 0u);
  EXPECT_FALSE(a.ui.has_property(a.node, "dori.motion"));
}

TEST(ScaleMotion, PlayAndCleanUpRemovesTheChildrenAndTheComposite) {
  testing::Animated a;
  const std::size_t fade = a.ui.fade(a.node, std::nullopt, 1.0, 100);
  const std::size_t slide = a.ui.translate_to(a.node, {}, {std::nullopt, 0.0}, 120);
  // The two children are named twice: once to be played together and once as records to remove
  // with the composite. Three records must be gone at the end.
  play_and_clean_up(a.ui, a.ui.animate_together({fade, slide}), {fade, slide});
  // 12 frames of 16 ms make 192 ms, past the 120 ms of the longer child even though the first
  // frame only starts the clock.
  for (int i = 0; i < 12; ++i) a.frame(16);
  EXPECT_EQ(live_animations(a.ui), 0u);
}

// A 400 x 200 window root with the pointer motion installed, holding an
// 80-wide button, a 200-wide button and a "motion-card" pane with a caption.
struct Hovered : testing::Animated {
  // Members are initialised in declaration order, and later ones take earlier ids: the card needs
  // the caption, the root needs both buttons and the card, and the window needs the root. Keep
  // this order when adding nodes.
  NodeId small = ui.button("OK");
  NodeId wide = ui.button("Continue");
  NodeId caption = ui.label(node::kLabel, "Label", {}, "caption");
  NodeId card = ui.create({}, "Pane", {"motion-card"}, {caption});
  NodeId root = ui.create({}, "Pane", {}, {small, wide, card});
  std::size_t window = testing::add_window(ui, root);

  Hovered() {
    place(root, 0, 0, 400, 200);
    place(small, 10, 10, 80, 30);
    place(wide, 100, 10, 200, 30);
    place(card, 10, 100, 300, 90);
    // Relative to the card, so in the window the caption covers x 20 to 120 and y 110 to 130. The
    // point (30, 115) used below hits it, while (250, 150) hits the bare card.
    place(caption, 10, 10, 100, 20);
    install_pointer_motion(ui, root);
  }
  void place(NodeId n, double x, double y, double w, double h) { testing::place(ui, n, x, y, w, h); }
  // Moves the pointer, then lets every motion run out.
  void move_and_settle(double x, double y) {
    event::handle_pointer_moved(ui, window, std::make_pair(x, y));
    for (int i = 0; i < 20; ++i) frame(16);
  }
  std::pair<double, double> scale(NodeId n) { return {ui.node(n)->scale_x, ui.node(n)->scale_y}; }
};

TEST(PointerMotion, HoverLiftsTheTargetByItsSizeAndLeavingSettlesItBack) {
  struct Case {
    const char* name;
    double x, y;
    // A pointer to member, because the table is built before any Hovered exists and each case
    // makes a fresh one with its own ids.
    NodeId Hovered::*lifted;
    double lift;
  };
  const Case cases[] = {
      {"small button", 20, 20, &Hovered::small, 1.05},
      {"wide button", 150, 20, &Hovered::wide, 1.025},
      {"card under its caption", 30, 115, &Hovered::card, 1.012},
  };
  for (const Case& c : cases) {
    Hovered h;
    const NodeId lifted = h.*c.lifted;
    h.move_and_settle(c.x, c.y);
    EXPECT_EQ(h.scale(lifted), std::make_pair(c.lift, c.lift)) << c.name;
    EXPECT_EQ(h.scale(h.caption), std::make_pair(1.0, 1.0)) << c.name;  // not a target itself
    EXPECT_EQ(live_animations(h.ui), 0u) << c.name;
    // Below both buttons, which end at y 40, and right of the card, which ends at x 310.
    h.move_and_settle(390, 90);  // the bare root
    EXPECT_EQ(h.scale(lifted), std::make_pair(1.0, 1.0)) << c.name;
    EXPECT_EQ(live_animations(h.ui), 0u) << c.name;
  }
}

TEST(PointerMotion, EnteringACardsChildFromTheCardDoesNotMoveTheCard) {
  Hovered h;
  h.move_and_settle(250, 150);  // the card itself
  EXPECT_EQ(h.scale(h.card), std::make_pair(1.012, 1.012));
  // Sent without running frames, since move_and_settle would let a wrongly started motion finish
  // and remove its record before the count.
  event::handle_pointer_moved(h.ui, h.window, std::make_pair(30.0, 115.0));  // onto the caption
  EXPECT_EQ(live_animations(h.ui), 0u);
}

}  // namespace
}  // namespace dori_ui::ui_motion
