/*
 * Plays animations on a real Ui under a fake clock and checks property values, record states and
 * the order of fired actions after each pulse. Records live in numbered slots that are reused, so
 * several tests hold an index whose record has gone or been replaced. A freshly played animation
 * spends its next pulse at position 0, which is why many tests send a frame of 0 ms right after
 * play. Later pulses are capped at 250 ms plus the planned wait, so tests that need a longer jump
 * raise planned_wait_ms first.
 */
#include <gtest/gtest.h>

#include "anim/anim_fixture.hpp"
#include "dori/ui/anim/release.hpp"

namespace dori_ui::anim {
namespace {

using testing::Animated;

TEST(AnimationRegistry, FreedSlotsAreReusedLowestFirst) {
  Animated a;
  const std::size_t first = a.slide(1, 100), second = a.slide(1, 100), third = a.slide(1, 100);
  EXPECT_EQ(std::vector<std::size_t>({first, second, third}), std::vector<std::size_t>({0, 1, 2}));
  a.ui.remove_animation(1);
  EXPECT_EQ(a.ui.animation(1), nullptr);
  // Slot 1 is the only hole, so the new record gets index 1 and not 3, and the count stays at 3.
  EXPECT_EQ(a.slide(1, 100), 1u);
  EXPECT_EQ(a.ui.animation_count(), 3u);
}

TEST(AnimationRegistry, PlayingAFreeSlotOrAnIndexPastTheEndDoesNothing) {
  Animated a;
  int wakes = 0;
  a.ui.set_wake_callback([&] { ++wakes; });
  // Made and removed at once, which leaves slot 0 free; index 7 was never in use.
  a.ui.remove_animation(a.slide(1, 100));
  a.ui.play(0);
  a.ui.play(7);
  EXPECT_EQ(wakes, 0);
  // The new record takes slot 0 again, and the wake now counted shows that the callback was
  // connected all along.
  a.ui.play(a.slide(1, 100));
  EXPECT_EQ(wakes, 1);
}

TEST(AnimationRegistry, PlayingAPauseWakesTheLoopButAsksForNoPaint) {
  Animated a;
  ui::Window window;
  // The animated node must sit in this window's tree, so that playing the slide below has a window
  // to mark for repaint.
  window.root = a.ui.stack_pane({a.node});
  a.ui.windows().push_back(std::move(window));
  int wakes = 0;
  a.ui.set_wake_callback([&] { ++wakes; });
  // Cleared by hand so that a later true can only come from play.
  a.ui.windows()[0].needs_repaint = false;
  a.ui.play(a.ui.add_animation(AnimationKind::Pause, {}, {}, 6000));
  EXPECT_EQ(wakes, 1);
  EXPECT_FALSE(a.ui.windows()[0].needs_repaint) << "a pause changes nothing on screen";
  a.ui.play(a.slide(1, 100));
  EXPECT_TRUE(a.ui.windows()[0].needs_repaint);
}

TEST(AnimationRegistry, PausedRunsContinueAndOthersRestartWithFreshStartValues) {
  Animated a;
  const std::size_t i = a.slide(100, 400);
  a.ui.play(i);
  a.frame(10);  // just played: position 0
  EXPECT_EQ(a.x(), 0);
  a.frame(100);
  // 100 of 400 ms on the way from 0 to 100 is 25.
  EXPECT_DOUBLE_EQ(a.x(), 25);
  a.ui.pause_animation(i);
  a.frame(100);
  EXPECT_DOUBLE_EQ(a.x(), 25);
  a.ui.play(i);  // resumes
  // The first frame after a resume does not advance either, so only the second one counts: 200 of
  // 400 ms gives 50.
  a.frame(100);
  a.frame(100);
  EXPECT_DOUBLE_EQ(a.x(), 50);
  // Playing a running animation starts it over. The new run goes from 50 to 100, so 200 of 400 ms
  // lands on 75; had the old start value 0 been kept, it would be 50.
  a.ui.play(i);  // restarts from the value the property has now
  a.frame(100);
  a.frame(200);
  EXPECT_DOUBLE_EQ(a.x(), 75);
}

TEST(AnimationStep, APlayedAnimationStartsAtItsFirstFrameAndStallsAreCapped) {
  Animated a;
  a.frame(5000);  // long idle before the play
  const std::size_t i = a.slide(1000, 1000);
  a.ui.play(i);
  // All 3000 ms are dropped because this is the first frame after play.
  a.frame(3000);
  EXPECT_EQ(a.x(), 0);
  a.frame(1000);  // planned wait 0: at most 250 ms
  EXPECT_DOUBLE_EQ(a.x(), 250);
  // The cap grows with the planned wait: 250 + 100 lets 350 of the 1000 ms through, and 250 + 350
  // is 600.
  a.ui.anim_clock().planned_wait_ms = 100;
  a.frame(1000);
  EXPECT_DOUBLE_EQ(a.x(), 600);
}

TEST(AnimationStep, CycleCountsFinishAndFinishActions) {
  struct Case {
    std::int32_t count;
    double after_ms;
    bool running;
  };
  // A count of 0 ends like a count of 1. Two cycles last 200 ms and so still run at 150, and -1
  // does not end.
  for (const Case c : {Case{0, 150, false}, Case{1, 150, false}, Case{2, 150, true}, Case{-1, 2000, true}}) {
    Animated a;
    const std::size_t i = a.slide(100, 100);
    a.ui.animation(i)->set_cycle_count(c.count);
    a.ui.animation(i)->set_on_finished(a.note("done"));
    a.ui.play(i);
    a.frame(0);
    for (double t = 0; t < c.after_ms; t += 50) a.frame(50);
    EXPECT_EQ(a.ui.animation(i)->state == State::Running, c.running) << c.count;
    // The finish action must have run exactly once for an ended animation and not at all for a
    // running one.
    EXPECT_EQ(a.log.size(), c.running ? 0u : 1u) << c.count;
    EXPECT_EQ(busy(a.ui), c.running) << c.count;
  }
}

TEST(AnimationStep, AutoReverseTurnsAtTheEndAndFiresTurningActionsOnce) {
  Animated a;
  const std::size_t i = a.ui.add_animation(AnimationKind::Timeline, {},
                                           {{0, {}, a.note("at 0")}, {100, {a.tx(100)}, a.note("at 100")}}, 100);
  Animation& rec = *a.ui.animation(i);
  rec.set_cycle_count(2);
  rec.set_auto_reverse(true);
  a.ui.play(i);
  std::vector<double> xs;
  a.frame(0);
  // Eight frames of 25 ms cover both cycles, 100 ms out and 100 ms back.
  for (int k = 0; k < 8; ++k) {
    a.frame(25);
    xs.push_back(a.x());
  }
  EXPECT_EQ(xs, (std::vector<double>{25, 50, 75, 100, 75, 50, 25, 0}));
  // The turn at 100 belongs to both cycles but is logged once; the second "at 0" comes from
  // arriving back at the start.
  EXPECT_EQ(a.log, (std::vector<std::string>{"at 0", "at 100", "at 0"}));
}

TEST(AnimationStep, AFrameThatJumpsCyclesAppliesTheEndOfEachCrossedCycle) {
  Animated a;
  const std::size_t i = a.ui.add_animation(AnimationKind::Timeline, {}, {{100, {a.tx(100)}, a.note("end")}}, 100);
  a.ui.animation(i)->set_cycle_count(-1);
  a.ui.play(i);
  a.frame(0);
  a.frame(10);
  // Raises the cap to 1250 ms, so the next frame is taken whole instead of being cut to 250.
  a.ui.anim_clock().planned_wait_ms = 1000;
  a.frame(330);  // 340 ms: past the ends of cycles 0, 1 and 2
  EXPECT_EQ(a.log.size(), 3u);
  // 340 ms is 40 ms into the fourth cycle. Each cycle sets out from the recorded start 0, not from
  // the 100 the last one reached, so x is 40.
  EXPECT_DOUBLE_EQ(a.x(), 40);
}

TEST(AnimationStep, PointsAtTheSameTimeAndPassedPoints) {
  Animated a;
  // Key frames at 0 and 400; two values for one property in the second.
  const std::size_t i = a.ui.add_animation(AnimationKind::Timeline, {},
                                           {{0, {a.tx(10)}, nullptr}, {400, {a.tx(300), a.tx(400)}, nullptr}}, 400);
  a.ui.play(i);
  a.frame(0);
  EXPECT_EQ(a.x(), 10);
  a.frame(200);
  // Half way from 10 to 300 is 155; heading for the second value, 400, would give 205.
  EXPECT_DOUBLE_EQ(a.x(), 155);  // towards the first point at 400
  // Three key values name this property, yet one start value is recorded for it.
  EXPECT_EQ(a.ui.animation(i)->start_values.size(), 1u);
  a.ui.stop_animation(i);
  a.ui.play(i);
  // Placing the record by hand at its last key frame, with just_played cleared, makes a 0 ms frame
  // evaluate exactly t = 400.
  a.ui.animation(i)->elapsed = 400;
  a.ui.animation(i)->just_played = false;
  a.ui.anim_clock().planned_wait_ms = 0;
  a.frame(0);
  EXPECT_EQ(a.x(), 400);  // a point whose time equals t has passed
}

TEST(AnimationStep, StoppingVoidsKeyFrameActionsQueuedInTheSameFrameButNotFinishActions) {
  Animated a;
  const std::size_t stopper = a.ui.add_animation(AnimationKind::Pause, {}, {}, 50);
  const std::size_t target = a.ui.add_animation(AnimationKind::Timeline, {}, {{40, {}, a.note("key")}}, 50);
  a.ui.animation(target)->set_on_finished(a.note("finished"));
  // The stop must run before the target's queued key action for that action to be dropped. Both
  // animations end within the 60 ms frame, so all of these actions are queued in the same pulse.
  a.ui.animation(stopper)->set_on_finished(make_action([&](ui::Ui& ui) { ui.stop_animation(target); }));
  a.ui.play(stopper);
  a.ui.play(target);
  a.frame(0);
  a.frame(60);
  EXPECT_EQ(a.log, (std::vector<std::string>{"finished"}));
}

// A setter the step calls may remove its own record, and another record
// may take the slot: the step stops there, reading nothing of the frames
// the record held, and the newcomer is left as it was.
TEST(AnimationStep, ASetterThatRemovesItsRecordEndsTheStepThere) {
  Animated a;
  std::size_t index = 0;
  std::size_t newcomer = 0;
  int calls = 0;
  const Target remover = Target::custom(
      std::make_shared<const std::function<void(ui::Ui&, double)>>([&](ui::Ui& u, double) {
        ++calls;
        u.remove_animation(index);
        // Takes the slot just freed while the step is still inside the old record, so an index
        // check alone could not tell the two apart.
        newcomer = a.slide(500, 100);
      }),
      std::make_shared<const std::function<double(ui::Ui&)>>([](ui::Ui&) { return 0.0; }));
  // The remover comes before the translate track in the frame, so a step that carried on would
  // write x next. The lambda holds index by reference because it is assigned only here.
  index = a.ui.add_animation(AnimationKind::Timeline, {},
                             {{100, {{1.0, Interpolator::linear(), remover}, a.tx(100)}, a.note("end")}}, 100);
  a.ui.play(index);
  a.frame(0);
  a.frame(50);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(newcomer, index) << "the freed slot taken again";
  EXPECT_EQ(a.x(), 0) << "the removed record's later track is not written";
  EXPECT_TRUE(a.log.empty());
  EXPECT_EQ(a.ui.animation(newcomer)->state, State::Stopped);
}

TEST(AnimationStep, CompositeDrivesItsChildrenAndRemovingItStrandsThem) {
  Animated a;
  const std::size_t first = a.slide(100, 100);
  const std::size_t second = a.ui.add_animation(
      AnimationKind::Timeline, {},
      {{100, {{1.0, Interpolator::linear(), Target::of(Target::Kind::ScaleX, a.node)}}, nullptr}}, 100);
  // Starting from 0 makes the scale readable as progress: 150 ms into the sequence, the first
  // child is done and the second is at 50 of 100 ms, or 0.5.
  a.ui.node(a.node)->scale_x = 0;
  const std::size_t seq = a.ui.add_animation(AnimationKind::Sequential, {first, second}, {}, 200);
  a.ui.play(seq);
  a.frame(0);
  a.frame(150);
  EXPECT_EQ(a.x(), 100);
  EXPECT_DOUBLE_EQ(a.ui.node(a.node)->scale_x, 0.5);
  a.ui.remove_animation(seq);
  a.ui.play(first);  // a child still names its composite and is not stepped
  a.frame(50);
  a.frame(50);
  // Removing the composite does not clear the child's parent, which still holds the old index.
  EXPECT_EQ(a.ui.animation(first)->parent, seq);
  EXPECT_EQ(a.x(), 100);
}

TEST(AnimationRecord, InterpolatorAppliesOnlyToFactoryFramesAfterTimeZero) {
  Animated a;
  const std::size_t fixed = a.slide(100, 100);
  a.ui.animation(fixed)->set_interpolator(Interpolator::discrete());
  a.ui.play(fixed);
  a.frame(0);
  a.frame(50);
  EXPECT_DOUBLE_EQ(a.x(), 50);  // fixed frames keep theirs

  const std::size_t made = a.ui.add_animation(AnimationKind::Timeline, {}, {}, 100);
  a.ui.animation(made)->factory = std::make_shared<const std::function<std::vector<KeyFrame>(ui::Ui&)>>(
      [&](ui::Ui&) { return std::vector<KeyFrame>{{0, {a.tx(0)}, nullptr}, {100, {a.tx(100)}, nullptr}}; });
  a.ui.animation(made)->set_interpolator(Interpolator::ease_in());
  a.ui.animation(made)->set_interpolator(Interpolator::discrete());  // the later one wins
  // Both animations write translate x, so the first must stop before the second is measured.
  a.ui.stop_animation(fixed);
  a.ui.play(made);
  a.frame(0);
  a.frame(50);
  // Discrete holds the start value until the key frame is reached; the ease-in set before it would
  // already have moved x.
  EXPECT_EQ(a.x(), 0);
  const auto frames = resolve_key_frames(a.ui, made);
  EXPECT_EQ(frames[0].values[0].interpolator.kind, Interpolator::Kind::Linear);
  EXPECT_EQ(frames[1].values[0].interpolator.kind, Interpolator::Kind::Discrete);
}

TEST(AnimationRecord, StaleNodesAreSkippedAndReadAsZeroOrOneForScales) {
  Animated a;
  const std::size_t i = a.slide(100, 100);
  a.ui.destroy(a.node);
  a.ui.play(i);
  a.frame(0);
  a.frame(50);
  // A destroyed target does not end the run; its writes are skipped and the time goes on.
  EXPECT_EQ(a.ui.animation(i)->state, State::Running);
  EXPECT_EQ(read_property(Target::of(Target::Kind::ScaleY, a.node), a.ui), 1);
  EXPECT_EQ(read_property(Target::of(Target::Kind::Rotate, a.node), a.ui), 0);
}

TEST(AnimationRelease, ASecondReleaseLeavesTheAnimationThatTookTheSlot) {
  Animated a;
  const std::size_t fade = a.slide(1, 100);
  const Action release = release_snapshot_overlay(a.ui, a.node, fade);
  int hidden = 0;
  a.ui.on(a.node, 6, [&](ui::Ui&, node::NodeId) { ++hidden; });
  (*release)(a.ui);
  EXPECT_EQ(a.ui.animation(fade), nullptr);
  EXPECT_FALSE(a.ui.node(a.node)->visible);
  const std::size_t other = a.slide(5, 100);
  // The test means something only if the new record sits at the index the release still remembers.
  ASSERT_EQ(other, fade);
  (*release)(a.ui);
  EXPECT_NE(a.ui.animation(other), nullptr);
  // The second release raises no second event on the node either.
  EXPECT_EQ(hidden, 1);
}

TEST(AnimationRelease, ClearMotionDropsOnlyTheMotionEntry) {
  Animated a;
  a.ui.set_property(a.node, "dori.motion", 1);
  a.ui.set_property(a.node, "other", 2);
  ui_motion::clear_motion(a.ui, a.node);
  EXPECT_FALSE(a.ui.has_property(a.node, "dori.motion"));
  EXPECT_TRUE(a.ui.has_property(a.node, "other"));
  ui_motion::clear_motion(a.ui, node::NodeId{});
}

}  // namespace
}  // namespace dori_ui::anim
