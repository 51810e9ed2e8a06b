#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "anim/anim_fixture.hpp"
#include "dori/ui/anim/paced_step.hpp"

namespace dori_ui::anim {
namespace {

using testing::Animated;

constexpr double kPace = 100.0 / 3;  // 30 steps a second

// An endless back-and-forth slide of translate x over 0..1000 in 2 s on `node`.
std::size_t endless_slide(Animated& a, node::NodeId node) {
  const KeyValue to{1000.0, Interpolator::linear(), Target::of(Target::Kind::TranslateX, node)};
  const KeyValue from{0.0, Interpolator::linear(), Target::of(Target::Kind::TranslateX, node)};
  const std::size_t i = a.ui.add_animation(AnimationKind::Timeline, {}, {{0, {from}, nullptr}, {2000, {to}, nullptr}}, 2000);
  a.ui.animation(i)->set_auto_reverse(true);
  a.ui.animation(i)->set_cycle_count(-1);
  return i;
}

// Pulses of the given gaps (ms) after a first one: the paced slide against
// the same slide unpaced, which steps at every pulse.
struct Twins {
  Animated a;
  node::NodeId paced_node = a.ui.region();
  std::size_t paced = endless_slide(a, paced_node);
  std::size_t plain = endless_slide(a, a.node);

  explicit Twins(Pace pace) {
    set_pace(a.ui, paced, pace);
    a.ui.play(paced);
    a.ui.play(plain);
    a.frame(10);  // just played: both at 0
  }
  double paced_x() { return a.ui.node(paced_node)->translate_x; }
};

TEST(PacedStep, StepsOncePerPaceOnThePulsesThatComeWithTheSameTimeAsEveryPulse) {
  const struct {
    const char* what;
    std::vector<double> gaps;  // ms between pulses
    int steps;                 // of the paced slide over them
  } cases[] = {
      // A paced picture's grid with its pictures coming back between.
      {"pulses every 10 ms", std::vector<double>(30, 10), 10},
      {"grid pulses and returns", {21, 12, 21, 12, 21, 12, 21, 12, 21, 12, 21, 12}, 6},
      // A quarter of the pace early still steps.
      {"a pulse 26 ms after", {26, 26, 26, 26}, 4},
      {"a pulse 24 ms after", {24, 24, 24, 24}, 2},
      {"pulses slower than the pace", {50, 70, 40, 90}, 4},
  };
  for (const auto& c : cases) {
    Twins t(Pace{kPace, std::nullopt});
    int steps = 0;
    for (const double gap : c.gaps) {
      const double before = t.paced_x();
      t.a.frame(gap);
      if (t.paced_x() != before) {
        ++steps;
        // Its time ran on between its steps: where the other one is.
        EXPECT_DOUBLE_EQ(t.paced_x(), t.a.x()) << c.what;
      }
    }
    EXPECT_EQ(steps, c.steps) << c.what;
  }
}

TEST(PacedStep, WithANodeItStepsInThePulsesThatRepaintBelowItAndAloneAtItsPace) {
  Twins t(Pace{});
  const node::NodeId picture = t.a.ui.region();
  const node::NodeId holder = t.a.ui.stack_pane({picture});
  set_pace(t.a.ui, t.paced, Pace{kPace, holder});
  // Pulses every 10 ms; a picture below the node at the listed pulses.
  const struct {
    int pulse;
    bool picture;
    bool steps;
  } pulses[] = {
      {1, true, true},    // a picture: at once
      {2, false, false},  // none, 10 ms after the step
      {3, true, true},    // a picture 20 ms after: stepped with it
      {4, true, true},
      {5, false, false},
      {6, false, false},
      {7, false, true},  // 30 ms without a picture: by itself
      {8, false, false},
      {9, false, false},
      {10, true, true},
  };
  for (const auto& p : pulses) {
    if (p.picture) t.a.ui.request_paint(picture);
    const double before = t.paced_x();
    t.a.frame(10);
    EXPECT_EQ(t.paced_x() != before, p.steps) << "pulse " << p.pulse;
    if (p.steps) {
      EXPECT_DOUBLE_EQ(t.paced_x(), t.a.x()) << "pulse " << p.pulse;
    }
  }
  // A repaint elsewhere is no picture below it.
  t.a.frame(30);
  const double x = t.paced_x();
  t.a.ui.request_paint(t.a.node);
  t.a.frame(10);
  EXPECT_EQ(t.paced_x(), x);
}

TEST(PacedStep, AFixedClockStepsItAtEveryPulse) {
  Twins t(Pace{kPace, std::nullopt});
  for (int i = 0; i < 5; ++i) {
    run_actions(t.a.ui, step_animations(t.a.ui, true));
    EXPECT_DOUBLE_EQ(t.paced_x(), t.a.x()) << "pulse " << i;
  }
  EXPECT_GT(t.paced_x(), 0);
}

TEST(PacedStep, APaceOfZeroOrARecordInTheSlotLaterStepsAtEveryPulse) {
  Twins t(Pace{kPace, std::nullopt});
  set_pace(t.a.ui, t.paced, Pace{});
  for (int i = 0; i < 4; ++i) {
    t.a.frame(10);
    EXPECT_DOUBLE_EQ(t.paced_x(), t.a.x()) << "unpaced, pulse " << i;
  }
  // Paced again, then removed: the record that takes the slot is another.
  set_pace(t.a.ui, t.paced, Pace{kPace, std::nullopt});
  t.a.ui.remove_animation(t.paced);
  ASSERT_EQ(endless_slide(t.a, t.paced_node), t.paced);
  t.a.ui.play(t.paced);
  t.a.frame(10);
  const double start = t.paced_x();
  for (int i = 0; i < 4; ++i) {
    const double before = t.paced_x();
    t.a.frame(10);
    EXPECT_NE(t.paced_x(), before) << "the new record, pulse " << i;
  }
  EXPECT_NE(t.paced_x(), start);
}

}  // namespace
}  // namespace dori_ui::anim
