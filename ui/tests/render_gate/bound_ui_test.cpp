#include <gtest/gtest.h>

#include <cstddef>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/render_gate.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::render_gate {
namespace {

// A 100 x 100 window in a UI of its own, the gate bound to it, and an
// animation of `duration` playing (endless when `endless`, then listed
// with the gate).
struct Bound {
  testing::Laid t;
  std::size_t window = 0;
  std::size_t animation = 0;

  Bound(double duration, bool endless) {
    const node::NodeId root = t.ui.region();
    t.show(root, 100, 100);
    animation = t.ui.add_animation(anim::AnimationKind::Pause, {}, {}, duration);
    if (endless) t.ui.animation(animation)->set_cycle_count(-1);
    t.ui.play(animation);
    if (endless) register_animation(t.ui, animation);
    install(t.ui, window);
  }
  // The window takes the focus (the window manager's first, or the
  // player coming back).
  void focus() {
    t.ui.windows()[window].system_focus = true;
    open_for_window(t.ui, window);
  }
  // The idle check finds no input since the gate was bound.
  void idle() {
    gate().last_activity.reset();
    tick(t.ui);
  }
  bool playing(std::size_t index) const { return t.ui.animation(index)->state == anim::State::Running; }
};

// Tests of the launcher run window after window on one thread: what the
// gate kept of a UI that went must not reach the records of the next.
TEST(GateAndItsUi, AUiMadeAfterTheBoundOneWentStartsWithTheGateANewProgramHas) {
  gate() = Gate{};
  std::size_t listed = 0;
  {
    Bound first(1000, true);
    first.focus();
    first.focus();  // the player came back: activity
    first.idle();
    EXPECT_FALSE(first.playing(first.animation)) << "the closed gate holds its endless animation";
    listed = first.animation;
  }
  Bound next(60000, false);
  ASSERT_EQ(next.animation, listed) << "the next UI's record takes the same index";
  next.focus();
  EXPECT_FALSE(gate().last_activity) << "its first focus is the window manager's, not the player's";
  next.idle();
  EXPECT_TRUE(next.playing(next.animation)) << "a finite animation of the next UI is not held for the old one";
  gate() = Gate{};
}

// Another UI going (a second one the thread made beside it) leaves the
// bound one's gate as it was.
TEST(GateAndItsUi, AnotherUiGoingLeavesTheBoundGate) {
  gate() = Gate{};
  Bound bound(1000, true);
  { const testing::Laid other; }
  bound.focus();
  bound.idle();
  EXPECT_FALSE(bound.playing(bound.animation)) << "the gate still lists and holds the bound UI's animation";
  EXPECT_EQ(gate().window, std::optional<std::size_t>(bound.window));
  gate() = Gate{};
}

}  // namespace
}  // namespace dori_ui::render_gate
