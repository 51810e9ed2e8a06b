#include "dori/ui/scene3d/view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/picture_shift.hpp"
#include "dori/ui/scene3d/properties.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/damage.hpp"
#include "layout/layout_fixture.hpp"
#include "paint/paint_fixture.hpp"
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

  // Taken out of its window: asked for, but nobody would see it; back in
  // it, the picture it kept is still right.
  h.t.ui.detach(h.sub->host);
  EXPECT_TRUE(h.pending());
  EXPECT_EQ(h.t.ui.local_task_count(), 1u);
  EXPECT_FALSE(h.rendered());
  h.t.ui.insert_child(h.pane, ui::Ui::kEnd, h.sub->host);
  h.t.ui.layout();
  EXPECT_FALSE(h.rendered()) << "nothing moved";
  // The camera moved while it was away: drawn once it is back.
  h.t.ui.detach(h.sub->host);
  h.sub->borrow()->scene.node(2).translate[0] += 0.01;
  SubScene::invalidate(h.sub, h.t.ui);
  EXPECT_FALSE(h.rendered());
  h.t.ui.insert_child(h.pane, ui::Ui::kEnd, h.sub->host);
  h.t.ui.layout();
  EXPECT_TRUE(h.rendered()) << "back in its window";
}

// A frame asked for that would come out as the last one did is not drawn;
// any change to what it shows is.
TEST(SubScene, AFrameIsDrawnOnlyWhenWhatItShowsChanged) {
  struct Case {
    const char* what;
    std::function<void(SubSceneState&)> change;
    bool drawn;
  };
  const Case cases[] = {
      {"nothing", [](SubSceneState&) {}, false},
      {"the cube turned", [](SubSceneState& s) { s.scene.node(1).rotate = 10; }, true},
      {"the camera moved", [](SubSceneState& s) { s.scene.node(2).translate[0] += 0.5; }, true},
      {"its material's colour", [](SubSceneState& s) { s.scene.material_mut(0).diffuse.red = 0.5; }, true},
      {"its material taken for change, left alike", [](SubSceneState& s) { s.scene.material_mut(0); }, false},
      {"its mesh changed in place", [](SubSceneState& s) { s.scene.mesh_mut(0).points[0] += 0.25f; }, true},
      {"the cube hidden", [](SubSceneState& s) { s.scene.node(1).visible = false; }, true},
      {"the background", [](SubSceneState& s) { s.fill = {1, 0, 0, 1}; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hosted h;
    h.t.show(h.pane, 64, 48);
    ASSERT_TRUE(h.rendered());
    const std::uint64_t frames = h.sub->borrow()->frames;
    c.change(*h.sub->borrow());
    SubScene::invalidate(h.sub, h.t.ui);
    EXPECT_EQ(h.rendered(), c.drawn);
    EXPECT_EQ(h.sub->borrow()->frames, frames + (c.drawn ? 1 : 0));
  }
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
  h.sub->borrow()->scene.node(2).translate[0] += 0.01;  // the camera moved
  SubScene::invalidate(h.sub, h.t.ui);
  anim::pulse(h.t.ui, true);
  EXPECT_FALSE(h.pending()) << "rendered by the pulse";
  EXPECT_NE(h.sub->borrow()->last_render_start, before);
}

// Moved while it does not show (hidden, out of the window, under an opaque
// box drawn after it), the viewer draws nothing; once it shows again it
// draws the one frame it missed.
TEST(RenderPending, AViewerThatDoesNotShowDrawsNothingUntilItShows) {
  struct Case {
    const char* what;
    std::function<void(ui::Ui&, NodeId pane, NodeId cover, bool)> hide;
  };
  const Case cases[] = {
      {"hidden", [](ui::Ui& u, NodeId pane, NodeId, bool on) { u.node(pane)->visible = !on; }},
      {"out of the window", [](ui::Ui& u, NodeId pane, NodeId, bool on) { u.relocate(pane, on ? 300 : 0, 0); }},
      {"covered", [](ui::Ui& u, NodeId, NodeId cover, bool on) { u.node(cover)->visible = on; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTheLoop h;
    h.t.ui.set_pref_size(h.pane, 64, 48);
    const NodeId cover = h.t.fixed(100, 100);
    h.t.ui.set_style(cover, "-fx-background-color: #102030;");
    h.t.ui.node(cover)->visible = false;
    h.t.show(h.t.ui.create({}, "Pane", {}, {h.pane, cover}), 200, 100);
    render_pending(h.t.ui);
    const std::uint64_t frames = h.sub->borrow()->frames;
    ASSERT_GT(frames, 0u);
    c.hide(h.t.ui, h.pane, cover, true);
    h.t.ui.layout();
    h.sub->borrow()->scene.node(2).translate[0] += 0.5;
    SubScene::invalidate(h.sub, h.t.ui);
    render_pending(h.t.ui);
    EXPECT_EQ(h.sub->borrow()->frames, frames) << "nobody sees it";
    render_pending(h.t.ui);
    EXPECT_EQ(h.sub->borrow()->frames, frames);
    c.hide(h.t.ui, h.pane, cover, false);
    h.t.ui.layout();
    render_pending(h.t.ui);
    EXPECT_EQ(h.sub->borrow()->frames, frames + 1) << "shown again";
    render_pending(h.t.ui);
    EXPECT_EQ(h.sub->borrow()->frames, frames + 1);
  }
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
  // Whether the pulse asks the loop for more; the wait it planned is kept.
  bool pulse() {
    const bool running = anim::pulse(t.ui, true);
    wait = anim::pulse_wait_ms(t.ui);
    clock.advance(std::chrono::milliseconds(16));
    return running;
  }
  std::optional<double> wait;
};

TEST(PacedLoop, CallsGetTheNanosecondsSinceTheFirstPulse) {
  Paced p;
  const std::size_t slot = p.pace();
  EXPECT_TRUE(p.t.ui.frame_timers()[slot].active) << "in a window already";
  EXPECT_EQ(p.t.ui.frame_timers()[slot].slot, anim::kTimerGated);
  for (int i = 0; i < 3; ++i) p.pulse();
  EXPECT_EQ(p.times, (std::vector<std::uint64_t>{0, 16'000'000, 32'000'000}));
}

// Pulses every 4 ms (a worker's pictures, input) pass a viewer's 16 ms loop
// by: it keeps to its 16 ms grid, a pulse up to 4 ms early running it, and
// each pulse plans the wait to the grid's next instant. A loop on another
// node runs at every pulse.
TEST(PacedLoop, PulsesSoonerThanAViewersPacePassItsLoopBy) {
  Paced p;
  std::vector<std::uint64_t> plain;
  while_shown_paced(p.t.ui, p.sub->host, nullptr, [&](ui::Ui&, std::uint64_t ns) { p.times.push_back(ns); });
  while_shown_paced(p.t.ui, p.viewer, nullptr, [&](ui::Ui&, std::uint64_t ns) { plain.push_back(ns); });
  std::vector<double> waits;
  for (int i = 0; i <= 17; ++i) {
    anim::pulse(p.t.ui, true);
    waits.push_back(anim::pulse_wait_ms(p.t.ui).value_or(-1));
    p.clock.advance(std::chrono::milliseconds(4));
  }
  EXPECT_EQ(p.times, (std::vector<std::uint64_t>{0, 12'000'000, 28'000'000, 44'000'000, 60'000'000}));
  EXPECT_EQ(plain.size(), 18u);
  // The plain loop plans 16 ms at every pulse; the viewer's loop less.
  EXPECT_EQ(waits[1], 12) << "4 ms after the viewer's first frame";
  EXPECT_EQ(waits[5], 12) << "at 20 ms: run at 12 for the instant at 16, the next one is at 32";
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
    EXPECT_EQ(p.wait, c.wakes ? std::optional<double>(16.0) : std::nullopt) << c.what;
  }
  EXPECT_EQ(p.times.size(), 2u);
}

// A lit cube 10 units before the camera on a 64 x 48 view, stepped to the
// right by a paced loop on the viewer's pace, 33 ms a pulse (the fake clock).
struct Stepped : InTheLoop {
  dori::testsupport::FakeClock clock;
  double step = 0;  // units a frame

  explicit Stepped(double pace) {
    {
      const SubScene::Borrow state = sub->borrow();
      state->scene.node(1).translate = {0, 0, 10};
      state->scene.attach(0, state->scene.add_node(AmbientLight{1, 1, 1}));
      *state->interval = pace;
    }
    t.show(pane, 64, 48);
    render_pending(t.ui);
    while_shown_paced(t.ui, sub->host, nullptr, [this](ui::Ui& u, std::uint64_t) {
      sub->borrow()->scene.node(1).translate[0] += step;
      SubScene::invalidate(sub, u);
    });
  }
  std::uint64_t frames() { return sub->borrow()->frames; }
  // How far the picture shown lies from the cube's place now.
  double lag() {
    const SubScene::Borrow state = sub->borrow();
    ViewParams view;
    view.width = 64;
    view.height = 48;
    view.scale = 1;
    view.camera = state->camera;
    view.antialias = true;
    return picture_shift(*state->last_source, mesh::take_frame_source(state->scene, state->root, view, false)).value();
  }
  void pulse() {
    clock.advance(std::chrono::milliseconds(33));
    anim::pulse(t.ui, true);
  }
};

// An idle animation on the processor (30 steps a second) draws a step only
// once the picture would move half a device pixel from the one shown,
// however long a slow drift takes to go that far; the picture never lags
// the pose by that much. At the display's pace (a drag, an emote) and for a
// frame asked for directly (input, a change of the scene), every step moved
// is drawn.
TEST(IdleSteps, AStepTooSmallToSeeWaitsForTheNext) {
  struct Case {
    const char* what;
    double pace;           // ms
    double step;           // units a step; 0.0106 is about 0.1 device pixel
    std::uint64_t most;    // frames drawn in 30 steps, at most
    std::uint64_t least;   // and at least
  };
  const Case cases[] = {
      {"idle, a tenth of a pixel a step", kProcessorIdleInterval, 0.0106, 7, 5},
      {"idle, a pixel a step", kProcessorIdleInterval, 0.106, 30, 30},
      {"idle, a hundredth of a pixel a step: a second held, nothing drawn", kProcessorIdleInterval, 0.00106, 0, 0},
      {"the display's pace, a tenth of a pixel a step", 16, 0.0106, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stepped s(c.pace);
    s.step = c.step;
    const std::uint64_t start = s.frames();
    double worst = 0;
    for (int i = 0; i < 30; ++i) {
      s.pulse();
      worst = std::max(worst, s.lag());
    }
    EXPECT_LE(s.frames() - start, c.most);
    EXPECT_GE(s.frames() - start, c.least);
    EXPECT_LT(worst, 0.5) << "the picture shown is never half a pixel off";
  }
  // Asked for directly, a move of a tenth of a pixel is drawn at once.
  Stepped s(kProcessorIdleInterval);
  const std::uint64_t start = s.frames();
  s.sub->borrow()->scene.node(1).translate[0] += 0.0106;
  SubScene::invalidate(s.sub, s.t.ui);
  render_pending(s.t.ui);
  EXPECT_EQ(s.frames(), start + 1);
  EXPECT_EQ(s.lag(), 0.0);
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

// A lit cube that moves a little between two frames of a 300 x 200 viewer:
// the second frame repaints only where either frame drew (the rest of both
// pictures is the same clear fill), and the window then shows what a whole
// paint shows. A new background, or a picture put in the canvas by anyone
// else meanwhile, repaints all of the viewer.
TEST(CanvasImage, ANewFrameRepaintsOnlyWhereEitherFrameDrew) {
  struct Case {
    const char* what;
    std::function<void(Hosted&)> also;
    bool whole;
  };
  const Case cases[] = {
      {"the cube moved", [](Hosted&) {}, false},
      {"and the background", [](Hosted& h) { h.sub->borrow()->fill = {0, 0, 1, 1}; }, true},
      {"and another picture shown meanwhile",
       [](Hosted& h) {
         const auto* shown = h.t.ui.node(h.sub->canvas)->kind.get<node::CanvasData>();
         const auto w = static_cast<std::uint32_t>(shown->image->width());
         const auto high = static_cast<std::uint32_t>(shown->image->height());
         h.t.ui.set_canvas_image(h.sub->canvas,
                                 image::Image::from_argb(w, high, std::vector<std::uint32_t>(w * high, 0xFF00FF00)));
       },
       true},
  };
  for (const double scale : {1.0, 2.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", scale " + std::to_string(scale));
      Hosted h;
      h.sub = SubScene::create(h.t.ui, testing::cube_scene(4, true), 0, 3);
      h.t.ui.replace_children(h.pane, {h.sub->host});
      h.t.show(h.pane, 300, 200, scale);
      ASSERT_TRUE(h.rendered());
      const auto surface = testing::paint_surface(h.t.ui, 0);
      ASSERT_EQ(h.t.ui.changed_area(0), std::nullopt);
      const PixelBox first = h.sub->borrow()->shown->drawn;
      h.sub->borrow()->scene.node(1).translate[0] += 0.1;
      c.also(h);
      h.t.ui.repaint_window(0, surface->canvas());
      SubScene::invalidate(h.sub, h.t.ui);
      ASSERT_TRUE(h.rendered());
      const std::optional<dori_canvas::gfx::Rect> area = h.t.ui.changed_area(0);
      ASSERT_TRUE(area);
      if (c.whole) {
        EXPECT_LE(area->left, 0);
        EXPECT_LE(area->top, 0);
        EXPECT_GE(area->right, 300);
        EXPECT_GE(area->bottom, 200);
      } else {
        const PixelBox both = unite(first, h.sub->borrow()->shown->drawn);
        ASSERT_FALSE(both.empty());
        EXPECT_LT(both.right - both.left, static_cast<std::uint64_t>(150 * scale)) << "the cube is small";
        // In window units, at most a few pixels around both boxes.
        const auto units = [scale](std::uint64_t pixels) { return static_cast<double>(pixels) / scale; };
        EXPECT_LE(area->left, units(both.left));
        EXPECT_LE(area->top, units(both.top));
        EXPECT_GE(area->right, units(both.right));
        EXPECT_GE(area->bottom, units(both.bottom));
        EXPECT_GE(area->left, units(both.left) - 4);
        EXPECT_GE(area->top, units(both.top) - 4);
        EXPECT_LE(area->right, units(both.right) + 4);
        EXPECT_LE(area->bottom, units(both.bottom) + 4);
      }
      h.t.ui.repaint_window(0, surface->canvas());
      EXPECT_TRUE(testing::same_pixels(surface->snapshot(), testing::paint_surface(h.t.ui, 0)->snapshot()));
    }
  }
}

// Two cubes far apart on a diagonal, each moved a little: the new frame
// repaints band by band where either frame drew, not the box around both
// (whose two empty corners are most of it), and the window then shows what
// a whole paint shows.
TEST(CanvasImage, ANewFrameRepaintsBandByBandWhereEitherFrameDrew) {
  const auto units = [](const PixelBox& b, double scale) {
    return dori_canvas::gfx::Rect{static_cast<double>(b.left) / scale, static_cast<double>(b.top) / scale,
                                  static_cast<double>(b.right) / scale, static_cast<double>(b.bottom) / scale};
  };
  for (const double scale : {1.0, 1.25, 2.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    Hosted h;
    Scene3D scene = testing::cube_scene(5, true);
    scene.node(1).translate = {-1.0, -0.6, 5};
    const SceneNodeId other = scene.add_node(MeshView{0, scene.add_mesh(box_mesh(1, 1, 1)), scene.add_material({})});
    scene.node(other).translate = {1.0, 0.6, 5};
    scene.attach(0, other);
    h.sub = SubScene::create(h.t.ui, std::move(scene), 0, 3);
    h.t.ui.replace_children(h.pane, {h.sub->host});
    h.t.show(h.pane, 300, 200, scale);
    ASSERT_TRUE(h.rendered());
    const auto surface = testing::paint_surface(h.t.ui, 0);
    ASSERT_EQ(h.t.ui.changed_area(0), std::nullopt);
    const SubSceneState::Shown first = *h.sub->borrow()->shown;
    for (const SceneNodeId cube : {SceneNodeId{1}, other}) h.sub->borrow()->scene.node(cube).translate[0] += 0.05;
    SubScene::invalidate(h.sub, h.t.ui);
    ASSERT_TRUE(h.rendered());
    const SubSceneState::Shown second = *h.sub->borrow()->shown;
    ASSERT_EQ(second.bands.size(), (static_cast<std::uint64_t>(second.height) + kDrawnBandRows - 1) / kDrawnBandRows);
    ASSERT_EQ(first.bands.size(), second.bands.size());
    const PixelBox both = unite(first.drawn, second.drawn);
    ASSERT_GT(both.right - both.left, static_cast<std::uint64_t>(second.width / 2)) << "the cubes lie far apart";
    ASSERT_GT(both.bottom - both.top, static_cast<std::uint64_t>(second.height / 2));
    const std::span<const dori_canvas::gfx::Rect> boxes = h.t.ui.windows()[0].dirty.boxes();
    double repainted = 0;
    for (const dori_canvas::gfx::Rect& box : boxes) repainted += ui::area(box);
    EXPECT_LT(repainted, 0.7 * ui::area(units(both, scale))) << "not the box around both cubes";
    for (std::size_t i = 0; i < second.bands.size(); ++i) {
      const PixelBox band = unite(first.bands[i], second.bands[i]);
      if (band.empty()) continue;
      const dori_canvas::gfx::Rect need = units(band, scale);
      EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const dori_canvas::gfx::Rect& box) {
        return box.left <= need.left && box.top <= need.top && box.right >= need.right && box.bottom >= need.bottom;
      })) << "band " << i << " is repainted";
    }
    h.t.ui.repaint_window(0, surface->canvas());
    EXPECT_TRUE(testing::same_pixels(surface->snapshot(), testing::paint_surface(h.t.ui, 0)->snapshot()));
  }
}

// Where a picture differs from its fill: the least box of the other pixels,
// none for a picture all of the fill.
TEST(CanvasImage, TheDrawnBoxHoldsEveryPixelThatIsNotTheFill) {
  constexpr std::uint32_t kFill = 0x11223344;
  std::vector<std::uint32_t> pixels(6 * 4, kFill);
  EXPECT_TRUE(drawn_box(pixels, 6, kFill).empty());
  pixels[1 * 6 + 4] = 0;
  const PixelBox one = drawn_box(pixels, 6, kFill);
  EXPECT_EQ((std::array{one.left, one.top, one.right, one.bottom}), (std::array<std::uint64_t, 4>{4, 1, 5, 2}));
  pixels[3 * 6 + 1] = 0xFF000000;
  const PixelBox two = drawn_box(pixels, 6, kFill);
  EXPECT_EQ((std::array{two.left, two.top, two.right, two.bottom}), (std::array<std::uint64_t, 4>{1, 1, 5, 4}));
  const PixelBox united = unite(PixelBox{}, one);
  EXPECT_EQ(united.right, one.right);
}

// The box of the pixels inside `within` that are not the fill, looked at
// one by one.
PixelBox drawn_box_of_each(const std::vector<std::uint32_t>& pixels, std::uint64_t width, std::uint32_t fill,
                           const PixelBox& within) {
  PixelBox box;
  const std::uint64_t rows = pixels.size() / width;
  for (std::uint64_t y = within.top; y < std::min(rows, within.bottom); ++y) {
    for (std::uint64_t x = within.left; x < std::min(width, within.right); ++x) {
      if (pixels[y * width + x] != fill) box = unite(box, PixelBox{x, y, x + 1, y + 1});
    }
  }
  return box;
}

// The small pictures of the drawn-box tables: of this fill, with pixels
// drawn at a few places (x, y).
constexpr std::uint32_t kFill = 0xFF102030;
constexpr std::uint64_t kWidth = 9, kRows = 7;
using Dots = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

std::vector<std::uint32_t> picture_with(const Dots& dots) {
  std::vector<std::uint32_t> pixels(kWidth * kRows, kFill);
  for (const auto& [x, y] : dots) pixels[y * kWidth + x] = 0;
  return pixels;
}

// Up to `most` places anywhere in the picture.
Dots random_dots(std::mt19937& random, int most) {
  Dots dots;
  const int count = std::uniform_int_distribution<int>(0, most)(random);
  for (int k = 0; k < count; ++k) {
    dots.emplace_back(std::uniform_int_distribution<std::uint64_t>(0, kWidth - 1)(random),
                      std::uniform_int_distribution<std::uint64_t>(0, kRows - 1)(random));
  }
  return dots;
}

void expect_same_box(const PixelBox& got, const PixelBox& want) {
  EXPECT_EQ((std::array{got.left, got.top, got.right, got.bottom}),
            (std::array{want.left, want.top, want.right, want.bottom}));
}

// Within a box, the pixels outside it left out: the outline's farthest
// columns in rows in between, rows of the fill between drawn ones, a box
// reaching past the picture, and random pictures.
TEST(CanvasImage, TheDrawnBoxWithinABoxHoldsEveryPixelThereThatIsNotTheFill) {
  struct Case {
    const char* what;
    Dots drawn;
    PixelBox within;
  };
  const PixelBox whole{0, 0, kWidth, kRows};
  std::vector<Case> cases = {
      {"all of the fill", {}, whole},
      {"one pixel", {{4, 3}}, whole},
      {"a diamond: its left and right in the middle row", {{4, 1}, {2, 3}, {6, 3}, {4, 5}}, whole},
      {"widest at the bottom", {{4, 1}, {3, 2}, {5, 2}, {0, 6}, {8, 6}}, whole},
      {"rows of the fill between", {{1, 0}, {7, 6}}, whole},
      {"the top and bottom rows only", {{8, 0}, {0, 6}}, whole},
      {"outside the box left out", {{0, 0}, {8, 6}, {3, 3}, {5, 4}}, {1, 1, 8, 6}},
      {"only outside the box", {{0, 0}, {8, 6}}, {1, 1, 8, 6}},
      {"a box past the picture", {{8, 6}, {2, 5}}, {1, 2, 40, 30}},
      {"a box below the picture", {{8, 6}}, {0, 7, 9, 9}},
      {"an empty box", {{4, 3}}, {4, 3, 4, 5}},
  };
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    Case c{"random", random_dots(random, 6), {}};
    const auto left = std::uniform_int_distribution<std::uint64_t>(0, kWidth)(random);
    const auto top = std::uniform_int_distribution<std::uint64_t>(0, kRows)(random);
    c.within = {left, top, std::uniform_int_distribution<std::uint64_t>(left, kWidth + 2)(random),
                std::uniform_int_distribution<std::uint64_t>(top, kRows + 2)(random)};
    cases.push_back(std::move(c));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint32_t> pixels = picture_with(c.drawn);
    expect_same_box(drawn_box(pixels, kWidth, kFill, c.within), drawn_box_of_each(pixels, kWidth, kFill, c.within));
  }
}

// Band by band (bands of a few rows from the picture's top, the last one
// shorter), each band's box against a scan of its every pixel: a band of
// the fill alone is empty, and so is every band of a picture all fill.
TEST(CanvasImage, EachDrawnBandHoldsEveryPixelOfItsRowsThatIsNotTheFill) {
  struct Case {
    const char* what;
    Dots drawn;
    std::uint64_t rows;
  };
  std::vector<Case> cases = {
      {"all of the fill", {}, 3},
      {"one pixel in the last, short band", {{4, 6}}, 3},
      {"a band of the fill between two drawn", {{1, 0}, {7, 6}}, 3},
      {"the first and last rows of a band", {{8, 3}, {0, 5}}, 3},
      {"bands of one row", {{4, 1}, {2, 3}, {6, 3}, {4, 5}}, 1},
      {"one band over all the rows", {{4, 1}, {0, 6}}, 32},
  };
  std::mt19937 random(11);
  for (int i = 0; i < 200; ++i) {
    const auto rows = std::uniform_int_distribution<std::uint64_t>(1, kRows + 1)(random);
    cases.push_back({"random", random_dots(random, 8), rows});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", bands of " + std::to_string(c.rows));
    const std::vector<std::uint32_t> pixels = picture_with(c.drawn);
    const PixelBox drawn = drawn_box(pixels, kWidth, kFill);
    const std::vector<PixelBox> bands = drawn_bands(pixels, kWidth, kFill, drawn, c.rows);
    ASSERT_EQ(bands.size(), (kRows + c.rows - 1) / c.rows);
    for (std::uint64_t b = 0; b < bands.size(); ++b) {
      SCOPED_TRACE("band " + std::to_string(b));
      expect_same_box(bands[b], drawn_box_of_each(pixels, kWidth, kFill, {0, b * c.rows, kWidth, (b + 1) * c.rows}));
    }
  }
}

}  // namespace
}  // namespace dori_ui::scene3d::view
