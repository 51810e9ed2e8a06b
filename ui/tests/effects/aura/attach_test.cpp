// The aura around a player viewer: its canvases, pacing, camera and loop.

#include "dori/ui/aura_fx/attach.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/effects/aura/aura.hpp"
#include "layout/layout_fixture.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "paint/paint_fixture.hpp"
#include "skin3d/viewer_fixture.hpp"
#include "scene3d/scene_fixture.hpp"

namespace dori_ui::aura_fx {
namespace {

using node::NodeId;
using scene3d::view::SubScene;
using scene3d::view::ViewerState;

// Frame times are in nanoseconds, so tests write milliseconds times this: 1025 * kAttachMs after
// 1000 * kAttachMs is a step of 25 ms, or 0.025 in the aura's time.
constexpr std::uint64_t kAttachMs = 1000000;

// A 300 x 400 player viewer alone in a window: its camera (index 2) has a
// 40 degree view, 93 back and 20 up (scene y grows downwards); the figure turned by 18 degrees.
struct AuraViewer {
  // Must stay ahead of switches, whose initialiser reads it: members are built in the order they
  // are declared. The same holds for t, sub, handle and viewer, each of which uses one above it.
  const bool away;  // the frames drawn by the render worker, as in the window's loop
  testing::RenderSwitches switches{away};
  testing::Laid t;
  std::shared_ptr<SubScene> sub = SubScene::create(t.ui, testing::cube_scene(), 0, 2);
  std::shared_ptr<ViewerState> handle = std::make_shared<ViewerState>(SubScene::set_camera(sub, 0, 0, 2, 0, 18.0));
  NodeId pane = t.fixed(300, 400);
  NodeId viewer = sub->host;

  // The render gate and the defer flag live outside the fixture, so both are set here before the
  // viewer is first shown, and the destructor puts them back.
  explicit AuraViewer(double scale = 1.0, bool drawn_away = false) : away(drawn_away) {
    render_gate::gate() = render_gate::Gate{};
    scene3d::view::set_defer_to_pulse(away);
    {
      // The inner block ends the borrow before the viewer is sized and shown below.
      const SubScene::Borrow state = sub->borrow();
      // Half of this angle gives the focal length TheCameraFollowsTheViewers expects: 200 / tan 20
      // degrees, about 549.5, for a viewer 400 high.
      state->scene.node(2).kind = scene3d::Camera{40};
      state->scene.node(2).translate = {0, -20, -93};
    }
    t.ui.set_data(viewer, handle);
    t.ui.set_pref_size(viewer, 300, 400);
    const NodeId box = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {viewer});
    t.show(box, 300, 400, scale);
  }
  // Leaves a fresh gate and undeferred drawing to the next test in the process, also after a test
  // with drawn_away set.
  ~AuraViewer() {
    scene3d::view::set_defer_to_pulse(false);
    render_gate::gate() = render_gate::Gate{};
  }

  // Gives back an empty pointer where no aura is attached, so a test checks the result before it
  // reads the state.
  std::shared_ptr<AttachState> attach(std::optional<std::string> name = "orbit", bool performance = false) {
    return aura_fx::attach(t.ui, viewer, {std::move(name), [] { return Settings{}; }, std::nullopt, performance});
  }
  std::size_t children() const { return t.ui.node(viewer)->children.size(); }
};

// A canvas without data or without a picture gives an empty vector. Two such canvases compare
// equal, so a caller comparing pictures must also check that one is not empty.
std::vector<std::uint32_t> pixels_of(const ui::Ui& ui, NodeId canvas) {
  const auto* c = ui.node(canvas)->kind.get<node::CanvasData>();
  return c && c->image ? c->image->to_argb() : std::vector<std::uint32_t>{};
}

// A canvas that holds no picture yet counts as clear. Otherwise the alpha byte alone decides:
// 0x00F8F8F8 is clear although its colour bits are set.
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
  // The order of the children is the stacking order: lower canvas, figure, upper canvas.
  EXPECT_EQ(kids.front(), state->lower_canvas.node);
  EXPECT_EQ(kids[1], v.sub->canvas);
  EXPECT_EQ(kids.back(), state->upper_canvas.node);
  for (const NodeId c : {state->lower_canvas.node, state->upper_canvas.node}) {
    // The upper canvas lies over the figure and would otherwise stand between it and the mouse.
    EXPECT_TRUE(v.t.ui.node(c)->mouse_transparent);
    EXPECT_FALSE(v.t.ui.node(c)->managed);
    EXPECT_EQ(scene3d::view::host_size(v.t.ui, c), std::make_pair(300.0, 400.0));
  }
  // A larger window: both canvases follow in the same layout pass.
  v.t.ui.windows()[0].width = 350;
  v.t.ui.windows()[0].height = 450;
  v.t.ui.set_pref_size(v.viewer, 350, 450);
  v.t.ui.layout();
  // Shows that the viewer itself has grown; if it had not, the two checks below would fail without
  // saying anything about the canvases.
  ASSERT_EQ(scene3d::view::host_size(v.t.ui, v.viewer), std::make_pair(350.0, 450.0));
  EXPECT_EQ(scene3d::view::host_size(v.t.ui, state->lower_canvas.node), std::make_pair(350.0, 450.0));
  EXPECT_EQ(scene3d::view::host_size(v.t.ui, state->upper_canvas.node), std::make_pair(350.0, 450.0));
}

TEST(AuraAttach, NothingWithoutANameAViewerOrInPerformanceMode) {
  AuraViewer v;
  EXPECT_FALSE(v.attach(std::nullopt));
  EXPECT_FALSE(v.attach("orbit", true));
  EXPECT_EQ(v.children(), 1u) << "the figure alone";
  // Counted just before the attach on the pane, which is a plain node without a ViewerState, so an
  // equal count afterwards shows that this call registered no timer.
  const std::size_t timers = v.t.ui.frame_timers().size();
  EXPECT_FALSE(aura_fx::attach(v.t.ui, v.pane, {"orbit", {}, std::nullopt, false})) << "no player viewer";
  EXPECT_EQ(v.t.ui.frame_timers().size(), timers) << "and no loop";
}

TEST(AuraAttach, PacingAndSteps) {
  AuraViewer v;
  const auto state = v.attach();
  // With no earlier frame to measure from, the first one makes the aura and steps it by nothing,
  // whatever the clock reads.
  attach_frame(v.t.ui, *state, 1000 * kAttachMs);
  ASSERT_TRUE(state->aura) << "made on the first drawn frame";
  EXPECT_EQ(state->aura->time, 0.0f) << "which ticks 0";
  // A pulse that comes too early also leaves last_frame alone, so the time is not lost: the next
  // step counts 1025 - 1000 = 25 ms, not 15.
  attach_frame(v.t.ui, *state, 1010 * kAttachMs);
  EXPECT_EQ(state->aura->time, 0.0f) << "10 ms later nothing";
  EXPECT_EQ(*state->last_frame, 1000 * kAttachMs);
  attach_frame(v.t.ui, *state, 1025 * kAttachMs);
  EXPECT_FLOAT_EQ(state->aura->time, 0.025f) << "25 ms after the last drawn frame";
  // The step is capped at 0.1, so the time becomes 0.025 + 0.1 = 0.125 and a long pause does not
  // make the aura leap.
  attach_frame(v.t.ui, *state, 4025 * kAttachMs);
  EXPECT_FLOAT_EQ(state->aura->time, 0.125f) << "a 3 s gap ticks 0.1";
  // Particles may be behind or in front of the figure at this moment, so it is enough that one of
  // the canvases shows something.
  EXPECT_FALSE(cleared(v.t.ui, state->lower_canvas.node) && cleared(v.t.ui, state->upper_canvas.node))
      << "the orbit's particles";
}

TEST(AuraAttach, AnUnknownNameKeepsBothCanvasesClearAndTheLoopRunning) {
  AuraViewer v;
  const auto state = v.attach("no-such-aura");
  ASSERT_TRUE(state);
  // The timer attach has just added is the last in the list, so its index is taken before anything
  // else can add one.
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
  // Focal length is half the viewer's height over the tangent of half the view angle, here 400 / 2
  // and 40 / 2.
  EXPECT_NEAR(list.focal, 200 / std::tan(20 * M_PI / 180), 1e-9);
  EXPECT_EQ(list.distance, 93);
  EXPECT_EQ(list.eye_y, 36);
  EXPECT_NEAR(list.cos_yaw, std::cos(18 * M_PI / 180), 1e-12);
  *v.handle->yaw = 90;
  // Node 0 is no camera, so the view angle falls back to 30 degrees: 200 / tan 15 degrees, about
  // 746.4. The yaw is read from the viewer's handle at each call, so no frame has to run in
  // between.
  state->view.camera = 0;  // the root group
  list = viewer_camera(v.t.ui, *state);
  EXPECT_NEAR(list.sin_yaw, 1, 1e-12) << "turned with the figure";
  EXPECT_NEAR(list.focal, 200 / std::tan(15 * M_PI / 180), 1e-9) << "no camera: 30 degrees";
}

// The frost's crown is a glow, which raises no reach: framing becomes 2.
TEST(AuraAttach, FramingGrowsToTheHighestPointAndNeverShrinks) {
  AuraViewer v;
  const auto state = v.attach("frost");
  // Eleven frames 100 ms apart: the first ticks 0 and the other ten 0.1 each, about one second of
  // frost.
  for (std::uint64_t ms = 1000; ms <= 2000; ms += 100) attach_frame(v.t.ui, *state, ms * kAttachMs);
  const double grown = *v.handle->framing;
  EXPECT_EQ(grown, 2.0);
  // Draws the aura again into a list of its own to learn its top_reach. Framing is that reach plus
  // 2, and with a reach of 0 it is 2.
  effects::DrawList list = viewer_camera(v.t.ui, *state);
  state->aura->draw(Settings{}, list);
  EXPECT_DOUBLE_EQ(grown, list.top_reach + 2.0);
  *v.handle->framing = 1000;
  // This frame asks for far less than 1000; taking the larger of the two keeps the view from
  // jumping back when particles sink.
  attach_frame(v.t.ui, *state, 2100 * kAttachMs);
  EXPECT_EQ(*v.handle->framing, 1000);
}

TEST(AuraAttach, PaintsAtTheWindowsPixelDensity) {
  AuraViewer v(2.0);
  const auto state = v.attach();
  attach_frame(v.t.ui, *state, 1000 * kAttachMs);
  for (const ui::CanvasHandle* canvas : {&state->lower_canvas, &state->upper_canvas}) {
    // Measured against the canvas's own size, not the viewer's 300 x 400, because a canvas may be
    // larger than the viewer where the aura paints past its edges.
    const auto [w, h] = scene3d::view::host_size(v.t.ui, canvas->node);
    EXPECT_EQ(canvas->context.width(), 2 * w);
    EXPECT_EQ(canvas->context.height(), 2 * h);
  }
}

// In the window's loop the render worker paints the aura's frames: the
// interface's thread steps the aura and draws no layer, and the canvases
// show the pictures painting in place shows, where it shows them.
TEST(AuraAttach, TheRenderWorkerPaintsTheFramesTheCanvasesShow) {
  struct Shown {
    std::vector<std::uint32_t> lower, upper;
    dori_canvas::gfx::Rect place;
    std::uint64_t drawn_here = 0;
  };
  // Plays the same frost once in either mode. The viewer dies with the call, so its switches are
  // undone before the next run sets its own.
  const auto run = [](bool away) {
    AuraViewer v(1.0, away);
    const auto state = v.attach("frost");
    // Put in before the first frame, which then has no aura to make. The fixed seed gives both
    // runs the same particles, without which their pictures could not be compared.
    state->aura = effects::aura::Aura::create(effects::aura::kFrost);
    state->aura->rng = effects::java::JavaRandom(20260310);
    // The counter runs on across tests, so a run reports the difference from its start.
    const std::uint64_t drawn = layers_drawn_here();
    for (std::uint64_t ms = 1000; ms <= 2000; ms += 25) {
      attach_frame(v.t.ui, *state, ms * kAttachMs);
      // Each frame must be shown before the next is asked for. A pulse during a frame in flight is
      // passed by, so the worker's run would take fewer steps than the other and end in a
      // different picture. The results arrive as posted tasks, which this thread has to run itself
      // while it waits.
      EXPECT_TRUE(dori::testsupport::eventually([&] {
        v.t.ui.run_posted_tasks();
        return !state->in_flight;
      })) << "the frame's pictures never came";
    }
    return Shown{pixels_of(v.t.ui, state->lower_canvas.node), pixels_of(v.t.ui, state->upper_canvas.node),
                 state->place, layers_drawn_here() - drawn};
  };
  const Shown here = run(false);
  const Shown away = run(true);
  // Shows that the counter does count layers; without this, the zero on the next line would prove
  // nothing.
  EXPECT_GT(here.drawn_here, 0u);
  EXPECT_EQ(away.drawn_here, 0u) << "a layer drawn on the interface's thread";
  EXPECT_EQ(away.place.left, here.place.left);
  EXPECT_EQ(away.place.top, here.place.top);
  EXPECT_EQ(away.place.right, here.place.right);
  EXPECT_EQ(away.place.bottom, here.place.bottom);
  // Guards the comparisons below, as two missing pictures would also be equal.
  ASSERT_FALSE(here.upper.empty());
  EXPECT_TRUE(away.lower == here.lower) << "the lower canvas's picture";
  EXPECT_TRUE(away.upper == here.upper) << "the upper canvas's picture";
}

// A frame whose pictures are still being drawn lets the pulses pass by: the
// aura steps on once they are shown.
TEST(AuraAttach, APulseWhileAFrameIsDrawnPassesBy) {
  AuraViewer v(1.0, true);
  const auto state = v.attach("orbit");
  attach_frame(v.t.ui, *state, 1000 * kAttachMs);
  // Stays set however fast the worker is, because the result is taken in by a posted task and none
  // has been run here yet.
  ASSERT_TRUE(state->in_flight);
  // 50 ms is long enough for a frame by the pacing, so it is the frame in flight that holds this
  // one back.
  attach_frame(v.t.ui, *state, 1050 * kAttachMs);
  EXPECT_EQ(*state->last_frame, 1000 * kAttachMs) << "no frame while one is away";
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    v.t.ui.run_posted_tasks();
    return !state->in_flight;
  }));
  EXPECT_FALSE(cleared(v.t.ui, state->upper_canvas.node) && cleared(v.t.ui, state->lower_canvas.node));
  attach_frame(v.t.ui, *state, 1075 * kAttachMs);
  EXPECT_EQ(*state->last_frame, 1075 * kAttachMs);
}

TEST(AuraAttach, TheCanvasPlaceTable) {
  using dori_canvas::gfx::Rect;
  // A side moves only where the paint passes it, outwards in steps of 32: -5 gives -32, -40 gives
  // -64, 301 gives 300 + 32 and 433 gives 400 + 64. The limit of one viewer size wins over the
  // steps, so -5000 gives -300, which is no multiple of 32.
  const struct {
    const char* name;
    std::optional<Rect> painted;
    Rect want;
  } cases[] = {
      {"nothing painted", std::nullopt, {0, 0, 300, 400}},
      {"inside the viewer", Rect{10, 10, 290, 390}, {0, 0, 300, 400}},
      {"above and to the left, out to whole steps", Rect{-5, -40, 200, 300}, {-32, -64, 300, 400}},
      {"below and to the right", Rect{100, 100, 301, 433}, {0, 0, 332, 464}},
      {"far out: a viewer's size past each side at most", Rect{-5000, -5000, 5000, 5000}, {-300, -400, 600, 800}},
      {"an empty box", Rect{50, 50, 50, 50}, {0, 0, 300, 400}},
  };
  for (const auto& c : cases) {
    const Rect got = canvas_place(c.painted, 300, 400);
    EXPECT_EQ(got.left, c.want.left) << c.name;
    EXPECT_EQ(got.top, c.want.top) << c.name;
    EXPECT_EQ(got.right, c.want.right) << c.name;
    EXPECT_EQ(got.bottom, c.want.bottom) << c.name;
  }
}

// The idle figure, 120 x 200 at (100, 90) over a scene of 320 x 320, with
// the frost (its random numbers seeded) played for three seconds: its
// crown rises above the viewer's top and its snow falls round it.
struct FrostOverScene {
  // First member, so it is built before the scene and destroyed after it.
  testing::RenderSwitches in_place{false};
  testing::Scene scene{320, 320};
  NodeId box = scene.place("", 100, 90, 120, 200, std::nullopt, node::Kind::plain(node::KindTag::StackPane),
                           "StackPane");
  std::optional<NodeId> viewer;
  std::shared_ptr<AttachState> state;

  // A failed step returns early and leaves state empty, since a constructor cannot use the ASSERT
  // macros. Each test therefore asserts state before it reads anything else.
  FrostOverScene() {
    render_gate::gate() = render_gate::Gate{};
    scene.ui.set_style(scene.root,
                       "-fx-background-color: linear-gradient(to bottom, #2a1230, #7a2a2a 70%, #3a1a14);");
    scene.ui.set_pref_size(box, 120, 200);
    const std::string skin = testing::test_skin_png();
    viewer = skin3d::idle::create_idle_viewer(scene.ui, testing::bytes_of(skin), false, std::nullopt, nullptr);
    if (!viewer) return;
    scene.ui.insert_child(box, ui::Ui::kEnd, *viewer);
    scene.ui.layout();
    scene.ui.run_posted_tasks();
    state = aura_fx::attach(scene.ui, *viewer, {"frost", [] { return Settings{}; }, std::nullopt, false});
    if (!state) return;
    state->aura = effects::aura::Aura::create(effects::aura::kFrost);
    state->aura->rng = effects::java::JavaRandom(20260310);
    skin3d::idle::IdleState& idle = *scene.ui.data_of<skin3d::idle::IdleState>(*viewer);
    idle.clock_offset = 0;  // the figure's own random start and pace held
    idle.speed = 1;
    // 121 frames 25 ms apart: the first ticks 0 and the other 120 add up to 3 seconds. Figure and
    // aura get the same time in each round, which keeps the golden picture repeatable.
    for (std::uint64_t ms = 1000; ms <= 4000; ms += 25) {
      idle.animate(scene.ui, ms * kAttachMs);
      attach_frame(scene.ui, *state, ms * kAttachMs);
    }
    scene3d::view::render_pending(scene.ui);
  }
  ~FrostOverScene() { render_gate::gate() = render_gate::Gate{}; }
};

// The canvases reach over all the aura paints, so nothing is cut at the
// viewer's edges.
TEST(AuraAttach, TheCanvasesReachOverAllTheAuraPaints) {
  FrostOverScene f;
  ASSERT_TRUE(f.state);
  ASSERT_TRUE(f.state->painted);
  // Makes the checks below worth having: were all the paint inside the viewer, canvases of the
  // viewer's own size would pass them too.
  EXPECT_LT(f.state->painted->top, 0) << "the crown reaches above the viewer";
  const dori_canvas::gfx::Rect& at = f.state->place;
  EXPECT_LE(at.left, f.state->painted->left);
  EXPECT_LE(at.top, f.state->painted->top);
  EXPECT_GE(at.right, f.state->painted->right);
  EXPECT_GE(at.bottom, f.state->painted->bottom);
  for (const NodeId canvas : {f.state->lower_canvas.node, f.state->upper_canvas.node}) {
    // The canvases are children of the viewer, so their bounds in the parent use the same
    // coordinates as place, with a negative y above its top edge.
    const ui::Bounds b = f.scene.ui.bounds_in_parent(canvas);
    EXPECT_EQ(b.x, at.left);
    EXPECT_EQ(b.y, at.top);
    EXPECT_EQ(scene3d::view::host_size(f.scene.ui, canvas), std::make_pair(at.width(), at.height()));
  }
}

// Light over the scene round the figure, the crown above the viewer's top
// edge, and no box round the viewer.
TEST(AuraAttach, AnAuraOverASceneShowsNoBoxGolden) {
  FrostOverScene f;
  ASSERT_TRUE(f.state);
  const dori_canvas::gfx::Image shot = f.scene.paint();
  EXPECT_TRUE(testing::matches_golden(shot, "aura_frost_over_scene"));
  // Hiding the box takes away figure and aura together and leaves the bare background to compare
  // with.
  f.scene.ui.set_visible(f.box, false);
  const dori_canvas::gfx::Image plain = f.scene.paint();
  int lit = 0;
  // Rows 60 to 89 are the 30 just above the viewer's top at y = 90, and columns 100 to 219 are its
  // width. The figure is drawn inside the viewer, so pixels that differ here are the aura's.
  for (int y = 60; y < 90; ++y) {
    for (int x = 100; x < 220; ++x) lit += testing::pixel(shot, x, y) != testing::pixel(plain, x, y);
  }
  EXPECT_GT(lit, 40);
}

// Through the frame pulse: the loop runs while the viewer is in its window.
TEST(AuraAttach, TheLoopFollowsTheViewerInAndOutOfItsWindow) {
  // Made before the viewer, so the loop sees the fake time from its first pulse.
  dori::testsupport::FakeClock clock;
  AuraViewer v;
  const auto state = v.attach();
  // Looked up now because the viewer has no parent once it is detached.
  const NodeId box = v.t.ui.node(v.viewer)->parent.value();
  // The pulses come at 0, 16, 32 and 48 ms from the start. That passes the 25 ms known to be
  // enough for a frame, so the loop has made the aura and had time to step it.
  for (int i = 0; i < 4; ++i, clock.advance(std::chrono::milliseconds(16))) anim::pulse(v.t.ui, true);
  ASSERT_TRUE(state->aura);
  const float shown = state->aura->time;
  v.t.ui.detach(v.viewer);
  for (int i = 0; i < 4; ++i, clock.advance(std::chrono::milliseconds(16))) anim::pulse(v.t.ui, true);
  // Compared exactly, as a float that nobody steps keeps its value.
  EXPECT_EQ(state->aura->time, shown) << "no calls out of the window";
  v.t.ui.insert_child(box, ui::Ui::kEnd, v.viewer);
  v.t.ui.layout();
  // The time spent detached also counts towards the pacing, so the first pulse after the return is
  // already due.
  for (int i = 0; i < 4; ++i, clock.advance(std::chrono::milliseconds(16))) anim::pulse(v.t.ui, true);
  EXPECT_GT(state->aura->time, shown) << "back in, the calls resume";
}

}  // namespace
}  // namespace dori_ui::aura_fx
