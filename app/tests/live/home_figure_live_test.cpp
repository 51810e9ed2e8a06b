// Home's idle figure in the real window: it stands in 3-D, a drag turns it
// and it eases back, and once Home is left it makes no frame.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "dori/launcher/screens/home_player.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {


// The idle figure's frame loop, running.
bool figure_frames_on(const Ui& u) {
  for (const auto& t : u.frame_timers()) {
    if (std::string_view(t.name) == "dori_ui::skin3d::idle::animate" && t.slot != dori_ui::anim::kTimerFree &&
        t.active) {
      return true;
    }
  }
  return false;
}

TEST(LiveHome, TheIdleFigureTurnsWhenDraggedEasesBackAndStopsOnceHomeIsLeft) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      sign_in_steve();
      app::app()->navigate(u, "home");
    }));
    // The services refuse the skin: the default one stands in 3-D.
    NodeId figure;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const std::optional<NodeId> shown = screens::home_player::is_showing(u);
      if (!shown || !dori_ui::skin3d::idle::control_of(u, *shown) || !figure_frames_on(u)) return false;
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      figure = *shown;
      return true;
    })) << "Home never showed the 3-D figure";

    drag_right(wake, window, figure);
    double turned = 0;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto state = u.data_of<dori_ui::skin3d::idle::IdleState>(figure);
      turned = state ? *state->drag : 0;
      return turned > 59;
    })) << "turned " << turned << " degrees";
    EXPECT_NEAR(turned, 60, 1) << "100 px turn it by 60 degrees";
    EXPECT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto state = u.data_of<dori_ui::skin3d::idle::IdleState>(figure);
      return state && std::abs(*state->drag) < 0.5;
    })) << "the figure never eased back";

    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "library"); }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return !u.window_of(figure) && !figure_frames_on(u); }))
        << "the figure's frames go on with Home left";
    std::optional<std::uint64_t> before, after;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      if (const auto state = u.data_of<dori_ui::skin3d::idle::IdleState>(figure)) before = state->last_update;
    }));
    // The measurement's own span, not a wait for something to happen.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      if (const auto state = u.data_of<dori_ui::skin3d::idle::IdleState>(figure)) after = state->last_update;
      EXPECT_FALSE(figure_frames_on(u));
    }));
    EXPECT_EQ(after, before) << "a frame with Home left";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
