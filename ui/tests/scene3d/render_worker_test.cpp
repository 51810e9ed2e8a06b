#include "dori/ui/scene3d/worker.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/threads.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "layout/layout_fixture.hpp"
#include "scene3d/scene_fixture.hpp"

namespace dori_ui::scene3d::view {
namespace {

using dori::testsupport::ScopedEnv;
using node::NodeId;
using testing::Laid;

struct Viewer {
  Laid t;
  std::shared_ptr<SubScene> sub = SubScene::create(t.ui, testing::cube_scene(4, true), 0, 3);
  NodeId pane = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {sub->host});

  Viewer(double width, double height) {
    t.show(pane, width, height);
    t.ui.run_posted_tasks();
  }
  const std::optional<image::Image>& picture() const {
    return t.ui.node(sub->canvas)->kind.get<node::CanvasData>()->image;
  }
  bool in_flight() { return sub->borrow()->in_flight; }
  // Runs posted tasks until the frame in flight is delivered.
  bool delivered() {
    return dori::testsupport::eventually([&] {
      t.ui.run_posted_tasks();
      return !in_flight();
    });
  }
  // Runs posted tasks until no frame is asked for or in flight.
  bool settled() {
    return dori::testsupport::eventually([&] {
      t.ui.run_posted_tasks();
      const SubScene::Borrow state = sub->borrow();
      return !state->in_flight && !state->pending;
    });
  }
};

bool render_thread_running() { return dori::testsupport::threads_named("dori-3d") > 0; }

TEST(RenderWorker, HeadlessRunsRenderInPlaceWithoutAWorker) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process, so that no earlier test has started the worker.
  EXPECT_EXIT(
      {
        const testing::RenderSwitches in_place(false);
        Viewer v(16, 16);
        const bool ok = v.picture() && v.picture()->width() == 16 && !v.in_flight() && !render_thread_running();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RenderWorker, WithoutAWorkerFramesRenderInPlaceWithOneWarning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: the worker stays refused for the rest of the run.
  EXPECT_EXIT(
      {
        const testing::RenderSwitches worker(true);
        refuse_render_jobs_for_tests();
        Viewer v(16, 16);
        const bool first = v.picture() && !v.in_flight();
        const image::Image shown = *v.picture();
        SubScene::invalidate(v.sub, v.t.ui);
        v.t.ui.run_posted_tasks();
        const bool second = v.picture() && !(*v.picture() == shown) && !v.in_flight();
        std::exit(first && second ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^\\[ui\\] WARN 3-D render worker unavailable; rendering in place\n$");
}

TEST(RenderWorker, SmallHostsAndTheRenderedPicture) {
  const testing::RenderSwitches in_place(false);
  Viewer v(16, 16);
  ASSERT_TRUE(v.picture());
  const image::Image first = *v.picture();
  const auto started = v.sub->borrow()->last_render_start;
  // The layout size as a pass would leave it.
  const auto resize = [&](double width, double height) {
    v.t.ui.node(v.sub->host)->width = width;
    v.t.ui.node(v.sub->host)->height = height;
    SubScene::invalidate(v.sub, v.t.ui);
    v.t.ui.run_posted_tasks();
  };
  resize(0.5, 10);
  EXPECT_EQ(*v.picture(), first) << "0.5 wide renders nothing";
  EXPECT_EQ(v.sub->borrow()->last_render_start, started);
  resize(1, 1);
  ASSERT_NE(*v.picture(), first);
  EXPECT_EQ(v.picture()->width(), 1);
  v.t.ui.set_window_scale(0, 2);
  resize(1, 1);
  EXPECT_EQ(v.picture()->width(), 2) << "pixels follow the window's scale";
}

TEST(RenderWorker, AsyncRunsRenderOnTheWorker) {
  const testing::RenderSwitches worker(true);
  Viewer v(16, 16);
  EXPECT_TRUE(v.in_flight()) << "sent to the worker";
  EXPECT_FALSE(v.picture());
  ASSERT_TRUE(v.delivered());
  ASSERT_TRUE(v.picture());
  EXPECT_EQ(v.picture()->height(), 16);
  EXPECT_TRUE(render_thread_running());
  // The cube is drawn: the middle differs from the transparent corner.
  const std::vector<std::uint32_t> pixels = v.picture()->to_argb();
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_EQ(pixels[8 * 16 + 8], 0xFFFFFFFFu);
}

// While the loop holds them, frames the worker draws (with its OpenGL
// context or its raster) wait for the present, so that the raster's
// threads do not take the cores from the rest of the turn; each goes when
// the held frames are sent or the hold ends, and is drawn then.
TEST(RenderWorker, HeldFramesTheWorkerDrawsGoAfterThePresent) {
  const testing::RenderSwitches worker(true);
  Viewer v(16, 16);
  ASSERT_TRUE(v.delivered()) << "the worker runs";
  const auto job = [&](gpu::Path path) {
    const SubScene::Borrow state = v.sub->borrow();
    ViewParams params;
    params.width = 16;
    params.height = 16;
    params.camera = state->camera;
    state->in_flight = true;
    return RenderJob{v.t.ui.waker(), mesh::take_frame_source(state->scene, state->root, params, true), v.sub->host,
                     v.sub->canvas, path};
  };
  const auto version = [&] { return v.t.ui.node(v.sub->canvas)->kind.get<node::CanvasData>()->version; };
  hold_worker_frames(true);
  for (const gpu::Path path : {gpu::Path::Cpu, gpu::Path::Worker}) {
    SCOPED_TRACE(path == gpu::Path::Cpu ? "rastered" : "for the worker's context");
    const std::uint64_t before = version();
    ASSERT_TRUE(send_render_job(job(path)));
    v.t.ui.run_posted_tasks();
    EXPECT_TRUE(v.in_flight()) << "held, not drawn";
    EXPECT_EQ(version(), before);
    EXPECT_EQ(send_held_frames(), 1u) << "held for the present";
    EXPECT_EQ(send_held_frames(), 0u);
    // Without a context of its own the worker rasters either.
    ASSERT_TRUE(v.delivered());
    EXPECT_NE(version(), before);
  }
  ASSERT_TRUE(send_render_job(job(gpu::Path::Cpu)));
  hold_worker_frames(false);
  EXPECT_EQ(send_held_frames(), 0u) << "sent when the hold ended";
  EXPECT_TRUE(v.delivered());
  // Not held, it goes at once.
  ASSERT_TRUE(send_render_job(job(gpu::Path::Cpu)));
  EXPECT_EQ(send_held_frames(), 0u);
  EXPECT_TRUE(v.delivered());
}

// The worker prepares the frame from what the scene was when it was
// asked for: the picture is the one rendered in place, whatever the UI
// thread changes meanwhile; the change makes one more frame.
TEST(RenderWorker, TheWorkersPictureIsTheSceneAsItWasAskedFor) {
  std::optional<image::Image> here, moved_here;
  {
    const testing::RenderSwitches in_place(false);
    Viewer v(24, 24);
    here = v.picture();
    v.sub->borrow()->scene.node(1).translate = {0.5, 0, 4};
    SubScene::invalidate(v.sub, v.t.ui);
    v.t.ui.run_posted_tasks();
    moved_here = v.picture();
  }
  ASSERT_TRUE(here && moved_here);
  ASSERT_NE(here->to_argb(), moved_here->to_argb());
  const testing::RenderSwitches worker(true);
  set_defer_to_pulse(true);
  Viewer v(24, 24);
  SubScene::invalidate(v.sub, v.t.ui);
  EXPECT_EQ(render_pending(v.t.ui), 1u);
  ASSERT_TRUE(v.in_flight());
  v.sub->borrow()->scene.node(1).translate = {0.5, 0, 4};
  SubScene::invalidate(v.sub, v.t.ui);
  render_pending(v.t.ui);
  ASSERT_TRUE(v.delivered());
  ASSERT_TRUE(v.picture());
  EXPECT_EQ(v.picture()->to_argb(), here->to_argb());
  EXPECT_EQ(render_pending(v.t.ui), 1u) << "the frame of the change";
  ASSERT_TRUE(v.delivered());
  EXPECT_EQ(v.picture()->to_argb(), moved_here->to_argb());
  set_defer_to_pulse(false);
}

// The UI thread only copies a changed mesh; its tangent frames are built on
// the worker, and the next frames of the unchanged mesh bring those.
TEST(RenderWorker, TheWorkerBuildsTheTangentFramesAndTheNextFramesKeepThem) {
  const testing::RenderSwitches worker(true);
  Viewer v(16, 16);
  ASSERT_TRUE(v.settled());
  const auto source = [&] {
    const SubScene::Borrow state = v.sub->borrow();
    ViewParams params;
    params.width = params.height = 16;
    params.camera = state->camera;
    return mesh::take_frame_source(state->scene, state->root, params, true);
  };
  const MeshId cube = 0;
  const FrameSource second = source();
  ASSERT_EQ(second.items.size(), 1u);
  ASSERT_TRUE(second.items[0].frames) << "the worker's frames of the first";
  EXPECT_FALSE(mesh::cached_corner_frames(v.sub->borrow()->scene, cube)) << "nothing built here";
  EXPECT_EQ(*second.items[0].frames, mesh::build_corner_frames(v.sub->borrow()->scene.mesh(cube)));

  v.sub->borrow()->scene.mesh_mut(cube).points[0] = -0.75f;
  EXPECT_FALSE(source().items[0].frames) << "a changed mesh's frames are the worker's to build";
  SubScene::invalidate(v.sub, v.t.ui);
  ASSERT_TRUE(v.settled());
  const FrameSource after = source();
  ASSERT_TRUE(after.items[0].frames);
  EXPECT_FALSE(mesh::cached_corner_frames(v.sub->borrow()->scene, cube));
  EXPECT_EQ(*after.items[0].frames, mesh::build_corner_frames(v.sub->borrow()->scene.mesh(cube)));
}

// Only paced frames sent to the worker are counted (the event loop holds a
// paint for their pictures): a frame asked for directly is not, nor one
// drawn in place, nor one that shows nothing new.
TEST(RenderWorker, PacedFramesSentToTheWorkerAreCounted) {
  const auto ask = [](Viewer& v, bool paced, double x) {
    v.sub->borrow()->scene.node(1).translate = {x, 0, 4};
    if (paced) {
      const PacedFrame frame;
      SubScene::invalidate(v.sub, v.t.ui);
    } else {
      SubScene::invalidate(v.sub, v.t.ui);
    }
    const std::uint64_t before = paced_frames_sent();
    render_pending(v.t.ui);
    return paced_frames_sent() - before;
  };
  {
    const testing::RenderSwitches in_place(false);
    set_defer_to_pulse(true);
    Viewer v(16, 16);
    EXPECT_EQ(ask(v, true, 0.25), 0u) << "drawn in place";
    set_defer_to_pulse(false);
  }
  const testing::RenderSwitches worker(true);
  set_defer_to_pulse(true);
  Viewer v(16, 16);
  render_pending(v.t.ui);  // the first frame
  ASSERT_TRUE(v.settled());
  EXPECT_EQ(ask(v, true, 0.25), 1u) << "a paced frame";
  ASSERT_TRUE(v.settled());
  EXPECT_EQ(ask(v, false, 0.5), 0u) << "asked for directly";
  ASSERT_TRUE(v.settled());
  EXPECT_EQ(ask(v, true, 0.5), 0u) << "nothing moved";
  set_defer_to_pulse(false);
}

TEST(RenderWorker, RequestsDuringAFrameGiveExactlyOneMore) {
  const testing::RenderSwitches worker(true);
  set_defer_to_pulse(true);
  Viewer v(16, 16);
  SubScene::invalidate(v.sub, v.t.ui);
  EXPECT_EQ(render_pending(v.t.ui), 1u);
  ASSERT_TRUE(v.in_flight());
  const auto first = v.sub->borrow()->last_render_start;
  for (int i = 0; i < 5; ++i) {
    SubScene::invalidate(v.sub, v.t.ui);
    render_pending(v.t.ui);
  }
  EXPECT_EQ(v.sub->borrow()->last_render_start, first) << "no frame while one is in flight";
  EXPECT_TRUE(v.sub->borrow()->again);
  ASSERT_TRUE(v.delivered());
  EXPECT_EQ(render_pending(v.t.ui), 1u) << "the one more frame";
  ASSERT_TRUE(v.in_flight());
  ASSERT_TRUE(v.delivered());
  EXPECT_EQ(render_pending(v.t.ui), 0u) << "and no other";
  set_defer_to_pulse(false);
}

// The camera moved by about two pixels (a paced step under half a pixel
// would wait for the next; 0.01 units is about 0.085 pixels) and a frame
// asked for, by a paced loop or not.
void move_and_ask(Viewer& v, bool paced, double units = 0.25) {
  v.sub->borrow()->scene.node(3).translate[0] += units;
  const std::optional<PacedFrame> in_loop = paced ? std::optional<PacedFrame>(std::in_place) : std::nullopt;
  SubScene::invalidate(v.sub, v.t.ui);
}

TEST(RenderWorker, SlowViewersRenderPacedFramesAtMostOnceIn28Ms) {
  const testing::RenderSwitches in_place(false);
  dori::testsupport::FakeClock clock;
  Viewer v(16, 16);
  *v.sub->borrow()->interval = 33;
  const auto started = v.sub->borrow()->last_render_start;
  ASSERT_TRUE(started);
  clock.advance(std::chrono::milliseconds(20));
  move_and_ask(v, true);
  v.t.ui.run_posted_tasks();
  EXPECT_EQ(v.sub->borrow()->last_render_start, started) << "20 ms after the last start: skipped";
  clock.advance(std::chrono::milliseconds(8));
  move_and_ask(v, true);
  v.t.ui.run_posted_tasks();
  EXPECT_NE(v.sub->borrow()->last_render_start, started) << "28 ms after it";
  clock.advance(std::chrono::milliseconds(1));
  auto last = v.sub->borrow()->last_render_start;
  move_and_ask(v, false);
  v.t.ui.run_posted_tasks();
  EXPECT_NE(v.sub->borrow()->last_render_start, last) << "a drag's frame is drawn at once";
  *v.sub->borrow()->interval = 16;
  clock.advance(std::chrono::milliseconds(1));
  last = v.sub->borrow()->last_render_start;
  move_and_ask(v, true);
  v.t.ui.run_posted_tasks();
  EXPECT_NE(v.sub->borrow()->last_render_start, last) << "fast viewers are not throttled";
}

// A frame asked for while the one before is still on the worker is drawn
// when that one comes back, as what it was asked for as: a paced loop's
// step goes through the rule for idle steps on the processor (one too
// small to see waits, one that moves is drawn, the last step of a motion
// too), a direct request is drawn whatever it moved. A paced step that
// came during the frame was past the throttle already.
TEST(RenderWorker, AFrameAskedForDuringOneInFlightKeepsItsPace) {
  struct Case {
    const char* what;
    bool paced;
    double units;
    std::uint64_t drawn;
    std::uint64_t paced_sent;
  };
  const Case cases[] = {
      {"a paced step too small to see", true, 0.01, 0, 0},
      {"a paced step that moves", true, 0.25, 1, 1},
      {"asked for directly, too small to see", false, 0.01, 1, 0},
  };
  const testing::RenderSwitches worker(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dori::testsupport::FakeClock clock;
    set_defer_to_pulse(true);
    Viewer v(16, 16);
    *v.sub->borrow()->interval = kProcessorIdleInterval;
    render_pending(v.t.ui);
    ASSERT_TRUE(v.settled());
    clock.advance(std::chrono::milliseconds(33));
    move_and_ask(v, true);
    render_pending(v.t.ui);
    ASSERT_TRUE(v.in_flight());
    clock.advance(std::chrono::milliseconds(33));
    move_and_ask(v, c.paced, c.units);
    render_pending(v.t.ui);
    ASSERT_TRUE(v.sub->borrow()->again) << "asked for during the frame";
    const std::uint64_t frames = v.sub->borrow()->frames, sent = paced_frames_sent();
    ASSERT_TRUE(v.delivered());
    render_pending(v.t.ui);
    EXPECT_EQ(v.sub->borrow()->frames - frames, c.drawn);
    EXPECT_EQ(paced_frames_sent() - sent, c.paced_sent);
    ASSERT_TRUE(v.settled());
    set_defer_to_pulse(false);
  }
}

TEST(RenderWorker, AViewerClosedMidFrameDropsItsPicture) {
  const testing::RenderSwitches worker(true);
  Viewer v(16, 16);
  ASSERT_TRUE(v.in_flight());
  const NodeId canvas = v.sub->canvas;
  v.t.ui.destroy(v.sub->host);
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    v.t.ui.stage_posted_tasks();
    return v.t.ui.local_task_count() > 0;
  }));
  v.t.ui.run_posted_tasks();
  EXPECT_FALSE(v.t.ui.live(canvas));
  EXPECT_TRUE(v.sub->borrow()->in_flight) << "the completion left the closed viewer alone";
}

TEST(RenderWorker, TraceLinesOfPreparationAndRaster) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: the trace file is chosen once per run.
  EXPECT_EXIT(
      {
        const dori::testsupport::TempHome home;
        const std::filesystem::path trace = home.path() / "perf.log";
        const ScopedEnv perf("DORI_PERF", trace.string());
        const testing::RenderSwitches worker(true);
        Viewer v(600, 400);
        if (!v.delivered()) std::exit(2);
        std::ifstream in(trace);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        const bool prepared = std::regex_search(all, std::regex(R"((^|\n)\d+\.\d{3} prepare3d \d+ 600x400\n)"));
        const bool rastered = std::regex_search(all, std::regex(R"((^|\n)\d+\.\d{3} \traster3d \d+\n)"));
        std::fputs(all.c_str(), stderr);
        std::exit(prepared && rastered ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The worker's raster samples go a tenth of a second after its last frame
// (a figure that drew one frame and stands still), not after the seconds
// the rest waits for; frames that keep coming keep them; the rest goes at
// the end of each whole wait without a job.
TEST(RenderWorker, TheSamplesGoSoonAfterTheLastFrameAndTheRestAfterAWholeWait) {
  using Release = WorkerIdle::Release;
  constexpr Release kNothing{}, kSamples{true, false}, kAll{false, true}, kBoth{true, true};
  struct Step {
    enum { Drew, Wait, TimedOut } what;
    int at_ms;
    int until_ms = 0;  // for a Wait: when it ends at the latest
    Release goes = {};  // for a TimedOut: what goes
  };
  const struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"one frame, then still",
       {
           {Step::Drew, 0},
           {Step::Wait, 5, 100},
           {Step::TimedOut, 100, 0, kSamples},
           {Step::Wait, 100, 3100},
           {Step::TimedOut, 3100, 0, kAll},
           {Step::Wait, 3100, 6100},  // each whole wait again
           {Step::TimedOut, 6100, 0, kAll},
       }},
      {"frames every 40 ms",
       {
           {Step::Drew, 0},
           {Step::Wait, 8, 100},  // the next job comes
           {Step::Drew, 40},
           {Step::Wait, 48, 140},
           {Step::Drew, 80},
           {Step::Wait, 88, 180},
           {Step::TimedOut, 120, 0, kNothing},  // woken early: nothing is due
           {Step::Wait, 120, 180},
           {Step::TimedOut, 180, 0, kSamples},
       }},
      {"no frame drawn",
       {
           {Step::Wait, 0, 3000},
           {Step::TimedOut, 3000, 0, kAll},
       }},
      {"a wait that starts after the samples' time",
       {
           {Step::Drew, 0},
           {Step::Wait, 150, 100},  // ends at once
           {Step::TimedOut, 150, 0, kSamples},
       }},
      {"a wait that ends late",
       {
           {Step::Drew, 0},
           {Step::Wait, 10, 100},
           {Step::TimedOut, 3500, 0, kBoth},
           {Step::Wait, 3500, 6500},
           {Step::TimedOut, 6500, 0, kAll},
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const dori::clock::SteadyTime t0{};
    const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
    WorkerIdle idle;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.at_ms);
      switch (step.what) {
        case Step::Drew:
          idle.drew(at(step.at_ms));
          break;
        case Step::Wait:
          EXPECT_EQ(idle.wait_until(at(step.at_ms)), at(step.until_ms));
          break;
        case Step::TimedOut:
          EXPECT_EQ(idle.take(at(step.at_ms)), step.goes);
          break;
      }
    }
  }
}

TEST(ViewerHandle, OnlyALiveNodeOfTheSameGenerationGivesItsHandle) {
  const auto handle = [](scene3d::SceneNodeId root) {
    ViewerState h;
    h.model_root = root;
    return std::make_shared<ViewerState>(h);
  };
  Laid t;
  const NodeId first = t.ui.region();
  t.ui.set_data(first, handle(7));
  ASSERT_TRUE(viewer_handle_of(t.ui, first));
  EXPECT_EQ(viewer_handle_of(t.ui, first)->model_root, 7u);
  EXPECT_FALSE(viewer_handle_of<int>(t.ui, first)) << "a node without one";
  t.ui.destroy(first);
  EXPECT_FALSE(viewer_handle_of(t.ui, first)) << "a removed node";
  const NodeId reused = t.ui.region();
  t.ui.set_data(reused, handle(8));
  EXPECT_FALSE(viewer_handle_of(t.ui, first)) << "another generation of the slot";
  EXPECT_EQ(viewer_handle_of(t.ui, reused)->model_root, 8u);
}

}  // namespace
}  // namespace dori_ui::scene3d::view
