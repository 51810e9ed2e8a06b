// The idle figure's frames against a plain repaint of a window of the same
// size (200 x 300): one paced step (pose, limb bends, camera fit) with its
// preparation and CPU raster, and the UI thread's share of it; a lobby of five idle figures, a frame of each
// and the resident memory the five add; and the frames ten seconds of
// pulses run after the figure left its window (Home left); and where making
// a figure goes (skin decode, model build, the viewer from a kept model).
// With an X display that has OpenGL (xvfb-run gives Mesa's llvmpipe), the
// same frames on the OpenGL path: their whole cost in one thread, and the
// UI thread's share when the render worker prepares them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"
#include "dori/ui/ui/ui.hpp"
#include "gl_window.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"

namespace {

namespace scene3d = dori_ui::scene3d;
namespace gpu = dori_ui::scene3d::gpu;
namespace idle = dori_ui::skin3d::idle;
using dori_ui::node::NodeId;

constexpr double kWidth = 200, kHeight = 300;

// A classic skin with an opaque inner layer and an empty outer one, in
// stripes; layered, the outer layer is opaque too (its relief meshes are
// what most of a frame's triangles are).
std::vector<std::uint8_t> skin_png(bool layered = false) {
  std::vector<std::uint32_t> p(64 * 64, 0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const std::size_t x = i % 64, y = i / 64;
    const bool outer = (y < 16 && x >= 32) || (y >= 32 && y < 48) || (y >= 48 && (x < 16 || x >= 48));
    if (layered || !outer) p[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) >> 8);
  }
  return *dori_ui::image::Image::from_argb(64, 64, p)->encode_png();
}

// Idle figures side by side in a shown window, each kWidth x kHeight.
struct Figures {
  dori_ui::ui::Ui ui;
  std::vector<std::uint8_t> skin;
  NodeId row = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::HBox), "HBox", {}, {});
  std::vector<NodeId> hosts;
  std::uint64_t now = 1'000'000'000;

  explicit Figures(int count, bool layered = false) : skin(skin_png(layered)) {
    dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{};
    dori_ui::ui::WindowSpec shape;
    shape.width = kWidth * count;
    shape.height = kHeight;
    ui.open_window(shape, row);
    for (int i = 0; i < count; ++i) {
      const NodeId host = *idle::create_idle_viewer(ui, skin, false, std::nullopt, nullptr);
      ui.set_pref_size(host, kWidth, kHeight);
      ui.insert_child(row, dori_ui::ui::Ui::kEnd, host);
      hosts.push_back(host);
    }
    ui.layout();
  }
  // The view the figure's frames are seen with.
  static scene3d::ViewParams view_of(const scene3d::view::SubSceneState& state) {
    scene3d::ViewParams view;
    view.width = kWidth;
    view.height = kHeight;
    view.antialias = true;
    view.camera = state.camera;
    return view;
  }
  const std::shared_ptr<scene3d::view::SubScene>& sub(NodeId host) {
    return ui.data_of<dori_ui::skin3d::ViewerHandle>(host)->sub_scene;
  }
  // The figure's picture as it stands, prepared and CPU rastered.
  scene3d::CpuPixels picture(NodeId host) {
    const auto state = sub(host)->borrow();
    return scene3d::render_cpu(scene3d::mesh::prepare_frame(state->scene, state->root, view_of(*state)));
  }
  // What the UI thread does for the figure's frame: the source of the
  // picture, which the render worker prepares and rasters; attached, the
  // source the UI thread prepared itself.
  scene3d::FrameSource ui_share(NodeId host, bool detached = true) {
    const auto state = sub(host)->borrow();
    return scene3d::mesh::take_frame_source(state->scene, state->root, view_of(*state), detached);
  }
  // One paced step of every figure and its picture, or only the UI
  // thread's share of it.
  void frame(bool ui_share_only = false) {
    now += 33'000'000;
    for (const NodeId host : hosts) {
      ui.data_of<idle::IdleState>(host)->animate(ui, now);
      if (ui_share_only) {
        benchmark::DoNotOptimize(ui_share(host));
      } else {
        benchmark::DoNotOptimize(picture(host));
      }
    }
  }
};

// Five figures: the resident memory they add (measured first, before other
// benchmarks leave freed memory to reuse).
void BM_FiveFiguresMemory(benchmark::State& state) {
  double kib = 0;
  for (auto _ : state) {
    const long before = dori_bench::resident_kib();
    Figures five(5);
    five.frame();
    kib = static_cast<double>(dori_bench::resident_kib() - before);
  }
  state.counters["kib_for_five"] = kib;
}
BENCHMARK(BM_FiveFiguresMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainRepaint(benchmark::State& state) {
  Figures one(1);
  one.frame();
  const scene3d::CpuPixels pixels = one.picture(one.hosts[0]);
  dori_bench::PictureWindow window(kWidth, kHeight, 1, scene3d::frame_to_image(pixels.width, pixels.height, pixels.pixels));
  for (auto _ : state) benchmark::DoNotOptimize(window.repaint());
}
BENCHMARK(BM_PlainRepaint)->Unit(benchmark::kMicrosecond);

// `count` figures' frames; with `ui_share_only` the UI thread's part of
// them: the paced steps and the pictures' sources (the render worker
// prepares and rasters them).
void figure_frames(benchmark::State& state, int count, bool ui_share_only, bool layered = false) {
  Figures figures(count, layered);
  for (auto _ : state) figures.frame(ui_share_only);
}
BENCHMARK_CAPTURE(figure_frames, one, 1, false)->Name("BM_IdleFigureFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(figure_frames, five, 5, false)->Name("BM_LobbyOfFiveFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(figure_frames, one_ui, 1, true)->Name("BM_IdleFigureUiFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(figure_frames, five_ui, 5, true)->Name("BM_LobbyOfFiveUiFrame")->Unit(benchmark::kMicrosecond);
// The same with skins of two full layers.
BENCHMARK_CAPTURE(figure_frames, layered_one, 1, false, true)->Name("BM_LayeredFigureFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(figure_frames, layered_one_ui, 1, true, true)
    ->Name("BM_LayeredFigureUiFrame")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(figure_frames, layered_five_ui, 5, true, true)
    ->Name("BM_LayeredLobbyOfFiveUiFrame")
    ->Unit(benchmark::kMicrosecond);

// `count` figures' frames on the OpenGL path, all of it in this thread: the
// paced steps, the sources, the frames prepared, drawn, resolved and read
// back (as the UI thread did before the render worker prepared them).
void gl_frames(benchmark::State& state, int count, bool layered = false) {
  if (!dori_bench::gpu_ready(state)) return;
  Figures figures(count, layered);
  for (auto _ : state) {
    figures.now += 33'000'000;
    for (const NodeId host : figures.hosts) {
      figures.ui.data_of<idle::IdleState>(host)->animate(figures.ui, figures.now);
      gpu::queue_job(figures.sub(host)->canvas, scene3d::mesh::prepare_frame(figures.ui_share(host, false)));
    }
    gpu::draw_subscene(figures.ui);
  }
  if (gpu::state() != gpu::State::Ready) state.SkipWithError("the GPU path failed");
}
BENCHMARK_CAPTURE(gl_frames, one, 1)->Name("BM_GlIdleFigureFrame")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(gl_frames, five, 5)->Name("BM_GlLobbyOfFiveFrame")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(gl_frames, layered_one, 1, true)
    ->Name("BM_GlLayeredFigureFrame")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same frames through the viewers themselves, the render worker
// preparing them: the time is the UI thread's (the paced steps and the
// sources taken, the prepared frames queued as they come back, the GPU's
// drawing and read-back); the counters give the frame's wall time, the wait
// for the worker included, the UI thread's processor time (without its
// waits for the GPU) and the pictures each step delivered. With
// `worker_context` the render worker draws them with its own context, as
// in the launcher's window, and the UI thread only shows the pictures.
void gl_worker_frames(benchmark::State& state, int count, bool layered = false, bool worker_context = false) {
  if (!dori_bench::gpu_ready(state)) return;
  if (worker_context) dori_bench::gl_window().hand_worker_context();
  using Clock = std::chrono::steady_clock;
  const auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
  // The UI thread's own processor time, without the wait for the worker.
  const auto cpu_now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  unsetenv("DORI_UI_HEADLESS");
  scene3d::view::reset_render_in_place_for_tests();
  dori::testsupport::FakeClock clock;  // the paced frames' 33 ms, never skipped as too close
  Figures figures(count, layered);
  const auto in_flight = [&] {
    for (const NodeId host : figures.hosts) {
      if (figures.sub(host)->borrow()->in_flight) return true;
    }
    return false;
  };
  const auto pictures = [&] {
    std::uint64_t sum = 0;
    for (const NodeId host : figures.hosts) {
      sum += figures.ui.node(figures.sub(host)->canvas)->kind.get<dori_ui::node::CanvasData>()->version;
    }
    return sum;
  };
  double wall = 0, ui_time = 0, ui_cpu = 0;
  std::uint64_t first = 0;
  bool started = false;
  for (auto _ : state) {
    clock.advance(std::chrono::milliseconds(33));
    figures.now += 33'000'000;
    const Clock::time_point start = Clock::now();
    double cpu_start = cpu_now();
    for (const NodeId host : figures.hosts) figures.ui.data_of<idle::IdleState>(host)->animate(figures.ui, figures.now);
    figures.ui.run_posted_tasks();
    double ui = since(start);
    ui_cpu += cpu_now() - cpu_start;
    while (in_flight()) {
      figures.ui.stage_posted_tasks();
      if (figures.ui.local_task_count() == 0) {
        std::this_thread::yield();
        continue;
      }
      const Clock::time_point back = Clock::now();
      cpu_start = cpu_now();
      figures.ui.run_posted_tasks();
      ui += since(back);
      ui_cpu += cpu_now() - cpu_start;
    }
    const Clock::time_point drawn = Clock::now();
    cpu_start = cpu_now();
    gpu::draw_subscene(figures.ui);
    ui += since(drawn);
    ui_cpu += cpu_now() - cpu_start;
    wall += since(start);
    ui_time += ui;
    state.SetIterationTime(ui);
    if (!started) first = pictures();
    started = true;
  }
  const bool drawn = worker_context ? gpu::frame_path() == gpu::Path::Worker && gpu::worker_held().programs_built > 0
                                    : gpu::state() == gpu::State::Ready;
  if (worker_context) gpu::hand_to_worker(nullptr);
  if (!drawn) state.SkipWithError("the GPU path failed");
  const auto frames = static_cast<double>(state.iterations());
  state.counters["frame_wall_us"] = frames > 0 ? wall / frames * 1e6 : 0;
  state.counters["ui_us"] = frames > 0 ? ui_time / frames * 1e6 : 0;
  state.counters["ui_cpu_us"] = frames > 0 ? ui_cpu / frames * 1e6 : 0;
  state.counters["pictures_per_step"] = frames > 1 ? static_cast<double>(pictures() - first) / (frames - 1) : 0;
}
// A fixed count of frames: the time counted is the UI thread's part alone,
// 12 us of a 3.5 ms frame with the worker's own context, and a count chosen
// from it to fill the benchmark's half second ran 40,000 frames (293 s).
constexpr int kGlWorkerFrames = 300;
BENCHMARK_CAPTURE(gl_worker_frames, one, 1)
    ->Name("BM_GlIdleFigureUiFrame")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kGlWorkerFrames);
BENCHMARK_CAPTURE(gl_worker_frames, five, 5)
    ->Name("BM_GlLobbyOfFiveUiFrame")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kGlWorkerFrames);
BENCHMARK_CAPTURE(gl_worker_frames, layered_one, 1, true)
    ->Name("BM_GlLayeredFigureUiFrame")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kGlWorkerFrames);
BENCHMARK_CAPTURE(gl_worker_frames, worker_one, 1, false, true)
    ->Name("BM_GlIdleFigureWorkerContextUiFrame")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kGlWorkerFrames);
BENCHMARK_CAPTURE(gl_worker_frames, worker_five, 5, false, true)
    ->Name("BM_GlLobbyOfFiveWorkerContextUiFrame")
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kGlWorkerFrames);

// Where making a figure goes: the skin decoded alone, the skin's model
// built (decode, meshes, limb slices), and the viewer made from a kept
// model or with its model built, each against the plain repaint.
void BM_SkinDecoded(benchmark::State& state) {
  const std::vector<std::uint8_t> skin = skin_png();
  for (auto _ : state) benchmark::DoNotOptimize(dori_ui::skin3d::model::normalize_skin(skin));
}
BENCHMARK(BM_SkinDecoded)->Unit(benchmark::kMicrosecond);

void BM_SkinModelBuilt(benchmark::State& state) {
  const std::vector<std::uint8_t> skin = skin_png();
  for (auto _ : state) {
    idle::forget_idle_models();
    benchmark::DoNotOptimize(idle::idle_model(skin, false, false));
  }
}
BENCHMARK(BM_SkinModelBuilt)->Unit(benchmark::kMicrosecond);

void viewer_made(benchmark::State& state, bool kept) {
  Figures one(1);
  for (auto _ : state) {
    if (!kept) idle::forget_idle_models();
    const NodeId host = *idle::create_idle_viewer(one.ui, one.skin, false, std::nullopt, nullptr);
    state.PauseTiming();
    one.ui.destroy(host);
    one.ui.run_posted_tasks();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(viewer_made, BM_ViewerFromKeptModel, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(viewer_made, BM_ViewerBuilt, false)->Unit(benchmark::kMicrosecond);

// Ten seconds of 16 ms pulses after the shown figure left its window: the
// paced steps and pictures it still makes (goal 0).
void BM_FramesInTenSecondsAway(benchmark::State& state) {
  double steps = 0, pictures = 0, steps_shown = 0;
  for (auto _ : state) {
    dori::testsupport::FakeClock clock;
    Figures one(1);
    const NodeId host = one.hosts[0];
    const auto figure = one.ui.data_of<idle::IdleState>(host);
    auto shown_step = figure->last_update;
    for (int p = 0; p < 10; ++p) {
      clock.advance(std::chrono::milliseconds(16));
      dori_ui::anim::pulse(one.ui, true);
      if (figure->last_update != shown_step) ++steps_shown;
      shown_step = figure->last_update;
    }
    one.ui.detach(host);
    dori_ui::anim::pulse(one.ui, true);
    one.ui.run_posted_tasks();
    const auto sub = one.ui.data_of<dori_ui::skin3d::ViewerHandle>(host)->sub_scene;
    auto last_step = figure->last_update;
    auto last_picture = sub->borrow()->last_render_start;
    for (int p = 0; p < 625; ++p) {
      clock.advance(std::chrono::milliseconds(16));
      dori_ui::anim::pulse(one.ui, true);
      one.ui.run_posted_tasks();
      if (figure->last_update != last_step) ++steps;
      const auto picture = sub->borrow()->last_render_start;
      if (picture != last_picture) ++pictures;
      last_step = figure->last_update;
      last_picture = picture;
    }
  }
  state.counters["steps_shown"] = steps_shown;  // in the 10 pulses before it left
  state.counters["steps"] = steps;
  state.counters["pictures"] = pictures;
}
BENCHMARK(BM_FramesInTenSecondsAway)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("DORI_3D_GL_SOFTWARE", "1", 1);
  return dori_bench::run_and_compare(argc, argv,
                                     {{"repaint vs an idle figure's frame", "BM_PlainRepaint", "BM_IdleFigureFrame"},
                                      {"repaint vs a lobby of five idle figures", "BM_PlainRepaint", "BM_LobbyOfFiveFrame"},
                                      {"repaint vs an idle figure's frame on the UI thread", "BM_PlainRepaint",
                                       "BM_IdleFigureUiFrame"},
                                      {"repaint vs a lobby of five on the UI thread", "BM_PlainRepaint",
                                       "BM_LobbyOfFiveUiFrame"},
                                      {"repaint vs a two-layer figure's frame", "BM_PlainRepaint", "BM_LayeredFigureFrame"},
                                      {"repaint vs a two-layer figure's frame on the UI thread", "BM_PlainRepaint",
                                       "BM_LayeredFigureUiFrame"},
                                      {"repaint vs a two-layer lobby of five on the UI thread", "BM_PlainRepaint",
                                       "BM_LayeredLobbyOfFiveUiFrame"},
                                      {"repaint vs an idle figure's GL frame", "BM_PlainRepaint",
                                       "BM_GlIdleFigureFrame"},
                                      {"repaint vs a lobby of five's GL frame", "BM_PlainRepaint",
                                       "BM_GlLobbyOfFiveFrame"},
                                      {"repaint vs an idle figure's GL frame on the UI thread", "BM_PlainRepaint",
                                       "BM_GlIdleFigureUiFrame"},
                                      {"repaint vs a lobby of five's GL frame on the UI thread", "BM_PlainRepaint",
                                       "BM_GlLobbyOfFiveUiFrame"},
                                      {"GL frame: the UI thread's share now vs all of it before",
                                       "BM_GlIdleFigureUiFrame", "BM_GlIdleFigureFrame"},
                                      {"GL lobby of five: the UI thread's share now vs all of it before",
                                       "BM_GlLobbyOfFiveUiFrame", "BM_GlLobbyOfFiveFrame"},
                                      {"GL two-layer figure: the UI thread's share now vs all of it before",
                                       "BM_GlLayeredFigureUiFrame", "BM_GlLayeredFigureFrame"},
                                      {"repaint vs the skin decoded", "BM_PlainRepaint", "BM_SkinDecoded"},
                                      {"repaint vs the skin's model built", "BM_PlainRepaint", "BM_SkinModelBuilt"},
                                      {"repaint vs a viewer made from a kept model", "BM_PlainRepaint",
                                       "viewer_made/BM_ViewerFromKeptModel"},
                                      {"repaint vs a viewer made with its model built", "BM_PlainRepaint",
                                       "viewer_made/BM_ViewerBuilt"}});
}
