// The window at 1500 x 940 as the start builds it, described node by node
// and painted: in the frame Home takes over (the hand-off's first poll
// after the entrance has ended at 374 ms and the pictures the splash hid
// have been decoded), and once the splash's exit has ended. DORI_UPDATE_GOLDEN=1
// writes the expected descriptions and pictures anew.

#include <gtest/gtest.h>

#include <string>

#include "dori/launcher/common/res.hpp"
#include "dori/ui/css/sheets.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::app {
namespace {

using testing::expect_description;
using testing::StartWorld;

// The window laid out and painted whole.
dori_canvas::gfx::Image paint(dori_ui::ui::Ui& ui, std::size_t window) {
  ui.layout();
  return dori_ui::testing::paint_surface(ui, window)->snapshot();
}

TEST(StartTree, AtTheEndOfTheEntranceAndAfterTheExit) {
  StartWorld world;
  world.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  res::register_fonts();
  // No picture left cached by an earlier test: the splash's pictures are
  // decoded as at a process's start.
  res::clear_cache();
  const AppPtr app = world.start();
  const std::size_t window = app->shell_handles().window;
  const NodeId host = app->shell();
  // The scene's worker has painted "sunset": the first frame shows it.
  ASSERT_TRUE(world.wait_for([&] { return app->shell_handles().backdrop->scenes_posted() == 1; }));
  // Frames of 16 ms: the entrance ends with the frame that passes 374 ms.
  world.pulses(374 / 16);
  ASSERT_TRUE(world.ui.children(host).empty()) << "Home comes with the hand-off";
  // The start-up thread has found the marker and reported by then.
  ASSERT_TRUE(world.wait_for([] { return detail::startup_reported(); }));
  world.pulse();
  ASSERT_TRUE(world.ui.children(host).empty()) << "the entrance has ended: the pictures it hid are decoded now";
  // They land with posted tasks alone, no frame: Home is built as the last
  // of them arrives, not at the hand-off's next 25 ms poll.
  ASSERT_TRUE(world.wait_for([&] {
    world.ui.run_posted_tasks();
    return res::cached(res::image_key("logo.png", 40, 40)) && res::cached(res::image_key("dori-coin.png", 22, 22));
  }));
  ASSERT_EQ(world.ui.children(host).size(), 1u) << "Home comes with the pictures, no frame later";
  expect_description(testing::without_breathing(world.ui.window_info(window)), "start_entrance_end");
  EXPECT_TRUE(dori_ui::testing::matches_golden(paint(world.ui, window), "start_entrance_end_x1"));

  world.pulses(1000 / 16);
  expect_description(testing::without_breathing(world.ui.window_info(window)), "start_after_exit");
  EXPECT_TRUE(dori_ui::testing::matches_golden(paint(world.ui, window), "start_after_exit_x1"));
}

}  // namespace
}  // namespace dori_launcher::app
