// A player viewer in a live window: xdotool drags it and turns the wheel
// over it; a viewer scrolled out of its pane renders no frame. Run under
// Xvfb by CTest (xvfb-run).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dori/ui/app/run.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/on_ui.hpp"
#include "live/open_at.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

using node::NodeId;

// Encodes a 64 x 64 skin of one opaque colour in memory, so the test needs no image file.
std::vector<std::uint8_t> skin_png() {
  std::vector<std::uint32_t> pixels(64 * 64, 0xFF30A0B0);
  return *image::Image::from_argb(64, 64, pixels)->encode_png();
}

// Two viewers share the window: a still one that takes the drag and the wheel, and one below the
// pane's view whose last frame time must not change while the window goes on painting.
TEST(LiveWindow, APlayerViewerTurnsByDragZoomsByTheWheelAndRestsOutOfItsPane) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  render_gate::gate() = render_gate::Gate{};
  ui::Ui ui;
  const std::vector<std::uint8_t> skin = skin_png();
  skin3d::ViewerOptions still;
  // With no turning of its own, the yaw changes by the drag alone and can be compared exactly.
  still.auto_rotate = false;
  const NodeId viewer = *skin3d::create_viewer_with(ui, skin, false, std::move(still));
  ui.set_pref_size(viewer, 200, 300);
  // A turning viewer below a tall spacer, out of its pane's viewport.
  const NodeId hidden = *skin3d::create_viewer_with(ui, skin, false, {});
  ui.set_pref_size(hidden, 100, 100);
  const NodeId spacer = ui.region();
  // The spacer's 900 px put the second viewer at about 900 to 1000, while the pane shows 0 to 300.
  ui.set_pref_size(spacer, 100, 900);
  const NodeId column = ui.create(node::Kind::plain(node::KindTag::VBox), "VBox", {}, {spacer, hidden});
  const NodeId pane = ui.scroll_pane(column);
  ui.set_pref_size(pane, 120, 300);
  const NodeId root = ui.create(node::Kind::plain(node::KindTag::HBox), "HBox", {}, {viewer, pane});
  const std::size_t window = testing::open_window_at(ui, root, "dori-player", 320, 300, 100, 100);
  render_gate::install(ui, window);
  const auto handle = ui.data_of<skin3d::ViewerHandle>(viewer);

  const auto out_of_view = ui.data_of<skin3d::ViewerHandle>(hidden);

  testing::XSideChecks checks;  // the X side's thread only
  std::thread x_side([&, wake = ui.waker()] {
    // Reads the scene the UI thread works on, so it is called only inside a step there; the unused
    // parameter keeps it to such callers.
    const auto camera_z = [&handle](ui::Ui&) {
      return handle->sub_scene->borrow()->scene.node(handle->camera).translate[2];
    };
    checks.expect(testing::first_frame_painted(wake), "a first frame");
    testing::xdotool({"search", "--name", "^dori-player$", "windowfocus"});
    // With the window placed at 100, 100, this screen point is 50, 150 inside it, over the left
    // viewer.
    testing::xdotool({"mousemove", "150", "250"});
    // The press must not come before the loop has seen the pointer over a node. The result is not
    // checked: if the wait runs out, the drag check below tells.
    testing::until_on_ui(wake, [](ui::Ui& u) { return !u.pointer().under_pointer.empty(); }, std::chrono::seconds(10));
    testing::xdotool({"mousedown", "1"});
    // Two moves of 50 px make the 100 px drag, and the expected 25 to 75 is half a unit of yaw per
    // pixel.
    testing::xdotool({"mousemove", "200", "250"});
    testing::xdotool({"mousemove", "250", "250"});
    testing::xdotool({"mouseup", "1"});
    checks.expect(testing::until_on_ui(
                      wake, [&handle](ui::Ui&) { return *handle->yaw == 75; }, std::chrono::seconds(15)),
                  "100 px turn 25 into 75");
    // X reports a wheel notch as a click of button 4.
    testing::xdotool({"mousemove", "200", "250", "click", "4"});
    // The distance is measured from -80 and its sign dropped, so -74 and -86 both pass.
    checks.expect(testing::until_on_ui(
                      wake, [&](ui::Ui& u) { return std::abs(camera_z(u) + 80) == 6; }, std::chrono::seconds(15)),
                  "a notch moves the camera 6");

    // The window keeps painting (the visible viewer, nudged, asks for
    // frames) while the hidden one's frame time stays where it was.
    std::optional<dori::clock::SteadyTime> before;
    testing::on_ui(wake, [&](ui::Ui&) { before = out_of_view->sub_scene->borrow()->last_render_start; });
    for (int i = 0; i < 10; ++i) {
      std::uint64_t painted = 0;
      testing::on_ui(wake, [&](ui::Ui& u) {
        // The count is taken before the nudge in the same step, so a higher count later can only
        // come from a frame painted after it.
        painted = u.paint_frames();
        handle->sub_scene->borrow()->scene.node(handle->camera).translate[0] += 0.01;
        scene3d::view::SubScene::invalidate(handle->sub_scene, u);
      });
      checks.expect(testing::until_on_ui(wake, [painted](ui::Ui& u) { return u.paint_frames() > painted; }), "paints");
    }
    // Starts false, so a step that never ran fails the check instead of passing it.
    bool same = false;
    testing::on_ui(wake, [&](ui::Ui&) { same = out_of_view->sub_scene->borrow()->last_render_start == before; });
    checks.expect(same, "no frame out of the pane's viewport");
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  testing::run_with_x_side(ui, x_side, checks);
}

}  // namespace
}  // namespace dori_ui::app
