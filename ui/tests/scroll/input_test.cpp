#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "dori/ui/event/routing.hpp"
#include "dori/ui/scroll/glide.hpp"
#include "scroll/scroll_fixture.hpp"

namespace dori_ui::scroll {
namespace {

using namespace std::chrono_literals;
using node::NodeId;
using testing::ScrolledPane;
using testing::SmoothScroll;

// The pointer over the window at (x, y), then a wheel or trackpad turn.
void turn(ui::Ui& ui, double dy, bool precise, double x = 100, double y = 100) {
  event::handle_pointer_moved(ui, 0, std::pair{x, y});
  event::handle_scroll(ui, 0, {}, precise, 0, dy);
}

TEST(ScrollInput, WheelLinesGlideAndAddUpWhileATrackpadMovesAtOnce) {
  const SmoothScroll smooth(true);
  ScrolledPane s;
  for (int i = 0; i < 3; ++i) turn(s.t.ui, -kWheelLine, false);
  EXPECT_EQ(s.pixels(), 0) << "nothing moves before the next frame";
  s.frame(16);
  EXPECT_NEAR(s.pixels(), 240 * glide_fraction(16), 1e-9);
  s.settle();
  EXPECT_NEAR(s.pixels(), 240, 1e-9) << "three lines of 80 px";
  EXPECT_EQ(s.t.ui.pulse_wake_delay(), std::nullopt);

  turn(s.t.ui, -25, true);
  EXPECT_NEAR(s.pixels(), 265, 1e-9) << "a trackpad's pixels, at once";
  EXPECT_FALSE(glide_state(s.t.ui, s.pane)->active);
}

TEST(ScrollInput, WithoutSmoothScrollingALineMovesAtOnce) {
  const SmoothScroll at_once(false);
  ScrolledPane s;
  turn(s.t.ui, -kWheelLine, false);
  EXPECT_NEAR(s.pixels(), 80, 1e-9);
  EXPECT_EQ(s.t.ui.animation_count(), 0u);
}

}  // namespace
}  // namespace dori_ui::scroll
