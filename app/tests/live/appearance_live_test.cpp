// The Settings page's Appearance card in the launcher's real window on an X
// server (run under Xvfb): a click on a scene tile asks the window's backdrop
// for the new scene while the click is handled, and its one preparation is
// what the backdrop then shows. How long a scene takes to paint is
// bench/pixel_scenes_bench.cpp's to measure.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/node/kind.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

// The id of the picture the backdrop's scene layer shows; 0 without one.
std::uint64_t scene_picture(Ui& u) {
  const auto backdrop = app::app()->shell_handles().backdrop;
  const dori_ui::node::Node* base = u.node(backdrop->layers().base);
  const auto* view = base ? base->kind.get<dori_ui::node::ImageViewData>() : nullptr;
  return view && view->image ? view->image->id() : 0;
}

TEST(LiveAppearance, ASceneTileAsksForItsSceneAtOnceAndTheBackdropShowsIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "settings"); }));
    dori_ui::node::NodeId tile;
    std::uint64_t before = 0;
    std::size_t workers = 0;
    // The cards come over frames, and the pane's place is a share of its
    // height: scrolled before the last card came, the tile would move away
    // from where it is clicked.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (finite_motion_under(u, app::app()->shell_handles().window_root) || screens::kit::rows_waiting(u) > 0) {
        return false;
      }
      const std::optional<dori_ui::node::NodeId> name = find_text(u, content_host(), "Blue nebula");
      before = scene_picture(u);
      if (!name || before == 0 || !scroll_to(u, *name)) return false;
      workers = app::app()->shell_handles().backdrop->workers_started();
      tile = *name;
      return true;
    })) << "the tile never showed";
    const auto chosen = [](Ui&) {
      return dori_core::settings::Settings::held(app::app()->env().data_dir).backdrop == "ocean";
    };
    const auto asked = [](Ui&) { return app::app()->shell_handles().backdrop->scene() == "ocean"; };
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_FALSE(chosen(u));
      EXPECT_FALSE(asked(u)) << "the window starts on another scene";
    }));
    const auto clicked = std::chrono::steady_clock::now();
    click_at_rest(wake, window, [&](Ui&) { return tile; });
    // The choice and the backdrop's request come in the one task that handles
    // the click: no look of the window has the one without the other.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (!chosen(u) && !asked(u)) return false;
      EXPECT_TRUE(chosen(u)) << "the scene was asked for before the choice was kept";
      EXPECT_TRUE(asked(u)) << "the choice was kept, the backdrop not asked yet";
      EXPECT_EQ(app::app()->shell_handles().backdrop->workers_started(), workers + 1);
      return true;
    })) << "the click never chose the scene";
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return scene_picture(u) != before; })) << "the backdrop never changed";
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_TRUE(asked(u));
      EXPECT_EQ(app::app()->shell_handles().backdrop->workers_started(), workers + 1) << "one preparation";
    }));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count();
    std::printf("scene tile click to the new backdrop: %.0f ms\n", ms);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
