// 3-D viewports in a live window: the paced loop of a viewer runs only while
// the viewer can be seen. Run under Xvfb by CTest (xvfb-run); no window
// manager runs there, so the window is unmapped as one does to minimise it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/on_ui.hpp"
#include "live/open_at.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

using namespace std::chrono_literals;
using node::NodeId;
using scene3d::view::SubScene;

// A viewer of one cube: its SubScene's host at 100 x 50.
std::shared_ptr<SubScene> cube_viewer(ui::Ui& ui) {
  // The ids below are handed out by the scene, so each node has to be added before it can be
  // attached or passed on.
  scene3d::Scene3D scene;
  const scene3d::SceneNodeId root = scene.add_node(scene3d::Group{});
  scene.attach(root, scene.add_node(scene3d::MeshView{0, scene.add_mesh(scene3d::box_mesh(1, 1, 1)),
                                                      scene.add_material({})}));
  const scene3d::SceneNodeId camera = scene.add_node(scene3d::Camera{});
  scene.attach(root, camera);
  // The scene is moved into the SubScene here, so every node must be in it by now. The ids root
  // and camera stay usable because they are plain arguments beside it.
  std::shared_ptr<SubScene> sub = SubScene::create(ui, std::move(scene), root, camera);
  ui.set_pref_size(sub->host, 100, 50);
  return sub;
}

TEST(LiveWindow, APacedViewerRunsOnlyWhileItCanBeSeenAndKeepsItsSlot) {
  // The test drives a real window with xdotool, so without an X server it is skipped rather than
  // failed.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  // The gate is reached without a Ui, so its state outlives one. Starting from a fresh Gate keeps
  // an earlier test's open or closed state out of this one.
  render_gate::gate() = render_gate::Gate{};
  ui::Ui ui;
  // A 200 x 120 window scrolling over 600 units; the viewer is at the top.
  const std::shared_ptr<SubScene> sub = cube_viewer(ui);
  const NodeId content = ui.create({}, "VBox", {}, {sub->host});
  // The content is 600 high in a window of 120, which leaves 480 to scroll. At the end the window
  // shows 480 to 600, well past the viewer's 50 at the top.
  ui.set_pref_size(content, 200, 600);
  const NodeId scroll = ui.scroll_pane(content);
  const std::size_t window = testing::open_window_at(ui, scroll, "dori-paced", 200, 120, 100, 100);
  render_gate::install(ui, window);
  // Counted up on the UI thread and read on the X side's thread, hence atomic.
  std::atomic<int> frames = 0;
  const std::size_t slot = scene3d::view::while_shown_paced(ui, sub->host, nullptr, [&frames, sub](ui::Ui& u, std::uint64_t) {
    ++frames;
    SubScene::invalidate(sub, u);
  });
  // A copy taken before the loop starts, to tell later whether the slot still holds this very
  // timer. The index alone would not show that another timer had taken the slot.
  const auto handler = ui.frame_timers()[slot].handler;

  testing::XSideChecks checks;  // the X side's thread only
  // The waker is the thread's own copy, but everything else is captured by reference, so the
  // thread has to end before the test's locals do.
  std::thread x_side([&, wake = ui.waker()] {
    // Pulses run on the UI thread while the frames are counted.
    const auto pulses = [&wake] {
      // The task writes to this local by reference, so reading it relies on on_ui returning only
      // after the task has run.
      std::uint64_t n = 0;
      testing::on_ui(wake, [&n](ui::Ui& u) { n = u.anim_clock().pulses; });
      return n;
    };
    // No pulse planned for the paced slot (the gate's idle check plans one a second).
    const auto quiet = [&wake] {
      bool none = false;
      testing::on_ui(wake, [&none](ui::Ui& u) {
        // The wait is in milliseconds, and none at all means no pulse is planned. No wait or one
        // of 1000 passes as quiet, while one of 16 or less counts as the paced slot still asking.
        const std::optional<double> wait = anim::pulse_wait_ms(u);
        none = !wait || *wait > 16;
      });
      return none;
    };
    const auto after_pulses = [&](std::uint64_t more) {
      // The target is relative to the count now: at 40 pulses, asking for 10 more waits until 50.
      const std::uint64_t until = pulses() + more;
      return testing::until_on_ui(wake, [until](ui::Ui& u) { return u.anim_clock().pulses >= until; });
    };
    checks.expect(testing::first_frame_painted(wake), "a first frame");
    testing::xdotool({"search", "--name", "^dori-paced$", "windowfocus"});
    checks.expect(
        testing::until_on_ui(wake, [&frames](ui::Ui&) { return render_gate::gate().effective && frames >= 3; }),
        "frames while the viewer is in view");

    testing::on_ui(wake, [scroll](ui::Ui& u) { u.set_vvalue(scroll, 1.0); });
    // The scroll needs a pulse or two to take effect. Reading the count sooner could take a frame
    // already on its way for one made while scrolled out.
    checks.expect(after_pulses(2), "pulses after the scroll");
    const int scrolled_out = frames;
    checks.expect(after_pulses(10), "pulses while scrolled out");
    checks.expect(frames == scrolled_out, "no frame while scrolled out");
    checks.expect(quiet(), "the scrolled-out viewer asks for no pulse");

    testing::on_ui(wake, [scroll](ui::Ui& u) { u.set_vvalue(scroll, 0.0); });
    // More than two above the old count means at least three new frames: from 8, the count must
    // reach 11, so a single stray frame is not enough.
    checks.expect(testing::until_on_ui(wake, [&frames, scrolled_out](ui::Ui&) { return frames > scrolled_out + 2; }),
                  "frames again once scrolled back");
    checks.expect(testing::until_on_ui(wake,
                                       [slot, &handler](ui::Ui& u) {
                                         return u.frame_timers()[slot].handler == handler &&
                                                u.frame_timers()[slot].slot == anim::kTimerGated;
                                       }),
                  "the same slot");

    testing::xdotool({"search", "--name", "^dori-paced$", "windowunmap"});
    // The gate closes some time after the unmapping, so this wait must come before the quiet check
    // and before the frame count is read as the new baseline.
    checks.expect(testing::until_on_ui(wake, [](ui::Ui&) { return !render_gate::gate().effective; }),
                  "the gate closes once the window is gone from the screen");
    checks.expect(quiet(), "the minimised viewer asks for no pulse");
    const int minimised = frames;
    checks.expect(after_pulses(5), "pulses while minimised");
    checks.expect(frames == minimised, "no frame while minimised");
    // Closing the only window ends the loop, so nothing may be asked of the UI thread after this.
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  testing::run_with_x_side(ui, x_side, checks);
}

// The trace counts each picture put into a Canvas under the Canvas and its
// two ancestors.
TEST(Trace, ACanvasPictureIsCountedUnderItsNodeAndTwoAncestors) {
  if (!std::getenv("DORI_PERF") || !perf::open()) GTEST_SKIP() << "run with DORI_PERF (ui-live-trace)";
  ui::Ui ui;
  const std::shared_ptr<SubScene> sub = cube_viewer(ui);
  ui.create({}, "Pane", {"stage"}, {sub->host});
  // Discards what building the viewer has counted, so that only the two calls below show up.
  perf::take_counts();
  ui.set_canvas_image(sub->canvas, image::Image::from_argb(300, 200, std::vector<std::uint32_t>(300 * 200)));
  // Clearing the picture is counted too, with the size 0x0.
  ui.set_canvas_image(sub->host, std::nullopt);  // not a Canvas, and only one ancestor
  std::vector<std::pair<std::string, std::uint32_t>> images;
  for (const auto& [label, count] : perf::take_counts()) {
    if (label.starts_with("image ")) images.emplace_back(label, count);
  }
  std::sort(images.begin(), images.end());
  // The host has an empty name, which gives the double slash between canvas and stage. For the
  // host itself the label begins with that empty name.
  EXPECT_EQ(images, (std::vector<std::pair<std::string, std::uint32_t>>{{"image 0x0 /stage/", 1},
                                                                          {"image 300x200 canvas//stage/", 1}}));
}

// A cube turning in a live window: its pictures come from the render
// worker, change from frame to frame, and trace both halves of each frame.
TEST(Trace, ATurningCubeInALiveWindowShowsNewPicturesAndTracesItsFrames) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!std::getenv("DORI_PERF") || !perf::open()) GTEST_SKIP() << "run with DORI_PERF (ui-live-trace)";
  const testing::SoftwarePresenting software;
  render_gate::gate() = render_gate::Gate{};
  ui::Ui ui;
  scene3d::Scene3D scene;
  const scene3d::SceneNodeId root = scene.add_node(scene3d::Group{});
  const scene3d::SceneNodeId cube =
      scene.add_node(scene3d::MeshView{0, scene.add_mesh(scene3d::box_mesh(1, 1, 1)), scene.add_material({})});
  // The camera stays where it was created, so the cube is moved away from it to come into view.
  scene.node(cube).translate = {0, 0, 4};
  scene.node(cube).rotation_axis = {0, 1, 0};
  scene.attach(root, cube);
  scene.attach(root, scene.add_node(scene3d::AmbientLight{0.3, 0.3, 0.3}));
  const scene3d::SceneNodeId light = scene.add_node(scene3d::PointLight{0.8, 0.8, 0.8, 1000, 1, 0, 0});
  scene.node(light).translate = {-3, -3, 0};
  scene.attach(root, light);
  const scene3d::SceneNodeId camera = scene.add_node(scene3d::Camera{});
  scene.attach(root, camera);
  const std::shared_ptr<SubScene> sub = SubScene::create(ui, std::move(scene), root, camera);
  const std::size_t window = testing::open_window_at(ui, sub->host, "dori-cube", 160, 120, 100, 100);
  render_gate::install(ui, window);
  std::atomic<int> frames = 0;
  scene3d::view::while_shown_paced(ui, sub->host, nullptr, [&frames, sub, cube](ui::Ui& u, std::uint64_t) {
    ++frames;
    // The angle changes before the new picture is asked for, so each paced frame shows the cube
    // turned 7 further.
    sub->borrow()->scene.node(cube).rotate += 7;
    SubScene::invalidate(sub, u);
  });

  testing::XSideChecks checks;  // the X side's thread only
  std::thread x_side([&, wake = ui.waker()] {
    // The screen over the viewer, every fourth pixel.
    const auto screenshot = [] {
      testing::ScreenReader reader;
      std::vector<unsigned long> pixels;
      for (int y = 0; y < 120; y += 4) {
        // The window was opened at 100, 100, hence the offset. This gives 40 x 30 = 1200 samples,
        // and a pixel that cannot be read counts as 0 so that both screenshots keep the same
        // length.
        for (int x = 0; x < 160; x += 4) pixels.push_back(reader.pixel(100 + x, 100 + y).value_or(0));
      }
      return pixels;
    };
    checks.expect(testing::first_frame_painted(wake), "a first frame");
    testing::xdotool({"search", "--name", "^dori-cube$", "windowfocus"});
    checks.expect(testing::until_on_ui(wake, [&frames](ui::Ui&) { return frames >= 3; }), "paced frames");
    const std::vector<unsigned long> first = screenshot();
    // Read after the screenshot, so the five further frames all come later than it and turn the
    // cube by at least 35 more.
    const int at_first = frames;
    checks.expect(testing::until_on_ui(wake, [&frames, at_first](ui::Ui&) { return frames >= at_first + 5; }),
                  "more frames");
    // The condition holds at the first look, so this waits only for the UI thread to get round to
    // it before the second screenshot.
    checks.expect(testing::until_on_ui(wake, [](ui::Ui&) { return true; }), "a paint after them");
    const std::vector<unsigned long> second = screenshot();
    checks.expect(first != second, "the turning cube changes the screen");
    // The top left corner stands for the background, which holds as long as the cube does not
    // reach it.
    const auto background = second.front();
    const auto lit = std::count_if(second.begin(), second.end(), [background](unsigned long p) { return p != background; });
    checks.expect(lit > 10, "the cube is drawn");
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  testing::run_with_x_side(ui, x_side, checks);
  // Read only after the loop has ended, when the frames have been traced. The variable is known to
  // be set, since the test is skipped without it.
  std::ifstream in(std::getenv("DORI_PERF"));
  std::stringstream trace;
  trace << in.rdbuf();
  EXPECT_NE(trace.str().find(" prepare3d "), std::string::npos);
  // The viewer is the window's root, so its pictures have the window's size.
  EXPECT_NE(trace.str().find(" 160x120\n"), std::string::npos);
  EXPECT_NE(trace.str().find(" \traster3d "), std::string::npos);
}

}  // namespace
}  // namespace dori_ui::app
