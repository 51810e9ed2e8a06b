// The aura around a player viewer: its canvases, pacing, camera and loop.

#include "dori/ui/aura_fx/attach.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "layout/layout_fixture.hpp"
#include "scene3d/scene_fixture.hpp"

namespace dori_ui::aura_fx {
namespace {

using node::NodeId;
using scene3d::view::SubScene;
using scene3d::view::ViewerState;

constexpr std::uint64_t kAttachMs = 1000000;

// A 300 x 400 player viewer alone in a window: its camera (index 2) has a
// 40 degree view, 93 back and 20 up (scene y grows downwards); the figure turned by 18 degrees.
struct AuraViewer {
  testing::RenderSwitches in_place{false};
  testing::Laid t;
  std::shared_ptr<SubScene> sub = SubScene::create(t.ui, testing::cube_scene(), 0, 2);
  std::shared_ptr<ViewerState> handle = std::make_shared<ViewerState>(SubScene::set_camera(sub, 0, 0, 2, 0, 18.0));
  NodeId pane = t.fixed(300, 400);
  NodeId viewer = sub->host;

  explicit AuraViewer(double scale = 1.0) {
    render_gate::gate() = render_gate::Gate{};
    {
      const SubScene::Borrow state = sub->borrow();
      state->scene.node(2).kind = scene3d::Camera{40};
      state->scene.node(2).translate = {0, -20, -93};
    }
    t.ui.set_data(viewer, handle);
    t.ui.set_pref_size(viewer, 300, 400);
    const NodeId box = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {viewer});
    t.show(box, 300, 400, scale);
  }
  ~AuraViewer() { render_gate::gate() = render_gate::Gate{}; }

  std::shared_ptr<AttachState> attach(std::optional<std::string> name = "orbit", bool performance = false) {
    return aura_fx::attach(t.ui, viewer, {std::move(name), [] { return Settings{}; }, std::nullopt, performance});
  }
  std::size_t children() const { return t.ui.node(viewer)->children.size(); }
};

bool cleared(const ui::Ui& ui, NodeId canvas) {
  const auto* c = ui.node(canvas)->kind.get<node::CanvasData>();
  if (!c || !c->image) return true;
  const auto px = c->image->to_argb();
  return std::all_of(px.begin(), px.end(), [](std::uint32_t p) { return p >> 24 == 0; });
}

TEST(AuraAttach, CanvasesUnderAndOverTheFigureAtItsSize) {
  AuraViewer v;
  const auto state = v.attach();
  ASSERT_TRUE(state);
  const auto& kids = v.t.ui.node(v.viewer)->children;
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids.front(), state->lower_canvas.node);
  EXPECT_EQ(kids[1], v.sub->canvas);
  EXPECT_EQ(kids.back(), state->upper_canvas.node);
  for (const NodeId c : {state->lower_canvas.node, state->upper_canvas.node}) {
    EXPECT_TRUE(v.t.ui.node(c)->mouse_transparent);
    EXPECT_FALSE(v.t.ui.node(c)->managed);
    EXPECT_EQ(scene3d::view::host_size(v.t.ui, c), std::make_pair(300.0, 400.0));
  }
  // A larger window: both canvases follow in the same layout pass.
  v.t.ui.windows()[0].width = 350;
  v.t.ui.windows()[0].height = 450;
  v.t.ui.set_pref_size(v.viewer, 350, 450);
  v.t.ui.layout();
  ASSERT_EQ(scene3d::view::host_size(v.t.ui, v.viewer), std::make_pair(350.0, 450.0));
  EXPECT_EQ(scene3d::view::host_size(v.t.ui, state->lower_canvas.node), std::make_pair(350.0, 450.0));
  EXPECT_EQ(scene3d::view::host_size(v.t.ui, state->upper_canvas.node), std::make_pair(350.0, 450.0));
}

TEST(AuraAttach, NothingWithoutANameAViewerOrInPerformanceMode) {
  AuraViewer v;
  EXPECT_FALSE(v.attach(std::nullopt));
  EXPECT_FALSE(v.attach("orbit", true));
  EXPECT_EQ(v.children(), 1u) << "the figure alone";
  const std::size_t timers = v.t.ui.frame_timers().size();
  EXPECT_FALSE(aura_fx::attach(v.t.ui, v.pane, {"orbit", {}, std::nullopt, false})) << "no player viewer";
  EXPECT_EQ(v.t.ui.frame_timers().size(), timers) << "and no loop";
}

TEST(AuraAttach, PacingAndSteps) {
  AuraViewer v;
  const auto state = v.attach();
  attach_frame(v.t.ui, *state, 1000 * kAttachMs);
  ASSERT_TRUE(state->aura) << "made on the first drawn frame";
  EXPECT_EQ(state->aura->time, 0.0f) << "which ticks 0";
  attach_frame(v.t.ui, *state, 1010 * kAttachMs);
  EXPECT_EQ(state->aura->time, 0.0f) << "10 ms later nothing";
  EXPECT_EQ(*state->last_frame, 1000 * kAttachMs);
  attach_frame(v.t.ui, *state, 1025 * kAttachMs);
  EXPECT_FLOAT_EQ(state->aura->time, 0.025f) << "25 ms after the last drawn frame";
  attach_frame(v.t.ui, *state, 4025 * kAttachMs);
  EXPECT_FLOAT_EQ(state->aura->time, 0.125f) << "a 3 s gap ticks 0.1";
  EXPECT_FALSE(cleared(v.t.ui, state->lower_canvas.node) && cleared(v.t.ui, state->upper_canvas.node))
      << "the orbit's particles";
}

TEST(AuraAttach, AnUnknownNameKeepsBothCanvasesClearAndTheLoopRunning) {
  AuraViewer v;
  const auto state = v.attach("no-such-aura");
  ASSERT_TRUE(state);
  const std::size_t slot = v.t.ui.frame_timers().size() - 1;
  attach_frame(v.t.ui, *state, 1000 * kAttachMs);
  EXPECT_FALSE(state->aura);
  EXPECT_TRUE(cleared(v.t.ui, state->lower_canvas.node));
  EXPECT_TRUE(cleared(v.t.ui, state->upper_canvas.node));
  EXPECT_TRUE(v.t.ui.frame_timers()[slot].active);
}

TEST(AuraAttach, TheCameraFollowsTheViewers) {
  AuraViewer v;
  const auto state = v.attach();
  effects::DrawList list = viewer_camera(v.t.ui, *state);
  EXPECT_EQ(list.centre_x, 150);
  EXPECT_EQ(list.centre_y, 200);
  EXPECT_NEAR(list.focal, 200 / std::tan(20 * M_PI / 180), 1e-9);
  EXPECT_EQ(list.distance, 93);
  EXPECT_EQ(list.eye_y, 36);
  EXPECT_NEAR(list.cos_yaw, std::cos(18 * M_PI / 180), 1e-12);
  *v.handle->yaw = 90;
  state->view.camera = 0;  // the root group
  list = viewer_camera(v.t.ui, *state);
  EXPECT_NEAR(list.sin_yaw, 1, 1e-12) << "turned with the figure";
  EXPECT_NEAR(list.focal, 200 / std::tan(15 * M_PI / 180), 1e-9) << "no camera: 30 degrees";
}

// The frost's crown is a glow, which raises no reach: framing becomes 2.
TEST(AuraAttach, FramingGrowsToTheHighestPointAndNeverShrinks) {
  AuraViewer v;
  const auto state = v.attach("frost");
  for (std::uint64_t ms = 1000; ms <= 2000; ms += 100) attach_frame(v.t.ui, *state, ms * kAttachMs);
  const double grown = *v.handle->framing;
  EXPECT_EQ(grown, 2.0);
  effects::DrawList list = viewer_camera(v.t.ui, *state);
  state->aura->draw(Settings{}, list);
  EXPECT_DOUBLE_EQ(grown, list.top_reach + 2.0);
  *v.handle->framing = 1000;
  attach_frame(v.t.ui, *state, 2100 * kAttachMs);
  EXPECT_EQ(*v.handle->framing, 1000);
}

TEST(AuraAttach, PaintsAtTheWindowsPixelDensity) {
  AuraViewer v(2.0);
  const auto state = v.attach();
  attach_frame(v.t.ui, *state, 1000 * kAttachMs);
  for (const auto* ctx : {&state->lower_canvas.context, &state->upper_canvas.context}) {
    EXPECT_EQ(ctx->width(), 600);
    EXPECT_EQ(ctx->height(), 800);
  }
}

// Through the frame pulse: the loop runs while the viewer is in its window.
TEST(AuraAttach, TheLoopFollowsTheViewerInAndOutOfItsWindow) {
  dori::testsupport::FakeClock clock;
  AuraViewer v;
  const auto state = v.attach();
  const NodeId box = v.t.ui.node(v.viewer)->parent.value();
  for (int i = 0; i < 4; ++i, clock.advance(std::chrono::milliseconds(16))) anim::pulse(v.t.ui, true);
  ASSERT_TRUE(state->aura);
  const float shown = state->aura->time;
  v.t.ui.detach(v.viewer);
  for (int i = 0; i < 4; ++i, clock.advance(std::chrono::milliseconds(16))) anim::pulse(v.t.ui, true);
  EXPECT_EQ(state->aura->time, shown) << "no calls out of the window";
  v.t.ui.insert_child(box, ui::Ui::kEnd, v.viewer);
  v.t.ui.layout();
  for (int i = 0; i < 4; ++i, clock.advance(std::chrono::milliseconds(16))) anim::pulse(v.t.ui, true);
  EXPECT_GT(state->aura->time, shown) << "back in, the calls resume";
}

}  // namespace
}  // namespace dori_ui::aura_fx
