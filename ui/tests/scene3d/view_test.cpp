#include "dori/ui/scene3d/view.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/properties.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "layout/layout_fixture.hpp"
#include "scene3d/scene_fixture.hpp"

namespace dori_ui::scene3d::view {
namespace {

using node::NodeId;
using testing::Laid;

// A SubScene whose host fills a pane shown in a window of the size.
struct Hosted {
  testing::RenderSwitches in_place{false};
  Laid t;
  std::shared_ptr<SubScene> sub = SubScene::create(t.ui, testing::cube_scene(), 0, 2);
  NodeId pane = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {sub->host});

  std::pair<double, double> canvas_size() const {
    const auto* c = t.ui.node(sub->canvas)->kind.get<node::CanvasData>();
    return {c->width, c->height};
  }
  bool pending() { return sub->borrow()->pending; }
  // Runs the posted tasks; whether a frame was rendered.
  bool rendered() {
    const auto before = sub->borrow()->last_render_start;
    t.ui.run_posted_tasks();
    return sub->borrow()->last_render_start != before;
  }
};

TEST(SubScene, HostCanvasAndInitialState) {
  Hosted h;
  const node::Node* host = h.t.ui.node(h.sub->host);
  EXPECT_EQ(host->type_name, "StackPane");
  EXPECT_TRUE(host->classes.empty());
  EXPECT_EQ(host->children, std::vector<NodeId>{h.sub->canvas});
  EXPECT_EQ(h.t.ui.node(h.sub->canvas)->type_name, "Canvas");
  EXPECT_EQ(h.t.ui.node(h.sub->canvas)->classes, std::vector<std::string>{"canvas"});
  EXPECT_EQ(h.canvas_size(), std::make_pair(10.0, 10.0));
  EXPECT_EQ(h.t.ui.data_of<SubScene>(h.sub->host), h.sub) << "found from the host";
  {
    const SubScene::Borrow state = h.sub->borrow();
    EXPECT_EQ(*state->interval, 16.0);
    EXPECT_EQ(state->fill, (std::array<double, 4>{}));
    EXPECT_EQ(state->root, 0u);
    EXPECT_EQ(state->camera, 2u);
    EXPECT_EQ(state->scene.meshes.size(), 1u);
    EXPECT_FALSE(state->last_render_start);
    EXPECT_FALSE(state->in_flight);
    EXPECT_FALSE(state->again);
    EXPECT_TRUE(state->pending) << "asks for its first frame at once";
  }
  EXPECT_EQ(h.t.ui.local_task_count(), 1u) << "before the loop exists, as a posted task";
  EXPECT_FALSE(h.rendered()) << "a host without a size has nothing to show";
  EXPECT_FALSE(h.pending()) << "the request was served";
}

TEST(SubScene, TheCanvasFollowsTheHostAndManyChangesAskForOneFrame) {
  Hosted h;
  h.t.show(h.pane, 300, 200);
  EXPECT_EQ(h.canvas_size(), std::make_pair(300.0, 200.0));
  EXPECT_TRUE(h.pending());
  EXPECT_EQ(h.t.ui.local_task_count(), 1u) << "width, height and the first request make one frame";
  EXPECT_TRUE(h.rendered());
  EXPECT_FALSE(h.rendered()) << "nothing changed";

  h.t.ui.windows()[0].width = 320;
  h.t.ui.layout();
  EXPECT_EQ(h.canvas_size(), std::make_pair(320.0, 200.0));
  EXPECT_TRUE(h.rendered());

  // Taken out of its window: one more frame.
  h.t.ui.detach(h.sub->host);
  EXPECT_TRUE(h.pending());
  EXPECT_EQ(h.t.ui.local_task_count(), 1u);
  EXPECT_TRUE(h.rendered());
}

TEST(SubScene, LivesWhileItsHostDoes) {
  std::weak_ptr<SubScene> weak;
  Laid t;
  NodeId host;
  {
    const std::shared_ptr<SubScene> sub = SubScene::create(t.ui, Scene3D{}, 0, 0);
    weak = sub;
    host = sub->host;
    t.ui.run_posted_tasks();
  }
  EXPECT_FALSE(weak.expired()) << "the host's handlers and data keep it";
  t.ui.destroy(host);
  t.ui.run_posted_tasks();
  EXPECT_TRUE(weak.expired());
}

TEST(SubScene, ItsStateIsTakenByOneAtATimeAndNeverWhileAFrameIsAskedFor) {
  Hosted h;
  const SubScene::Borrow state = h.sub->borrow();
  EXPECT_THROW(h.sub->borrow(), std::logic_error);
  EXPECT_THROW(SubScene::invalidate(h.sub, h.t.ui), std::logic_error);
  EXPECT_THROW(h.sub->render_now(h.t.ui), std::logic_error);
}

TEST(ViewerState, TheDragStateStartsAtTheAngle) {
  Laid t;
  std::shared_ptr<SubScene> sub = SubScene::create(t.ui, testing::cube_scene(), 0, 2);
  const SubScene* raw = sub.get();
  const ViewerState state = SubScene::set_camera(std::move(sub), 0, 1, 2, 7, 2.5);
  EXPECT_EQ(state.sub_scene.get(), raw);
  EXPECT_EQ(*state.yaw, 2.5);
  EXPECT_EQ(*state.last_x, 0.0);
  EXPECT_EQ(*state.zoom, 0.0);
  EXPECT_EQ(state.model_root, 0u);
  EXPECT_EQ(state.turntable, 1u);
  EXPECT_EQ(state.camera, 2u);
  EXPECT_EQ(state.turn, 7u);
  EXPECT_EQ(state.sub_scene->borrow()->scene.node(2).translate, (Vec3{0, 0, 0})) << "the camera is left as it is";
}

// Inside the event loop: invalidations wait for the next pulse. The gate is
// fresh and open.
struct InTheLoop : Hosted {
  InTheLoop() {
    render_gate::gate() = render_gate::Gate{};
    set_defer_to_pulse(true);
    t.ui.run_posted_tasks();  // the first frame, asked for before the switch
  }
  ~InTheLoop() {
    render_pending(t.ui);
    set_defer_to_pulse(false);
    render_gate::gate() = render_gate::Gate{};
  }
};

TEST(RenderPending, TenInvalidationsInOneCallbackMakeOneFrame) {
  InTheLoop h;
  h.t.show(h.pane, 16, 16);  // a host with a size to render
  render_pending(h.t.ui);
  for (int i = 0; i < 10; ++i) SubScene::invalidate(h.sub, h.t.ui);
  EXPECT_EQ(h.t.ui.local_task_count(), 0u) << "no task: the pulse renders it";
  EXPECT_EQ(render_pending(h.t.ui), 1u);
  EXPECT_FALSE(h.pending());
  EXPECT_EQ(render_pending(h.t.ui), 0u);

  const auto before = h.sub->borrow()->last_render_start;
  SubScene::invalidate(h.sub, h.t.ui);
  anim::pulse(h.t.ui, true);
  EXPECT_FALSE(h.pending()) << "rendered by the pulse";
  EXPECT_NE(h.sub->borrow()->last_render_start, before);
}

TEST(RenderPending, AHostResizedTo300By200GivesItsCanvasThatSizeAndOneFrame) {
  InTheLoop h;
  h.t.show(h.pane, 100, 100);
  render_pending(h.t.ui);
  h.t.ui.windows()[0].width = 300;
  h.t.ui.windows()[0].height = 200;
  h.t.ui.layout();
  EXPECT_EQ(h.canvas_size(), std::make_pair(300.0, 200.0));
  EXPECT_EQ(render_pending(h.t.ui), 1u);
}

TEST(RenderPending, FramesAskedForDuringAPassComeInTheNextUpToTheFourth) {
  InTheLoop h;
  render_pending(h.t.ui);
  struct Case {
    int asks;                        // passes that ask for the frame again
    std::size_t rendered_now;        // frames of this call
    std::size_t rendered_next_call;  // frames of the call after
  };
  for (const Case c : {Case{1, 2, 0}, Case{3, 4, 0}, Case{4, 4, 1}}) {
    SCOPED_TRACE(c.asks);
    int passes = 0;
    const Render again = [&](SubScene& sub, ui::Ui& u) {
      sub.render_now(u);
      if (++passes <= c.asks) SubScene::invalidate(h.sub, u);
    };
    SubScene::invalidate(h.sub, h.t.ui);
    EXPECT_EQ(render_pending_with(h.t.ui, again), c.rendered_now);
    EXPECT_EQ(h.pending(), c.rendered_next_call == 1);
    EXPECT_EQ(render_pending(h.t.ui), c.rendered_next_call);
  }
}

TEST(RenderPending, PropertyTargetsWriteTheNodeAndAskForAFrame) {
  InTheLoop h;
  const auto lift = std::make_shared<double>(0.0);
  const anim::Target translate = translate_y_target(h.sub, 1, lift);
  (*translate.set)(h.t.ui, -4.5);
  EXPECT_EQ(*lift, -4.5);
  EXPECT_EQ((*translate.get)(h.t.ui), -4.5);
  EXPECT_EQ(h.sub->borrow()->scene.node(1).translate, (Vec3{0, -4.5, 0}));
  EXPECT_EQ(render_pending(h.t.ui), 1u);

  const auto scale = std::make_shared<Vec3>(Vec3{1, 1, 1});
  const anim::Target stretch = scale_axis_target(h.sub, 1, scale, 2);
  (*stretch.set)(h.t.ui, 3);
  EXPECT_EQ(*scale, (Vec3{1, 1, 3}));
  EXPECT_EQ(h.sub->borrow()->scene.node(1).scale, (Vec3{1, 1, 3}));
  EXPECT_EQ((*stretch.get)(h.t.ui), 3);
  EXPECT_EQ(render_pending(h.t.ui), 1u);
}

// A paced viewer on a 100 x 100 region of a shown page, counting its frames.
struct Paced : InTheLoop {
  dori::testsupport::FakeClock clock;
  NodeId viewer = t.fixed(100, 100);
  std::vector<std::uint64_t> times;

  Paced() {
    t.ui.insert_child(pane, ui::Ui::kEnd, viewer);
    t.show(pane, 400, 300);
  }
  std::size_t pace() {
    return while_shown_paced(t.ui, viewer, nullptr, [this](ui::Ui&, std::uint64_t ns) { times.push_back(ns); });
  }
  // Whether the pulse asks the loop for more.
  bool pulse() {
    const bool running = anim::pulse(t.ui, true);
    clock.advance(std::chrono::milliseconds(16));
    return running;
  }
};

TEST(PacedLoop, CallsGetTheNanosecondsSinceTheFirstPulse) {
  Paced p;
  const std::size_t slot = p.pace();
  EXPECT_TRUE(p.t.ui.frame_timers()[slot].active) << "in a window already";
  EXPECT_EQ(p.t.ui.frame_timers()[slot].slot, anim::kTimerGated);
  for (int i = 0; i < 3; ++i) p.pulse();
  EXPECT_EQ(p.times, (std::vector<std::uint64_t>{0, 16'000'000, 32'000'000}));
}

TEST(PacedLoop, FollowsItsNodesWindowAndSkipsFramesOffScreen) {
  Paced p;
  const std::size_t slot = p.pace();
  p.t.ui.detach(p.viewer);
  p.pulse();
  EXPECT_FALSE(p.t.ui.frame_timers()[slot].active) << "stopped by the pulse after";
  EXPECT_EQ(p.t.ui.frame_timers()[slot].slot, anim::kTimerGated);
  p.t.ui.insert_child(p.pane, ui::Ui::kEnd, p.viewer);
  EXPECT_TRUE(p.t.ui.frame_timers()[slot].active);
  p.t.ui.node(p.viewer)->visible = false;
  p.pulse();
  EXPECT_TRUE(p.times.empty()) << "out of its window, then hidden";
  p.t.ui.node(p.viewer)->visible = true;
  p.pulse();
  EXPECT_EQ(p.times.size(), 1u);
}

// Destroyed in its window, or after leaving it (its timer stopped, no pulse
// runs it again): the slot is free at once and serves the next viewer,
// whose own slot a stale free leaves alone.
TEST(PacedLoop, ADestroyedViewerFreesItsSlotForTheNextViewer) {
  for (const bool left_first : {false, true}) {
    SCOPED_TRACE(left_first ? "left its window first" : "in its window");
    Paced p;
    const std::size_t slot = p.pace();
    const std::size_t second = while_shown_paced(p.t.ui, p.viewer, nullptr, [](ui::Ui&, std::uint64_t) {});
    const auto pace = std::make_shared<double>(40.0);
    if (left_first) {
      p.t.ui.detach(p.viewer);
      p.pulse();
      ASSERT_FALSE(p.t.ui.frame_timers()[slot].active);
    }
    const std::size_t frames = p.times.size();
    p.t.ui.destroy(p.viewer);
    EXPECT_EQ(p.t.ui.frame_timers()[slot].slot, anim::kTimerFree);
    EXPECT_EQ(p.t.ui.frame_timers()[second].slot, anim::kTimerFree) << "both loops of the node";
    p.pulse();
    EXPECT_EQ(p.times.size(), frames);
    p.viewer = p.t.fixed(50, 50);
    p.t.ui.insert_child(p.pane, ui::Ui::kEnd, p.viewer);
    EXPECT_EQ(while_shown_paced(p.t.ui, p.viewer, pace, [](ui::Ui&, std::uint64_t) {}), slot);
    EXPECT_EQ(p.t.ui.frame_timers()[slot].pace, pace);
    p.t.ui.free_frame_timer(slot);  // given back early; a third viewer takes it
    const NodeId third = p.t.fixed(10, 10);
    EXPECT_EQ(while_shown_paced(p.t.ui, third, nullptr, [](ui::Ui&, std::uint64_t) {}), slot);
    p.t.ui.destroy(p.viewer);
    EXPECT_NE(p.t.ui.frame_timers()[slot].slot, anim::kTimerFree) << "the third viewer's";
  }
}

TEST(PacedLoop, OnlyAViewerOnScreenBehindAnOpenGateKeepsPulsesComing) {
  Paced p;
  p.pace();
  struct Case {
    const char* what;
    bool gate_open;
    bool visible;
    bool wakes;
  };
  for (const Case& c : {Case{"on screen", true, true, true}, Case{"hidden", true, false, false},
                        Case{"gate closed", false, true, false}, Case{"seen again", true, true, true}}) {
    render_gate::gate().effective = c.gate_open;
    p.t.ui.node(p.viewer)->visible = c.visible;
    EXPECT_EQ(p.pulse(), c.wakes) << c.what;
    EXPECT_EQ(anim::pulse_wait_ms(p.t.ui), c.wakes ? std::optional<double>(16.0) : std::nullopt) << c.what;
  }
  EXPECT_EQ(p.times.size(), 2u);
}

TEST(CanvasImage, OnlyALiveCanvasTakesThePicture) {
  Laid t;
  const auto picture = [] { return image::Image::from_argb(2, 1, std::vector<std::uint32_t>{0xFF0000FF, 0xFF00FF00}); };
  const NodeId canvas = t.ui.canvas(2, 1).node;
  const NodeId region = t.ui.region();
  const NodeId stale = t.ui.canvas(2, 1).node;
  t.ui.destroy(stale);
  t.ui.set_canvas_image(canvas, picture());
  t.ui.set_canvas_image(region, picture());
  t.ui.set_canvas_image(stale, picture());
  const auto* data = t.ui.node(canvas)->kind.get<node::CanvasData>();
  ASSERT_TRUE(data->image);
  EXPECT_EQ(data->image->width(), 2);
  t.ui.set_canvas_image(canvas, std::nullopt);
  EXPECT_FALSE(data->image) << "replaced by no picture";
  EXPECT_EQ(t.ui.node(region)->kind.get<node::CanvasData>(), nullptr);
}

}  // namespace
}  // namespace dori_ui::scene3d::view
