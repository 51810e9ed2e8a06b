/*
 * Shows a skin viewer, feeds it pointer events, scrolls and frame times, and reads the result back
 * from the scene. Options go in through ShownViewer. The handle's yaw is the value that input and
 * self-turning change, while turn() and camera_z() report what the scene took over from it. Timed
 * behaviour is stepped by hand with absolute nanoseconds, so limits can be checked to the
 * nanosecond, and pulse() covers the path through the frame loop.
 */
#include "dori/ui/skin3d/viewer.hpp"

#include <gtest/gtest.h>

#include "scene3d/exact_golden.hpp"
#include "skin3d/viewer_fixture.hpp"

namespace dori_ui::skin3d {
namespace {

using namespace std::chrono_literals;
using scene3d::SceneNodeId;
using testing::ShownViewer;

// With auto_rotate off, yaw changes only through the events a test sends, so exact degrees can be
// expected. The default of 25 equals the yaw that untouched ViewerOptions start with.
ViewerOptions still(double yaw = 25) {
  ViewerOptions o;
  o.yaw = yaw;
  o.auto_rotate = false;
  return o;
}

TEST(PlayerViewer, BuildsTheFigureUnderATurntableAndLeavesItsHandle) {
  int built = 0;
  SceneNodeId built_root = 0;
  ViewerOptions o = still(150);
  o.on_built = [&](ui::Ui&, const std::shared_ptr<scene3d::view::SubScene>&, SceneNodeId root) {
    ++built;
    built_root = root;
  };
  ShownViewer v(std::move(o));
  ASSERT_TRUE(v.viewer);
  EXPECT_EQ(built, 1);
  ViewerHandle& h = v.handle();
  EXPECT_EQ(built_root, h.model_root);
  EXPECT_EQ(*h.yaw, 150);
  EXPECT_EQ(*h.zoom, 0);
  EXPECT_EQ(v.turn(), 150);
  EXPECT_EQ(v.camera_z(), -80);
  EXPECT_EQ(v.t.ui.node(*v.viewer)->pick_on_bounds, 1);
  // The borrow is kept in a variable because scene and cam below are references into it.
  const scene3d::view::SubScene::Borrow state = h.sub_scene->borrow();
  const scene3d::Scene3D& scene = state->scene;
  EXPECT_EQ(scene.node(h.model_root).parent, h.turntable);
  EXPECT_EQ(scene.node(h.model_root).children.size(), 7u) << "six boxes and the relief";
  const auto& cam = std::get<scene3d::Camera>(scene.node(h.camera).kind);
  EXPECT_EQ(cam.field_of_view, 30);
  EXPECT_EQ(scene.node(state->root).children.size(), 5u) << "turntable, camera, three lights";
  EXPECT_EQ(scene.node(scene.node(h.model_root).children[2]).translate[0], -6) << "the right arm";

  // This callback adds to the same counter, so built staying at 1 shows that it was not called for
  // the failed viewer.
  ViewerOptions never = still();
  never.on_built = [&](ui::Ui&, const std::shared_ptr<scene3d::view::SubScene>&, SceneNodeId) { ++built; };
  ShownViewer bad(std::move(never), "not a picture");
  EXPECT_FALSE(bad.viewer) << "an unreadable skin gives no node";
  EXPECT_EQ(built, 1);
}

TEST(PlayerViewer, ADragTurnsHalfADegreeAPixelAndTheWheelZoomsWithinItsLimits) {
  ShownViewer v(still());
  const std::size_t window = 0;
  // The first move only places the pointer. The turn is counted from the press at x 50 to x 150,
  // so 25 + 100 * 0.5 = 75.
  event::handle_pointer_moved(v.t.ui, window, std::pair(50.0, 150.0));
  event::handle_pointer_button(v.t.ui, window, event::MouseButton::Primary, true, {});
  event::handle_pointer_moved(v.t.ui, window, std::pair(150.0, 150.0));
  event::handle_pointer_button(v.t.ui, window, event::MouseButton::Primary, false, {});
  EXPECT_EQ(*v.handle().yaw, 75) << "100 px add 50 degrees";
  EXPECT_EQ(v.turn(), 75);

  event::handle_scroll(v.t.ui, window, {}, false, 0, 40);
  EXPECT_EQ(v.camera_z(), -74) << "one notch: 6 closer";
  // Twenty more notches of 6 would take the camera from -74 to 46, through the figure, so the near
  // limit of -35 has to hold. Forty notches back would reach -275 and stop at -180.
  for (int i = 0; i < 20; ++i) event::handle_scroll(v.t.ui, window, {}, false, 0, 40);
  EXPECT_EQ(v.camera_z(), -35);
  for (int i = 0; i < 40; ++i) event::handle_scroll(v.t.ui, window, {}, false, 0, -40);
  EXPECT_EQ(v.camera_z(), -180);
}

TEST(PlayerViewer, WithoutDragThePointerPassesToTheEnclosingNodes) {
  for (bool drag : {true, false}) {
    SCOPED_TRACE(drag);
    ViewerOptions o = still();
    o.drag = drag;
    ShownViewer v(std::move(o));
    int outer = 0;
    // The pane encloses the viewer, so this handler counts the scrolls that the viewer did not
    // consume.
    v.t.ui.add_event_handler(v.pane, event::EventType::Scroll, [&](ui::Ui&, event::InputEvent&) { ++outer; });
    event::handle_pointer_moved(v.t.ui, 0, std::pair(100.0, 150.0));
    event::handle_pointer_button(v.t.ui, 0, event::MouseButton::Primary, true, {});
    // 80 px at half a degree each take yaw from 25 to 65 when dragging is on.
    event::handle_pointer_moved(v.t.ui, 0, std::pair(180.0, 150.0));
    event::handle_scroll(v.t.ui, 0, {}, false, 0, 40);
    EXPECT_EQ(v.t.ui.node(*v.viewer)->pick_on_bounds, drag ? 1 : 0);
    EXPECT_EQ(*v.handle().yaw, drag ? 65 : 25);
    EXPECT_EQ(v.camera_z(), drag ? -74 : -80);
    EXPECT_EQ(outer, drag ? 0 : 1) << "the scroll goes on to the pane";
  }
}

TEST(PlayerViewer, TurnsByItselfFromTheSecondFrameAndRestsThreeSecondsAfterADrag) {
  ViewerOptions o;
  o.drag = true;
  ShownViewer v(std::move(o));
  AutoTurn& turn = v.state<AutoTurn>();
  constexpr std::uint64_t kS = 1'000'000'000;
  turn.step(v.t.ui, 10 * kS);
  EXPECT_EQ(*v.handle().yaw, 25) << "the first frame has no time before it";
  // 16 ms at 18 degrees a second add 0.288 degrees.
  turn.step(v.t.ui, 10 * kS + 16'000'000);
  EXPECT_DOUBLE_EQ(*v.handle().yaw, 25 + 18 * 0.016);
  const double before = *v.handle().yaw;
  // Nearly 50 seconds lie between these steps, which would be about 900 degrees. The cap of 0.9 is
  // what 0.05 seconds are worth, so the figure does not jump after a pause.
  turn.step(v.t.ui, 60 * kS);
  EXPECT_DOUBLE_EQ(*v.handle().yaw, before + 0.9) << "a long pause turns 0.9 degrees at most";
  EXPECT_EQ(v.turn(), *v.handle().yaw);

  event::handle_pointer_moved(v.t.ui, 0, std::pair(100.0, 150.0));
  // A press and release without movement leaves yaw alone but still starts the rest.
  event::handle_pointer_button(v.t.ui, 0, event::MouseButton::Primary, true, {});
  event::handle_pointer_button(v.t.ui, 0, event::MouseButton::Primary, false, {});
  const double dragged = *v.handle().yaw;
  const std::uint64_t at = 61 * kS;
  turn.step(v.t.ui, at);  // the frame that sees the press
  turn.step(v.t.ui, at + 1'500'000'000);
  // Exactly three seconds after the step that saw the press still counts as resting, so the
  // comparison must exclude the limit itself.
  turn.step(v.t.ui, at + 3'000'000'000);
  EXPECT_EQ(*v.handle().yaw, dragged) << "still for 3,000,000,000 ns";
  // The reference is to the value behind interval, so the later check reads the new pace without
  // another borrow.
  const double& pace = *v.handle().sub_scene->borrow()->interval;
  EXPECT_EQ(pace, 16) << "resting after a drag, at the display's rate";
  turn.step(v.t.ui, at + 3'000'000'001);
  EXPECT_GT(*v.handle().yaw, dragged) << "one more and it turns";
  EXPECT_EQ(pace, 33) << "turning by itself on the processor: 30 frames a second";

  // Through the paced loop: pulses call the step while the viewer shows.
  const double paced = *v.handle().yaw;
  v.pulse(16ms);
  v.pulse(16ms);
  v.pulse(16ms);
  EXPECT_GT(*v.handle().yaw, paced);
}

TEST(PlayerViewer, GoldenFrontAndBackWithACape) {
  // The two angles look at the figure from the front and from behind, and each has its own golden
  // picture, named by the whole degrees.
  for (double yaw : {25.0, 155.0}) {
    SCOPED_TRACE(yaw);
    ViewerOptions o = still(yaw);
    o.cape_frames = std::vector{testing::cape_frame(100)};
    ShownViewer v(std::move(o));
    ASSERT_TRUE(v.viewer);
    EXPECT_TRUE(testing::matches_exactly(v.picture(160, 240), "player_viewer_yaw" + std::to_string(int(yaw))));
  }
}

TEST(CapeAnimation, StillCapesOnlySwingAndAnimatedOnesShowEachFrameForItsDelay) {
  {
    ViewerOptions o = still(150);
    o.cape_frames = std::vector{testing::cape_frame(100)};
    ShownViewer v(std::move(o));
    CapeAnimation& cape = v.state<CapeAnimation>();
    EXPECT_EQ(cape.sub_scene->borrow()->scene.materials[cape.cape.material]->diffuse_map->levels()[0].width, 2048u)
        << "a still cape's texture";
    double low = 100, high = -100;
    // A simulated minute in steps of 37 ms gives about 1,600 samples. low and high start outside
    // the possible swing, so the first sample replaces both.
    for (std::uint64_t t = 0; t < 60'000'000'000; t += 37'000'000) {
      cape.step(v.t.ui, t);
      const double swing = cape.sub_scene->borrow()->scene.transform(cape.cape.tilt).values[0];
      low = std::min(low, swing);
      high = std::max(high, swing);
      ASSERT_EQ(std::get<scene3d::MeshView>(cape.sub_scene->borrow()->scene.node(cape.cape.view).kind).material,
                cape.cape.material)
          << "one frame never changes material";
    }
    EXPECT_GE(low, 4.7);
    EXPECT_LE(high, 13.3);
    // The outer bounds keep the tilt between 4.7 and 13.3. These inner ones demand that it comes
    // near both ends, which a cape standing still at 9 would fail.
    EXPECT_LT(low, 5.5) << "it swings";
    EXPECT_GT(high, 12.5);
  }
  ViewerOptions o = still(150);
  // The first argument is the frame's delay in milliseconds: two frames of 0, then one of 250.
  o.cape_frames = std::vector{testing::cape_frame(0, 0x20), testing::cape_frame(0, 0x60), testing::cape_frame(250, 0xA0)};
  ShownViewer v(std::move(o));
  CapeAnimation& cape = v.state<CapeAnimation>();
  const auto shown = [&] {
    return std::get<scene3d::MeshView>(cape.sub_scene->borrow()->scene.node(cape.cape.view).kind).material;
  };
  EXPECT_EQ(cape.sub_scene->borrow()->scene.materials[cape.cape.material]->diffuse_map->levels()[0].width, 512u);
  cape.step(v.t.ui, 1'000'000);
  EXPECT_EQ(cape.current, 0u) << "the first frame starts the clock";
  cape.step(v.t.ui, 2'000'000);
  EXPECT_EQ(cape.current, 1u) << "a delay of 0 advances every frame";
  cape.step(v.t.ui, 3'000'000);
  EXPECT_EQ(cape.current, 2u);
  const scene3d::MaterialId third = shown();
  EXPECT_NE(third, cape.cape.material);
  // Frame 2 appeared at 3,000,000 ns and is due to end at 253,000,000, so this step is one
  // nanosecond early.
  cape.step(v.t.ui, 252'999'999);
  EXPECT_EQ(cape.current, 2u) << "250 ms not passed";

  // Due while off screen: it changes only once back, and shows anew.
  v.t.ui.node(*v.viewer)->visible = false;
  v.pulse(300ms);
  v.pulse(300ms);
  EXPECT_EQ(cape.current, 2u);
  v.t.ui.node(*v.viewer)->visible = true;
  // The first pulse after the return moves from the last frame round to frame 0.
  v.pulse(16ms);
  EXPECT_EQ(cape.current, 0u);
  EXPECT_EQ(shown(), cape.cape.material) << "frame 0's material comes from the cache";
}

}  // namespace
}  // namespace dori_ui::skin3d
