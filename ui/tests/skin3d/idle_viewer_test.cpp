/*
 * Shows idle viewers in a laid-out pane and steps them by calling animate with chosen times in
 * nanoseconds, so no test waits for a real clock. Covered are the frame pacing, the camera's
 * distance, dragging, waving, the party hat, the models kept for reuse and a drawn figure with
 * cape and wings. IdleState carries the progress from one animate call to the next, so times
 * within a test must not run backwards. The render gate and the kept models are shared between
 * viewers, which is why the tests reset them.
 */
#include "dori/ui/skin3d/idle_viewer.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node.hpp"
#include "scene3d/exact_golden.hpp"
#include "skin3d/viewer_fixture.hpp"
#include "dori/ui/wings3d/rigs.hpp"
#include "wings3d/wing_scene.hpp"

namespace dori_ui::skin3d::idle {
namespace {

constexpr std::uint64_t kMs = 1'000'000;

// A viewer in a pane of the given size, laid out and with its posted tasks run by the end of the
// constructor. The hook captures this, so an object must stay where it was built.
struct ShownIdle {
  testing::RenderSwitches in_place{false};
  testing::Laid t;
  node::NodeId pane = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {});
  std::optional<node::NodeId> viewer;
  int hooked = 0;

  // `wear` is called by the hook with what it is given, after it counted.
  explicit ShownIdle(double width = 200, double height = 300, std::string skin = testing::test_skin_png(),
                     std::optional<std::vector<CapeFrame>> cape = std::nullopt, BuiltHook wear = nullptr) {
    // The gate is global: it is reset here and again in the destructor, so that no test starts
    // with what another left in it.
    render_gate::gate() = render_gate::Gate{};
    t.show(pane, width, height);
    viewer = create_idle_viewer(t.ui, testing::bytes_of(skin), false, std::move(cape),
                                [this, wear = std::move(wear)](ui::Ui& u, const std::shared_ptr<scene3d::view::SubScene>& sub,
                                                               scene3d::SceneNodeId torso) {
                                  ++hooked;
                                  if (wear) wear(u, sub, torso);
                                });
    // An unreadable skin gives no viewer, and the pane then stays empty.
    if (viewer) t.ui.insert_child(pane, ui::Ui::kEnd, *viewer);
    t.ui.layout();
    t.ui.run_posted_tasks();
  }
  ~ShownIdle() { render_gate::gate() = render_gate::Gate{}; }
  // Needs a viewer; a test with a doubtful skin has to look at viewer first.
  IdleState& state() { return *t.ui.data_of<IdleState>(*viewer); }
};

TEST(IdleViewer, AnUnreadableSkinGivesNoneAndNeverCallsTheHook) {
  // A proper PNG, but of 63 by 63 pixels, so it is the size that gets refused and not the
  // encoding.
  std::vector<std::uint32_t> narrow(63 * 63, 0xFF808080);
  ShownIdle v(200, 300, testing::png_of(63, 63, narrow));
  EXPECT_FALSE(v.viewer);
  EXPECT_EQ(v.hooked, 0);
  ShownIdle good;
  ASSERT_TRUE(good.viewer);
  EXPECT_EQ(good.hooked, 1);
  EXPECT_TRUE(control_of(good.t.ui, *good.viewer));
  EXPECT_EQ(*good.t.ui.data_of<ViewerHandle>(*good.viewer)->yaw, 18);
}

TEST(IdleViewer, PacesAtThirtyFramesWhenNothingHappensAndSixtyOtherwise) {
  ShownIdle v;
  IdleState& s = v.state();
  s.animate(v.t.ui, 1000 * kMs);
  EXPECT_EQ(*s.interval, 33);
  s.animate(v.t.ui, 1020 * kMs);
  EXPECT_EQ(s.last_update, 1000 * kMs) << "slow: a frame 20 ms later is skipped";
  // 31 ms after the last update is enough although the interval says 33: a frame that comes
  // slightly early is still taken, where one after 20 ms is not.
  s.animate(v.t.ui, 1031 * kMs);
  EXPECT_EQ(s.last_update, 1031 * kMs);
  // The request also lifts the pace: the frame at 1040 comes only 9 ms after the one at 1031 and
  // would otherwise be skipped.
  control_of(v.t.ui, *v.viewer)->wave = true;
  s.animate(v.t.ui, 1040 * kMs);
  EXPECT_EQ(*s.interval, 16);
  EXPECT_EQ(s.last_update, 1040 * kMs) << "a request is never skipped";
  EXPECT_TRUE(s.wave_start);
}

TEST(IdleViewer, TheCameraNeverComesCloserThan93AndFramesNarrowViewersWider) {
  // In the flat viewer the nearest distance decides, so the camera ends at 93. In the narrow one
  // the figure's width does, and the camera has to stand much further back.
  const struct {
    double width, height;
    double at_least, at_most;
  } cases[] = {{400, 100, 93, 93.01}, {60, 300, 150, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    ShownIdle v(c.width, c.height);
    IdleState& s = v.state();
    // The distance eases towards its goal, so 399 frames of 50 ms, about 20 s, give it time to
    // settle.
    for (std::uint64_t f = 1; f < 400; ++f) s.animate(v.t.ui, f * 50 * kMs);
    EXPECT_GE(s.distance, c.at_least);
    EXPECT_LE(s.distance, c.at_most);
  }
}

// An aura's framing keeps the camera at least that far away.
TEST(IdleViewer, TheCameraKeepsTheAurasFraming) {
  // A viewer of this size settles at 93 by itself, so ending at 120 can only come from the
  // framing.
  ShownIdle v(400, 100);
  IdleState& s = v.state();
  *s.handle.framing = 120;
  for (std::uint64_t f = 1; f < 400; ++f) s.animate(v.t.ui, f * 50 * kMs);
  EXPECT_NEAR(s.distance, 120, 0.01);
}

TEST(IdleViewer, ADragOf100PxTurns60DegreesAndEasesBackAfter4s) {
  ShownIdle v;
  IdleState& s = v.state();
  // The cursor is read from the node's style on each call, because it changes while the drag goes
  // on.
  const auto hand = [&] { return v.t.ui.node(*v.viewer)->style.get().cursor.value_or(css::Cursor::Default); };
  EXPECT_EQ(hand(), css::Cursor::OpenHand);
  event::handle_pointer_moved(v.t.ui, 0, std::pair(50.0, 150.0));
  event::handle_pointer_button(v.t.ui, 0, event::MouseButton::Primary, true, {});
  EXPECT_EQ(hand(), css::Cursor::ClosedHand) << "held";
  event::handle_pointer_moved(v.t.ui, 0, std::pair(150.0, 150.0));
  event::handle_pointer_button(v.t.ui, 0, event::MouseButton::Primary, false, {});
  EXPECT_EQ(hand(), css::Cursor::OpenHand) << "let go";
  // 100 px at 0.6 degrees each.
  EXPECT_DOUBLE_EQ(*s.drag, 60);
  // The first frame after the drag stamps the interaction, and the 4 s count from that frame.
  s.animate(v.t.ui, 10'000 * kMs);
  EXPECT_EQ(s.last_interaction, 10'000 * kMs);
  // 200 frames of 20 ms end exactly 4 s after the stamp, the last moment at which the turn is
  // still held. The next 200 have another 4 s for the way back.
  for (std::uint64_t f = 1; f <= 200; ++f) s.animate(v.t.ui, (10'000 + 20 * f) * kMs);
  EXPECT_DOUBLE_EQ(*s.drag, 60) << "held for 4 s";
  for (std::uint64_t f = 201; f <= 400; ++f) s.animate(v.t.ui, (10'000 + 20 * f) * kMs);
  EXPECT_LT(std::abs(*s.drag), 1) << "then back";
}

TEST(IdleViewer, TheTourWavesAgainAfterEachWaveAndTheHatSitsOnTheHead) {
  const dori::testsupport::ScopedEnv tour("DORI_TOUR_WAVE", std::string());
  ShownIdle v;
  IdleState& s = v.state();
  s.animate(v.t.ui, 1000 * kMs);
  ASSERT_EQ(s.wave_start, 1000 * kMs);
  // 3100 - 1000 = 2100 ms, where the wave's weight has reached 0. This frame only ends the wave;
  // the next one starts another.
  s.animate(v.t.ui, 3100 * kMs);
  EXPECT_FALSE(s.wave_start) << "over at 2.1 s";
  s.animate(v.t.ui, 3140 * kMs);
  EXPECT_EQ(s.wave_start, 3140 * kMs) << "and again";

  // The hat is put on while the viewer is built, so the day can be switched back before the
  // children are counted. The first child of the model's root is the head.
  const auto head_children = [](bool hat) {
    set_party_hat_day(hat);
    ShownIdle idle;
    set_party_hat_day(false);
    const auto handle = idle.t.ui.data_of<ViewerHandle>(*idle.viewer);
    const auto state = handle->sub_scene->borrow();
    return state->scene.node(state->scene.node(handle->model_root).children[0]).children.size();
  };
  EXPECT_EQ(head_children(true), head_children(false) + 1);
}

// A worker builds the skin's model; the viewer then made on the UI thread
// copies it, and bending one viewer's limbs leaves the kept model and the
// next viewer straight. An unreadable skin is never kept.
TEST(IdleViewer, AModelPreparedOnAWorkerMakesTheViewerWithoutBuildingOnTheUiThread) {
  // Without this, a model kept from an earlier test would serve the worker, and its count of built
  // models would stay at 0.
  forget_idle_models();
  const std::string skin = testing::test_skin_png();
  std::vector<std::uint32_t> narrow(63 * 63, 0xFF808080);
  const std::string unreadable = testing::png_of(63, 63, narrow);
  bool prepared = false, refused = true;
  std::uint64_t worker_built = 0;
  // The thread is joined before its results are read, so plain variables suffice. The count is
  // kept per thread, so the worker has to read its own.
  std::jthread([&] {
    prepared = prepare_idle_model(testing::bytes_of(skin), false, false);
    refused = !prepare_idle_model(testing::bytes_of(unreadable), false, false);
    worker_built = idle_models_built_here();
  }).join();
  EXPECT_TRUE(prepared);
  EXPECT_TRUE(refused);
  // Two skins were tried but only one model was built.
  EXPECT_EQ(worker_built, 1u);

  const std::uint64_t before = idle_models_built_here();
  ShownIdle bent;
  ASSERT_TRUE(bent.viewer);
  EXPECT_EQ(idle_models_built_here(), before) << "the UI thread built no model";
  EXPECT_EQ(bent.hooked, 1);
  IdleState& s = bent.state();
  LimbRecord& arm = s.limbs[0];
  {
    // The borrow ends with this block, before the scene is needed again.
    const auto state = bent.t.ui.data_of<ViewerHandle>(*bent.viewer)->sub_scene->borrow();
    apply_limb_bend(state->scene, arm, 60, 0);
    ASSERT_TRUE(arm.bent);
    EXPECT_NE(state->scene.mesh(arm.inner).points, arm.inner_unbent);
  }

  // Hands out the kept model itself, as the unchanged count shows, so a bend that had leaked from
  // the viewer into it would be seen here.
  const std::shared_ptr<const IdleModel> kept = idle_model(testing::bytes_of(skin), false, false);
  EXPECT_EQ(idle_models_built_here(), before);
  EXPECT_EQ(kept->scene.mesh(kept->limbs[0].inner).points, kept->limbs[0].inner_unbent) << "the kept model stays straight";
  ShownIdle next;
  const IdleState& fresh = next.state();
  EXPECT_EQ(next.t.ui.data_of<ViewerHandle>(*next.viewer)->sub_scene->borrow()->scene.mesh(fresh.limbs[0].inner).points,
            fresh.limbs[0].inner_unbent);
  EXPECT_EQ(idle_models_built_here(), before);

  ShownIdle none(200, 300, unreadable);
  EXPECT_FALSE(none.viewer);
  EXPECT_EQ(idle_models_built_here(), before) << "nothing built from an unreadable skin";
}

// Wings as a figure wears them: the default look on the torso follower.
TEST(IdleViewer, GoldenTheFigureAtTheStartOfItsCycleWithACapeAndWings) {
  // The folders have to outlive the viewer, whose hook reads their environment by reference.
  wings3d_test::WingFolders folders({"panes"});
  // Two panes of half a model unit, one on each side.
  const auto pane = [](float side) {
    wings3d_test::MeshPart p = wings3d_test::square_part(side);
    for (auto& v : p.vertices) {
      v.x *= 0.5f;
      v.y *= 0.5f;
    }
    return p;
  };
  folders.write_wing("panes", {pane(1), pane(-1)});
  wings3d::load_wing_model(folders.env, "panes");  // as the figure's warm-up does
  ShownIdle v(160, 240, testing::test_skin_png(), std::vector{testing::cape_frame(100)},
              [&folders](ui::Ui& u, const std::shared_ptr<scene3d::view::SubScene>& sub, scene3d::SceneNodeId torso) {
                wings3d::attach_default(u, folders.env, sub, torso, "panes");
              });
  ASSERT_EQ(v.hooked, 1);
  IdleState& s = v.state();
  // Offset and speed are fixed before the first frame; otherwise the figure's place in its cycle
  // would not be settled and the picture could differ between runs.
  s.clock_offset = 0;
  s.speed = 1;
  s.animate(v.t.ui, 1000 * kMs);
  for (std::uint64_t f = 1; f <= 100; ++f) s.animate(v.t.ui, 1000 * kMs);  // t = 0: the camera settles
  const auto handle = v.t.ui.data_of<ViewerHandle>(*v.viewer);
  const scene3d::view::SubScene::Borrow state = handle->sub_scene->borrow();
  // The picture takes the viewer's own camera and the pane's size, 160 by 240.
  scene3d::ViewParams view;
  view.width = 160;
  view.height = 240;
  view.camera = state->camera;
  view.antialias = true;
  EXPECT_TRUE(testing::matches_exactly(scene3d::render_scene_picture(state->scene, state->root, view), "idle_figure_t0"));
}

}  // namespace
}  // namespace dori_ui::skin3d::idle
