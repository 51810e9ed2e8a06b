// The OpenGL 3-D path on the X display's OpenGL (Mesa's llvmpipe under
// Xvfb, run with DORI_3D_GL_SOFTWARE=1 set here), against the CPU path in the
// same run: the 2,000-triangle scene at 300 x 400 drawn on the GPU (the UI
// thread's part of a GPU frame) against the CPU raster and the frame
// preparation (both on the render worker); reading back an empty
// 600 x 800 frame against a plain repaint of a 600 x 800 window; a shield
// viewer's frame against a plain repaint of its window; and the GL objects
// held 3 s after the last GPU frame, once the next paint has run; the idle
// figure at Home's 460 x 500 posed by OpenGL, with the built-in skin and
// the layered one (its processor time is the calling thread's: what Mesa
// does there, the draws' vertex work, set-up and binning, the resolve and
// the read back, with ours; llvmpipe's own threads are not counted).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/shield3d/shield.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/skin3d/model.hpp"
#include "figure_skins.hpp"
#include "gl_window.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"

namespace {

namespace scene3d = dori_ui::scene3d;
namespace gpu = dori_ui::scene3d::gpu;
using dori_bench::gpu_ready;
using dori_bench::PictureWindow;
using dori_bench::Stage;

// A GPU frame of the frame into a Canvas, as a paint draws it.
void gpu_frames(benchmark::State& state, const scene3d::PreparedFrame& frame) {
  if (!gpu_ready(state)) return;
  PictureWindow window(static_cast<double>(frame.pixel_width), static_cast<double>(frame.pixel_height), 1,
                       std::nullopt);
  for (auto _ : state) {
    gpu::queue_job(window.canvas, frame);
    gpu::draw_subscene(window.ui);
  }
  if (gpu::state() != gpu::State::Ready) state.SkipWithError("the GPU path failed");
}

void BM_GpuFrame(benchmark::State& state) {
  Stage stage;
  gpu_frames(state, stage.prepare(1));
}
BENCHMARK(BM_GpuFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CpuRaster(benchmark::State& state) {
  Stage stage;
  const scene3d::PreparedFrame frame = stage.prepare(1);
  for (auto _ : state) {
    const scene3d::CpuPixels pixels = scene3d::render_cpu(frame);
    benchmark::DoNotOptimize(scene3d::frame_to_image(pixels.width, pixels.height, pixels.pixels));
  }
}
BENCHMARK(BM_CpuRaster)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Prepare(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) benchmark::DoNotOptimize(stage.prepare(1));
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMicrosecond);

// An empty frame: clearing, resolving and reading 600 x 800 back.
void BM_Readback600x800(benchmark::State& state) {
  scene3d::PreparedFrame frame;
  frame.pixel_width = 600;
  frame.pixel_height = 800;
  frame.samples = 4;
  gpu_frames(state, frame);
}
BENCHMARK(BM_Readback600x800)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainRepaint600x800(benchmark::State& state) {
  std::vector<std::uint32_t> pixels(600 * 800, 0xFF336699);
  PictureWindow window(600, 800, 1, scene3d::frame_to_image(600, 800, pixels));
  for (auto _ : state) benchmark::DoNotOptimize(window.repaint());
}
BENCHMARK(BM_PlainRepaint600x800)->Unit(benchmark::kMicrosecond);

// The idle figure's first pose at Home, its meshes posed by OpenGL, frame
// after frame: after the first, no mesh is uploaded again.
void posed_figure(benchmark::State& state, bool layered) {
  if (!gpu_ready(state)) return;
  const auto model = dori_ui::skin3d::idle::idle_model(dori_bench::figure_skin_png(layered), false, false);
  scene3d::Scene3D scene = model->scene;
  scene3d::ViewParams view;
  view.width = 460;
  view.height = 500;
  view.camera = model->camera;
  view.antialias = true;
  const scene3d::FrameSource source = scene3d::mesh::take_frame_source(scene, model->top, view, true);
  PictureWindow window(460, 500, 1, std::nullopt);
  for (auto _ : state) {
    gpu::queue_job(window.canvas, source);
    gpu::draw_subscene(window.ui);
  }
  if (gpu::state() != gpu::State::Ready) state.SkipWithError("the GPU path failed");
  state.counters["uploaded_bytes_last_frame"] = static_cast<double>(gpu::held().uploaded_vertex_bytes);
}
void BM_PosedFigure(benchmark::State& state) { posed_figure(state, false); }
BENCHMARK(BM_PosedFigure)->Unit(benchmark::kMicrosecond);
void BM_PosedLayeredFigure(benchmark::State& state) { posed_figure(state, true); }
BENCHMARK(BM_PosedLayeredFigure)->Unit(benchmark::kMicrosecond);

// A 240 x 320 shield viewer of a 32 x 32 sheet with 4 glow frames, rendered
// in place (headless) frame after frame.
struct ShieldStage {
  PictureWindow host{240, 320, 1, std::nullopt};
  std::shared_ptr<dori_ui::shield3d::ShieldSpin> spin;
  std::uint64_t t = 0;

  ShieldStage() {
    setenv("DORI_UI_HEADLESS", "1", 1);
    dori_ui::scene3d::view::reset_render_in_place_for_tests();
    dori_ui::shield3d::Art art;
    art.mesh = dori_ui::skin3d::model::box_mesh(0, 0, 12, 20, 2, 32, 32);
    std::vector<std::uint32_t> sheet(32 * 32);
    for (std::size_t i = 0; i < sheet.size(); ++i) sheet[i] = i % 3 ? 0xFF23395B : 0xFFE0B040;
    art.sheet = dori_ui::shield3d::sheet_texture(32, 32, sheet, false);
    for (int k = 0; k < 4; ++k) art.glow_frames.push_back(dori_ui::shield3d::sheet_texture(32, 32, sheet, false));
    art.glow_period_ms = 100;
    spin = dori_ui::shield3d::create(host.ui, host.root, std::move(art));
    host.ui.layout();
    host.ui.run_posted_tasks();
  }
};

void BM_ShieldFrame(benchmark::State& state) {
  ShieldStage s;
  for (auto _ : state) {
    s.t += 16'000'000;
    s.spin->frame(s.host.ui, s.t);
    s.host.ui.run_posted_tasks();
    benchmark::DoNotOptimize(s.host.repaint());
  }
}
BENCHMARK(BM_ShieldFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ShieldPlainRepaint(benchmark::State& state) {
  ShieldStage s;
  for (auto _ : state) benchmark::DoNotOptimize(s.host.repaint());
}
BENCHMARK(BM_ShieldPlainRepaint)->Unit(benchmark::kMicrosecond);

// What the GPU caches hold after the frames, and 3 s later after the next
// paint without GPU jobs.
void BM_HeldAfterThreeSeconds(benchmark::State& state) {
  if (!gpu_ready(state)) return;
  Stage stage;
  PictureWindow window(300, 400, 1, std::nullopt);
  gpu::Held before, after;
  for (auto _ : state) {
    gpu::queue_job(window.canvas, stage.prepare(1));
    gpu::draw_subscene(window.ui);
    before = gpu::held();
    std::this_thread::sleep_for(std::chrono::milliseconds(3050));
    gpu::draw_subscene(window.ui);
    after = gpu::held();
  }
  const auto count = [](const gpu::Held& h) {
    return static_cast<double>(h.canvas_buffers + h.framebuffers + h.textures + (h.vertex_floats > 0 ? 1 : 0));
  };
  state.counters["objects_after_frame"] = count(before);
  state.counters["objects_after_3s"] = count(after);
}
BENCHMARK(BM_HeldAfterThreeSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("DORI_3D_GL_SOFTWARE", "1", 1);
  return dori_bench::run_and_compare(
      argc, argv,
      {{"GPU frame vs CPU raster (worker)", "BM_CpuRaster", "BM_GpuFrame"},
       {"worker's preparation vs the UI thread's GPU frame", "BM_Prepare", "BM_GpuFrame"},
       {"plain repaint vs readback, 600 x 800", "BM_PlainRepaint600x800", "BM_Readback600x800"},
       {"plain repaint vs shield frame", "BM_ShieldPlainRepaint", "BM_ShieldFrame"},
       {"the figure posed by OpenGL, built-in vs layered skin", "BM_PosedFigure", "BM_PosedLayeredFigure"}});
}
