// The CPU 3-D path on a textured scene of 2,000 triangles at 300 x 400
// units, scale 1 and 2: preparing a frame (the UI thread's share) against
// rastering it (the worker's) and against a plain repaint of a window of
// that size; 1 against 6 band threads; what starting and joining the band
// threads costs; the first frame of a mesh (tangent frames built) against
// a cached one; rows' spans against every pixel of the bounds; the resident
// memory once the worker has been idle; and Home's idle figure at its
// stage's 460 x 500 (the built-in skin, and a skin whose outer layer is
// opaque all over), drawn by one band thread, and by six with the processor
// time of all of them, with the reference rasteriser (every pixel of each
// triangle's bounds, each sample tested and shaded as written) against
// this one, and with every material shining as worn items or glowing as
// the wings' sprites do; and the render worker's picture of it on two band
// threads, its band threads started with each frame and kept from frame to
// frame, and 30 ms after the frame before (as the idle steps come in the
// window) on one and on two band threads; and the Locker's turning figure
// with "Full look" at its stage's size. The figure's rows count the pixels
// tested and shaded and the time a shaded pixel takes.
// And the render worker's preparation of Home's figure's frame, an idle
// step's. The rows named "Layered" wear the skin whose outer layer is
// opaque all over: Home's figure, its preparation, the worker's picture
// back to back and 30 ms after the last, and the Locker's turning figure.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/canvas/image/skin.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/picture_shift.hpp"
#include "dori/ui/scene3d/raster.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "figure_skins.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"

namespace {

namespace scene3d = dori_ui::scene3d;

using dori_bench::Stage;

void set_threads(const char* limit) {
  setenv("DORI_3D_THREADS", limit, 1);
  scene3d::view::reset_render_threads_for_tests();
}

// The comparisons below match benchmarks by function name: one function
// per scale.
void prepare(benchmark::State& state, double scale) {
  Stage stage;
  for (auto _ : state) benchmark::DoNotOptimize(stage.prepare(scale));
  state.counters["triangles"] = static_cast<double>(stage.prepare(scale).triangles.size());
}
void BM_Prepare1(benchmark::State& state) { prepare(state, 1); }
BENCHMARK(BM_Prepare1)->Unit(benchmark::kMicrosecond);
void BM_Prepare2(benchmark::State& state) { prepare(state, 2); }
BENCHMARK(BM_Prepare2)->Unit(benchmark::kMicrosecond);

void BM_FirstFramePrepare(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    stage.scene.mesh_mut(stage.mesh);  // the tangent frames are built again
    benchmark::DoNotOptimize(stage.prepare(1));
  }
}
BENCHMARK(BM_FirstFramePrepare)->Unit(benchmark::kMicrosecond);

void raster(benchmark::State& state, const char* threads, double scale) {
  set_threads(threads);
  Stage stage;
  const scene3d::PreparedFrame frame = stage.prepare(scale);
  for (auto _ : state) {
    const scene3d::CpuPixels pixels = scene3d::render_cpu(frame);
    benchmark::DoNotOptimize(scene3d::frame_to_image(pixels.width, pixels.height, pixels.pixels));
  }
  unsetenv("DORI_3D_THREADS");
  scene3d::view::reset_render_threads_for_tests();
}

void BM_Raster6Threads1(benchmark::State& state) { raster(state, "6", 1); }
BENCHMARK(BM_Raster6Threads1)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_Raster6Threads2(benchmark::State& state) { raster(state, "6", 2); }
BENCHMARK(BM_Raster6Threads2)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_Raster1Thread1(benchmark::State& state) { raster(state, "1", 1); }
BENCHMARK(BM_Raster1Thread1)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_Raster1Thread2(benchmark::State& state) { raster(state, "1", 2); }
BENCHMARK(BM_Raster1Thread2)->Unit(benchmark::kMicrosecond)->UseRealTime();
// One thread visiting every pixel of each triangle's bounds: the baseline
// of the rows' spans above.
void BM_Raster1ThreadWholeBounds1(benchmark::State& state) {
  scene3d::raster::use_reference_for_tests(true);
  raster(state, "1", 1);
  scene3d::raster::use_reference_for_tests(false);
}
BENCHMARK(BM_Raster1ThreadWholeBounds1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Five band threads started and joined with nothing to do.
void BM_BandThreadStarts(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 5; ++i) threads.emplace_back([] {});
  }
}
BENCHMARK(BM_BandThreadStarts)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A plain repaint of a 300 x 400 window showing a picture of the frame.
void repaint(benchmark::State& state, double scale) {
  Stage stage;
  const scene3d::CpuPixels pixels = scene3d::render_cpu(stage.prepare(scale));
  dori_bench::PictureWindow window(300, 400, scale, scene3d::frame_to_image(pixels.width, pixels.height, pixels.pixels));
  for (auto _ : state) benchmark::DoNotOptimize(window.repaint());
}
void BM_PlainRepaint1(benchmark::State& state) { repaint(state, 1); }
BENCHMARK(BM_PlainRepaint1)->Unit(benchmark::kMicrosecond);
void BM_PlainRepaint2(benchmark::State& state) { repaint(state, 2); }
BENCHMARK(BM_PlainRepaint2)->Unit(benchmark::kMicrosecond);

long resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Resident memory after frames on the worker and after 3 s of its idleness.
void BM_WorkerIdleMemory(benchmark::State& state) {
  Stage stage;
  long busy = 0, idle = 0;
  for (auto _ : state) {
    dori_ui::ui::Ui ui;
    for (int i = 0; i < 5; ++i) {
      // The buffers a worker thread keeps: a thread renders, stays, then lets go.
      std::jthread worker([&] {
        benchmark::DoNotOptimize(scene3d::render_cpu(stage.prepare(2)));
        busy = resident_kb();
        scene3d::release_render_buffers();
        idle = resident_kb();
      });
    }
  }
  state.counters["rss_busy_kb"] = static_cast<double>(busy);
  state.counters["rss_idle_kb"] = static_cast<double>(idle);
}
BENCHMARK(BM_WorkerIdleMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The built-in skin, or one whose both layers are opaque all over (the
// outer layer's relief is then most of the triangles), as PNG bytes.
std::vector<std::uint8_t> figure_skin(bool layered) { return dori_bench::figure_skin_png(layered); }

// How the idle figure is seen at Home: 460 x 500, antialiased.
scene3d::ViewParams figure_view(const dori_ui::skin3d::idle::IdleModel& model) {
  scene3d::ViewParams params;
  params.width = 460;
  params.height = 500;
  params.camera = model.camera;
  params.antialias = true;
  return params;
}

// The idle figure's first frame at Home.
scene3d::PreparedFrame figure_frame(bool layered) {
  const std::vector<std::uint8_t> png = figure_skin(layered);
  const auto model = dori_ui::skin3d::idle::idle_model(png, false, false);
  scene3d::Scene3D scene = model->scene;
  return scene3d::mesh::prepare_frame(scene, model->top, figure_view(*model));
}

// The render worker's preparation of the idle figure's frame at Home from
// the source the UI thread took, its tangent frames built by the frame
// before: an idle step, whose mesh, materials and textures stay.
void figure_prepare(benchmark::State& state, bool layered) {
  const auto model = dori_ui::skin3d::idle::idle_model(figure_skin(layered), false, false);
  scene3d::Scene3D scene = model->scene;
  const scene3d::FrameSource source = scene3d::mesh::take_frame_source(scene, model->top, figure_view(*model), true);
  benchmark::DoNotOptimize(scene3d::mesh::prepare_frame(source));
  for (auto _ : state) benchmark::DoNotOptimize(scene3d::mesh::prepare_frame(source));
  state.counters["triangles"] = static_cast<double>(scene3d::mesh::prepare_frame(source).triangles.size());
}
void BM_FigurePrepare(benchmark::State& state) { figure_prepare(state, false); }
BENCHMARK(BM_FigurePrepare)->Unit(benchmark::kMicrosecond);
void BM_LayeredFigurePrepare(benchmark::State& state) { figure_prepare(state, true); }
BENCHMARK(BM_LayeredFigurePrepare)->Unit(benchmark::kMicrosecond);

// What the UI thread spends on an idle step's test of how far the picture
// would move (half a device pixel or more is drawn): the layered figure
// turned by a degree between two sources.
void BM_LayeredFigureShift(benchmark::State& state) {
  const auto model = dori_ui::skin3d::idle::idle_model(figure_skin(true), false, false);
  scene3d::Scene3D scene = model->scene;
  const scene3d::FrameSource before = scene3d::mesh::take_frame_source(scene, model->top, figure_view(*model), true);
  scene.transforms.at(model->yaw) = scene3d::NodeTransform::rotation(1, {0, 0, 0}, {0, 1, 0});
  const scene3d::FrameSource after = scene3d::mesh::take_frame_source(scene, model->top, figure_view(*model), true);
  for (auto _ : state) benchmark::DoNotOptimize(scene3d::picture_shift(before, after));
  state.counters["pixels"] = scene3d::picture_shift(before, after).value_or(-1);
}
BENCHMARK(BM_LayeredFigureShift)->Unit(benchmark::kMicrosecond);

// The pixels this rasteriser tests and shades in one drawing of the frame,
// in bands as the frame's rows, the triangles it passes over and the pixels
// shaded from their triangle's one texel.
scene3d::raster::BandCounts figure_counts(const scene3d::PreparedFrame& frame) {
  const std::size_t width = frame.pixel_width, n = width * frame.pixel_height;
  std::vector<std::uint32_t> samples(n * 4), depth(n * 4), output(n);
  scene3d::raster::RasterShared shared;
  shared.frame = &frame;
  shared.fill_argb = scene3d::raster::rgba_to_argb(frame.fill);
  shared.bands.push_back({samples, depth, 0, output});
  scene3d::raster::rasterize(shared);
  return {shared.tested, shared.shaded, shared.passed_over, shared.one_texel};
}

// How the figure's materials shine: as the skin does, with the highlight
// the worn items have, or glowing with their own texture as the wings'
// sprites do.
enum class Shine { kSkin, kHighlight, kGlow };

scene3d::PreparedFrame shining(scene3d::PreparedFrame frame, Shine shine) {
  for (auto& material : frame.materials) {
    auto shiny = std::make_shared<scene3d::PhongMaterial>(*material);
    if (shine == Shine::kHighlight) {
      shiny->specular = scene3d::Rgba{30.0 / 255, 30.0 / 255, 30.0 / 255, 1};
      shiny->specular_power = 32;
    } else if (shine == Shine::kGlow) {
      shiny->self_illumination_map = shiny->diffuse_map;
    }
    material = std::move(shiny);
  }
  return frame;
}

void figure_raster(benchmark::State& state, bool layered, bool reference, const char* threads = "1",
                   bool sse2 = false, Shine shine = Shine::kSkin) {
  set_threads(threads);
  const scene3d::PreparedFrame frame = shining(figure_frame(layered), shine);
  scene3d::raster::use_reference_for_tests(reference);
  scene3d::raster::use_at_most_for_tests(sse2 ? scene3d::raster::Instructions::kSse2
                                              : scene3d::raster::Instructions::kAvx512);
  for (auto _ : state) benchmark::DoNotOptimize(scene3d::render_cpu(frame));
  scene3d::raster::use_reference_for_tests(false);
  scene3d::raster::use_at_most_for_tests(scene3d::raster::Instructions::kAvx512);
  state.counters["triangles"] = static_cast<double>(frame.triangles.size());
  if (!reference) {
    // Time a shaded pixel, over all the frame's work.
    const scene3d::raster::BandCounts counts = figure_counts(frame);
    state.counters["tested"] = static_cast<double>(counts.tested);
    state.counters["shaded"] = static_cast<double>(counts.shaded);
    state.counters["one_texel"] = static_cast<double>(counts.one_texel);
    state.counters["passed_over"] = static_cast<double>(counts.passed_over);
    state.counters["a_shaded"] = benchmark::Counter(static_cast<double>(counts.shaded),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  }
  unsetenv("DORI_3D_THREADS");
  scene3d::view::reset_render_threads_for_tests();
}
void BM_FigureReference(benchmark::State& state) { figure_raster(state, false, true); }
BENCHMARK(BM_FigureReference)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_Figure(benchmark::State& state) { figure_raster(state, false, false); }
BENCHMARK(BM_Figure)->Unit(benchmark::kMicrosecond)->UseRealTime();
// The bands' code for every x86-64 processor, where AVX2 would be taken.
void BM_FigureSse2(benchmark::State& state) { figure_raster(state, false, false, "1", true); }
BENCHMARK(BM_FigureSse2)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Six band threads, the processor time of all of them.
void BM_FigureReference6Threads(benchmark::State& state) { figure_raster(state, false, true, "6"); }
BENCHMARK(BM_FigureReference6Threads)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
void BM_Figure6Threads(benchmark::State& state) { figure_raster(state, false, false, "6"); }
BENCHMARK(BM_Figure6Threads)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
// Two band threads, as on a two-core machine.
void BM_Figure2Threads(benchmark::State& state) { figure_raster(state, false, false, "2"); }
BENCHMARK(BM_Figure2Threads)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
// The render worker's frame on `threads` band threads: the picture made
// and drawn while the one before is still shown, which goes once the next
// is there; with `idle`, the threads stand idle that long before each
// frame (not timed), as between the idle figure's steps at 30 a second in
// the window, where each frame starts on cores that slept.
void figure_picture(benchmark::State& state, const char* threads,
                    std::chrono::milliseconds idle = std::chrono::milliseconds(0), bool layered = false) {
  set_threads(threads);
  const scene3d::PreparedFrame frame = figure_frame(layered);
  std::optional<dori_ui::image::Image> shown;
  for (auto _ : state) {
    if (idle.count() > 0) {
      state.PauseTiming();
      std::this_thread::sleep_for(idle);
      state.ResumeTiming();
    }
    scene3d::CpuPicture next = scene3d::render_cpu_picture(frame);
    benchmark::DoNotOptimize(next.picture);
    shown = std::move(next.picture);
  }
  unsetenv("DORI_3D_THREADS");
  scene3d::view::reset_render_threads_for_tests();
}
void BM_FigurePicture2Threads(benchmark::State& state) { figure_picture(state, "2"); }
BENCHMARK(BM_FigurePicture2Threads)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
// The same with the band threads kept from frame to frame, as the render
// worker draws.
void workers_figure_picture(benchmark::State& state, const char* threads,
                            std::chrono::milliseconds idle = std::chrono::milliseconds(0), bool layered = false) {
  scene3d::keep_band_threads_on_this_thread(true);
  figure_picture(state, threads, idle, layered);
  scene3d::release_render_buffers();
  scene3d::keep_band_threads_on_this_thread(false);
}
void BM_WorkersFigurePicture2Threads(benchmark::State& state) { workers_figure_picture(state, "2"); }
BENCHMARK(BM_WorkersFigurePicture2Threads)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
// The worker's frame on its own thread alone, as on a one-core machine.
void BM_WorkersFigurePicture1Thread(benchmark::State& state) { workers_figure_picture(state, "1"); }
BENCHMARK(BM_WorkersFigurePicture1Thread)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
// The worker's frame 30 ms after the one before, as the window's idle
// steps come, on two band threads and on one.
void BM_WorkersFigurePictureAfterIdle2Threads(benchmark::State& state) {
  workers_figure_picture(state, "2", std::chrono::milliseconds(30));
}
BENCHMARK(BM_WorkersFigurePictureAfterIdle2Threads)
    ->Iterations(60)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
void BM_WorkersFigurePictureAfterIdle1Thread(benchmark::State& state) {
  workers_figure_picture(state, "1", std::chrono::milliseconds(30));
}
BENCHMARK(BM_WorkersFigurePictureAfterIdle1Thread)
    ->Iterations(60)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// The same with the layered skin.
void BM_LayeredWorkersFigurePicture1Thread(benchmark::State& state) {
  workers_figure_picture(state, "1", std::chrono::milliseconds(0), true);
}
BENCHMARK(BM_LayeredWorkersFigurePicture1Thread)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
void BM_LayeredWorkersFigurePictureAfterIdle2Threads(benchmark::State& state) {
  workers_figure_picture(state, "2", std::chrono::milliseconds(30), true);
}
BENCHMARK(BM_LayeredWorkersFigurePictureAfterIdle2Threads)
    ->Iterations(60)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
void BM_LayeredWorkersFigurePictureAfterIdle1Thread(benchmark::State& state) {
  workers_figure_picture(state, "1", std::chrono::milliseconds(30), true);
}
BENCHMARK(BM_LayeredWorkersFigurePictureAfterIdle1Thread)
    ->Iterations(60)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// Every material with a worn item's highlight, or glowing.
void BM_FigureHighlight(benchmark::State& state) { figure_raster(state, false, false, "1", false, Shine::kHighlight); }
BENCHMARK(BM_FigureHighlight)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_FigureGlow(benchmark::State& state) { figure_raster(state, false, false, "1", false, Shine::kGlow); }
BENCHMARK(BM_FigureGlow)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_LayeredFigureReference(benchmark::State& state) { figure_raster(state, true, true); }
BENCHMARK(BM_LayeredFigureReference)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_LayeredFigure(benchmark::State& state) { figure_raster(state, true, false); }
BENCHMARK(BM_LayeredFigure)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The Locker's turning figure with "Full look" at its stage's 378 x 452
// (the built-in skin, nothing worn): one frame at each of eight turns, an
// eighth of a turn apart, as its steps draw it all the way round.
std::vector<scene3d::PreparedFrame> locker_frames(bool layered) {
  const std::vector<std::uint8_t> png = figure_skin(layered);
  dori_ui::ui::Ui ui;
  std::vector<scene3d::PreparedFrame> frames;
  for (int turn = 0; turn < 8; ++turn) {
    dori_ui::skin3d::ViewerOptions options;
    options.yaw = 25 + 45 * turn;
    options.auto_rotate = false;
    const auto host = dori_ui::skin3d::create_viewer_with(ui, png, false, std::move(options));
    const auto viewer = scene3d::view::viewer_handle_of(ui, *host);
    scene3d::ViewParams view;
    view.width = 378;
    view.height = 452;
    view.antialias = true;
    const scene3d::view::SubScene::Borrow state = viewer->sub_scene->borrow();
    view.camera = state->camera;
    frames.push_back(scene3d::mesh::prepare_frame(state->scene, state->root, view));
  }
  return frames;
}

// A frame of the Locker's figure (the time of all eight over eight).
void locker_figure(benchmark::State& state, bool layered) {
  set_threads("1");
  const std::vector<scene3d::PreparedFrame> frames = locker_frames(layered);
  for (auto _ : state) {
    for (const scene3d::PreparedFrame& frame : frames) benchmark::DoNotOptimize(scene3d::render_cpu(frame));
  }
  scene3d::raster::BandCounts counts{};
  for (const scene3d::PreparedFrame& frame : frames) {
    const scene3d::raster::BandCounts one = figure_counts(frame);
    counts.tested += one.tested;
    counts.shaded += one.shaded;
    counts.passed_over += one.passed_over;
    counts.one_texel += one.one_texel;
  }
  const auto n = static_cast<double>(frames.size());
  state.counters["triangles"] = static_cast<double>(frames.front().triangles.size());
  state.counters["tested"] = static_cast<double>(counts.tested) / n;
  state.counters["shaded"] = static_cast<double>(counts.shaded) / n;
  state.counters["one_texel"] = static_cast<double>(counts.one_texel) / n;
  state.counters["a_frame"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  state.counters["a_shaded"] = benchmark::Counter(static_cast<double>(counts.shaded),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
  unsetenv("DORI_3D_THREADS");
  scene3d::view::reset_render_threads_for_tests();
}
void BM_LockerFigure(benchmark::State& state) { locker_figure(state, false); }
BENCHMARK(BM_LockerFigure)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_LayeredLockerFigure(benchmark::State& state) { locker_figure(state, true); }
BENCHMARK(BM_LayeredLockerFigure)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(
      argc, argv,
      {{"prepare vs raster, scale 1", "BM_Prepare1", "BM_Raster6Threads1"},
       {"prepare vs raster, scale 2", "BM_Prepare2", "BM_Raster6Threads2"},
       {"repaint vs raster, scale 1", "BM_PlainRepaint1", "BM_Raster6Threads1"},
       {"repaint vs raster, scale 2", "BM_PlainRepaint2", "BM_Raster6Threads2"},
       {"6 vs 1 band threads, scale 1", "BM_Raster6Threads1", "BM_Raster1Thread1"},
       {"6 vs 1 band threads, scale 2", "BM_Raster6Threads2", "BM_Raster1Thread2"},
       {"thread starts vs a frame", "BM_BandThreadStarts", "BM_Raster6Threads1"},
       {"cached vs first frame", "BM_Prepare1", "BM_FirstFramePrepare"},
       {"rows' spans vs whole bounds, 1 thread", "BM_Raster1Thread1", "BM_Raster1ThreadWholeBounds1"},
       {"Home's figure, the worker's preparation vs the raster", "BM_FigurePrepare", "BM_Figure"},
       {"Home's figure, this rasteriser vs the reference", "BM_Figure", "BM_FigureReference"},
       {"Home's figure, with AVX2 (and AVX-512 where it runs) vs without", "BM_Figure", "BM_FigureSse2"},
       {"Home's figure on 6 band threads, this rasteriser vs the reference", "BM_Figure6Threads",
        "BM_FigureReference6Threads"},
       {"layered figure, this rasteriser vs the reference", "BM_LayeredFigure", "BM_LayeredFigureReference"},
       {"the worker's picture, 1 vs 2 band threads", "BM_WorkersFigurePicture1Thread",
        "BM_WorkersFigurePicture2Threads"},
       {"the worker's picture on 2 band threads, back to back vs 30 ms after the last",
        "BM_WorkersFigurePicture2Threads", "BM_WorkersFigurePictureAfterIdle2Threads"},
       {"the worker's picture 30 ms after the last, 1 vs 2 band threads",
        "BM_WorkersFigurePictureAfterIdle1Thread", "BM_WorkersFigurePictureAfterIdle2Threads"},
       {"the layered figure's picture 30 ms after the last, 1 vs 2 band threads",
        "BM_LayeredWorkersFigurePictureAfterIdle1Thread", "BM_LayeredWorkersFigurePictureAfterIdle2Threads"},
       {"the Locker's figure, the built-in vs the layered skin", "BM_LockerFigure", "BM_LayeredLockerFigure"}});
}
