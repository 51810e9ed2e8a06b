// The Settings page's Appearance card in the launcher's real window on an X
// server (run under Xvfb): a click on a scene tile changes what the window's
// backdrop shows within a second.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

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

TEST(LiveAppearance, ASceneTileChangesTheBackdropWithinASecond) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "settings"); }));
    dori_ui::node::NodeId tile;
    std::uint64_t before = 0;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      const std::optional<dori_ui::node::NodeId> name = find_text(u, content_host(), "Blue nebula");
      before = scene_picture(u);
      if (!name || before == 0 || !scroll_to(u, *name)) return false;
      tile = *name;
      return true;
    })) << "the tile never showed";
    const auto clicked = std::chrono::steady_clock::now();
    click_at_rest(wake, window, [&](Ui&) { return tile; });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      return app::app()->shell_handles().backdrop->scene() == "ocean" && scene_picture(u) != before;
    })) << "the backdrop never changed";
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count();
    std::printf("scene tile click to the new backdrop: %.0f ms\n", ms);
    EXPECT_LT(ms, 1000);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
