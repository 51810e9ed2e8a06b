// The window backdrop in the launcher's real window on an X server (run
// under Xvfb): Home shows the scene's picture from the one preparation the
// shell asked for, in the first task after the scene came; another page
// fades the plain surface in, and a minimised window holds the scene's
// endless animations.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/node/kind.hpp"
#include "live/live_shell.hpp"
#include "live/x_window.hpp"

namespace dori_launcher::testing {
namespace {

using Clock = std::chrono::steady_clock;
namespace backdrop = dori_ui::glass::backdrop;

std::shared_ptr<backdrop::Backdrop> shown_backdrop(Ui& u) { return backdrop::current(u); }

bool base_shows(Ui& u) {
  const std::shared_ptr<backdrop::Backdrop> b = shown_backdrop(u);
  if (!b) return false;
  const dori_ui::node::Node* n = u.node(b->layers().base);
  const auto* view = n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
  return view && view->image.has_value();
}

double plain_opacity(Ui& u) {
  const std::shared_ptr<backdrop::Backdrop> b = shown_backdrop(u);
  const dori_ui::node::Node* n = b ? u.node(b->layers().plain) : nullptr;
  return n ? n->opacity : -1;
}

// How many of the scene's endless animations run now.
int running_scene_animations(Ui& u) {
  const std::shared_ptr<backdrop::Backdrop> b = shown_backdrop(u);
  if (!b) return -1;
  int running = 0;
  for (const std::size_t index : b->scene_animations()) {
    const dori_ui::anim::Animation* a = u.animation(index);
    running += a && a->state == dori_ui::anim::State::Running;
  }
  return running;
}

NodeId rail_item(const std::string& page) {
  for (const auto& item : app::app()->shell_handles().rail->items()) {
    if (item.page == page) return item.button;
  }
  return {};
}

TEST(LiveBackdrop, HomeShowsTheSceneAndAnotherPageFadesThePlainSurfaceIn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    const Clock::time_point opened = Clock::now();
    // The shell asked for the scene while it was built: by the window's
    // first look its one preparation is under way (or done).
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      const std::shared_ptr<backdrop::Backdrop> b = shown_backdrop(u);
      ASSERT_TRUE(b);
      EXPECT_EQ(b->scene(), "sunset");
      EXPECT_EQ(b->workers_started(), 1U);
    }));
    // The worker hands its scene to the UI thread's mailbox before it counts
    // it as posted, so the task asked for after that runs after the scene's
    // and finds it shown. How long the scene takes to paint is
    // bench/pixel_scenes_bench.cpp's to measure.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return shown_backdrop(u)->scenes_posted() > 0; }))
        << "the scene's worker never finished";
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      EXPECT_TRUE(base_shows(u)) << "the scene came, and the window does not show it";
      EXPECT_EQ(shown_backdrop(u)->scenes_posted(), 1U);
      EXPECT_EQ(shown_backdrop(u)->workers_started(), 1U) << "one preparation";
    }));
    const double to_picture = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    std::printf("window shown to the scene's picture: %.0f ms\n", to_picture);
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      const std::shared_ptr<backdrop::Backdrop> b = shown_backdrop(u);
      EXPECT_FALSE(b->plain_mode());
      EXPECT_LT(plain_opacity(u), 0.01) << "Home shows the scene, not the plain surface";
    }));

    NodeId library;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) { library = rail_item("library"); }));
    click(wake, window, library);
    std::optional<double> first_fading;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const double o = plain_opacity(u);
      if (o > 0.01 && o < 0.99 && !first_fading) first_fading = o;
      return o >= 0.999;
    })) << "the plain surface never came in";
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { EXPECT_TRUE(shown_backdrop(u)->plain_mode()); }));
    std::printf("plain surface seen part-way in: %s\n", first_fading ? "yes" : "no (a loaded machine skips frames)");
  });
}

TEST(LiveBackdrop, AMinimisedWindowHoldsTheSceneAnimations) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  WindowManager manager;
  if (!manager.running() || !manager.ready()) GTEST_SKIP() << "no openbox (scripts/install-deps installs it)";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return base_shows(u); })) << "the scene never showed";
    // The player moves over the window: the gate opens and the scene plays.
    move_over(window);
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return running_scene_animations(u) > 0; })) << "the scene never played";
    xdotool({"windowminimize", window});
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) { return running_scene_animations(u) == 0; }))
        << "the scene plays on in a minimised window";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
