// A scroll pane held at a distance while its content grows: it follows
// every growth for as long as the content keeps changing, lets go once the
// content stood still for the quiet time, gives way at once to a wheel turn
// or any other move of the pane, and a new hold takes over from an earlier
// one.

#include "dori/launcher/widgets/scroll_hold.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_launcher::widgets {
namespace {

using namespace std::chrono_literals;

// A 300 x 400 window showing a scroll pane over content of a height.
struct Pane {
  dori::testsupport::FakeClock clock;
  dori_ui::testing::Laid t;
  NodeId content = t.fixed(200, 600);
  NodeId pane = t.ui.scroll_pane(content);
  std::size_t window = dori_ui::testing::add_window(t.ui, pane);
  int ended = 0;

  Pane() {
    t.ui.windows()[window].width = 300;
    t.ui.windows()[window].height = 400;
    t.ui.layout();
  }
  double down() {
    t.ui.layout();
    return scroll_offset(t.ui, pane).first;
  }
  double v_value() { return t.ui.node(pane)->kind.get<dori_ui::node::ScrollPaneData>()->v_value; }
  void grow(double height) {
    t.ui.set_pref_size(content, 200, height);
    t.ui.layout();
  }
  void hold(double px) {
    hold_scroll(t.ui, pane, {px, 0}, 2500, [this](dori_ui::ui::Ui&) { ++ended; });
    t.ui.run_posted_tasks();
    t.ui.layout();
  }
  // Frames of 16 ms for that long.
  void wait(std::chrono::milliseconds span) {
    for (auto at = 0ms; at < span; at += 16ms) {
      clock.advance(16ms);
      dori_ui::anim::pulse(t.ui, false);
    }
  }
};

TEST(ScrollHold, TheContentIsFollowedWhileItKeepsGrowingAndLetGoOnceItStoodStill) {
  Pane p;
  p.hold(1500);
  EXPECT_NEAR(p.down(), 200, 1e-6) << "as far as the content goes for now";
  EXPECT_EQ(scroll_target(p.t.ui, p.pane).first, 1500) << "where the pane is meant to be";
  p.grow(1200);
  EXPECT_NEAR(p.down(), 800, 1e-6);
  p.wait(2000ms);
  p.grow(2500);  // more than 2.5 s after the hold began, but not after the last growth
  EXPECT_NEAR(p.down(), 1500, 1e-6);
  p.wait(2000ms);
  p.grow(3000);
  EXPECT_NEAR(p.down(), 1500, 1e-6);
  EXPECT_TRUE(scroll_held(p.pane));
  EXPECT_EQ(p.ended, 0);

  p.wait(2600ms);
  EXPECT_FALSE(scroll_held(p.pane));
  EXPECT_EQ(p.ended, 1);
  const double value = p.v_value();
  p.grow(4000);
  EXPECT_EQ(p.v_value(), value) << "no longer held: the pane keeps its value, not its pixels";
  EXPECT_GT(p.down(), 1500 + 1);
  EXPECT_EQ(scroll_target(p.t.ui, p.pane), scroll_offset(p.t.ui, p.pane));
}

TEST(ScrollHold, AWheelTurnOrAnyOtherMoveOfThePaneWins) {
  Pane p;
  p.grow(1000);
  p.hold(1500);
  ASSERT_NEAR(p.down(), 600, 1e-6);
  const dori_ui::testing::Pointer pointer{p.t.ui, p.window};
  pointer.move(150, 200);
  dori_ui::event::handle_scroll(p.t.ui, p.window, {}, true, 0, 100);  // up
  EXPECT_FALSE(scroll_held(p.pane));
  EXPECT_EQ(p.ended, 1);
  EXPECT_NEAR(p.down(), 500, 1e-6);
  EXPECT_NEAR(scroll_target(p.t.ui, p.pane).first, 500, 1e-6);
  const double value = p.v_value();
  p.grow(3000);
  EXPECT_EQ(p.v_value(), value) << "the grown content does not pull the pane back";

  // Code that scrolls the pane wins as well; the hold's own moves do not
  // count.
  p.hold(1000);
  p.grow(3100);
  EXPECT_TRUE(scroll_held(p.pane));
  p.t.ui.set_vvalue(p.pane, 0);
  EXPECT_FALSE(scroll_held(p.pane));
  EXPECT_EQ(p.ended, 2);
  p.grow(3200);
  EXPECT_EQ(p.down(), 0);
}

TEST(ScrollHold, ANewHoldTakesOverAndNoOffsetOnlyEndsTheEarlierOne) {
  Pane p;
  p.grow(3000);
  p.hold(1500);
  p.hold(700);
  EXPECT_EQ(p.ended, 1) << "the earlier hold ended";
  p.grow(3500);
  EXPECT_NEAR(p.down(), 700, 1e-6);
  p.hold(0);
  EXPECT_FALSE(scroll_held(p.pane));
  EXPECT_EQ(p.ended, 3) << "the second hold ended, and the empty one at once";
  const double value = p.v_value();
  p.grow(4000);
  EXPECT_EQ(p.v_value(), value);
}

}  // namespace
}  // namespace dori_launcher::widgets
