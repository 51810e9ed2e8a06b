// The CPU 3-D path on a textured scene of 2,000 triangles at 300 x 400
// units, scale 1 and 2: preparing a frame (the UI thread's share) against
// rastering it (the worker's) and against a plain repaint of a window of
// that size; 1 against 6 band threads; what starting and joining the band
// threads costs; the first frame of a mesh (tangent frames built) against
// a cached one; rows' spans against every pixel of the bounds; and the
// resident memory once the worker has been idle.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/raster.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace scene3d = dori_ui::scene3d;

// A sphere-like grid of 1,000 quads (2,000 triangles) with a 64 x 64
// texture, an ambient and two point lights.
struct Stage {
  scene3d::Scene3D scene;
  scene3d::SceneNodeId root = 0;
  scene3d::SceneNodeId camera = 0;
  scene3d::MeshId mesh = 0;

  Stage() {
    root = scene.add_node(scene3d::Group{});
    scene3d::Mesh m;
    constexpr int kRings = 20, kSegments = 50;
    for (int r = 0; r <= kRings; ++r) {
      for (int s = 0; s <= kSegments; ++s) {
        const double a = M_PI * r / kRings, b = 2 * M_PI * s / kSegments;
        m.points.insert(m.points.end(), {static_cast<float>(3 * std::sin(a) * std::cos(b)),
                                         static_cast<float>(-3 * std::cos(a)),
                                         static_cast<float>(3 * std::sin(a) * std::sin(b))});
        m.tex_coords.insert(m.tex_coords.end(), {static_cast<float>(s) / kSegments, static_cast<float>(r) / kRings});
      }
    }
    for (int r = 0; r < kRings; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        const int a = r * (kSegments + 1) + s, b = a + kSegments + 1;
        m.faces.insert(m.faces.end(), {a, a, b, b, a + 1, a + 1, a + 1, a + 1, b, b, b + 1, b + 1});
      }
    }
    std::vector<std::uint32_t> checks(64 * 64);
    for (std::size_t i = 0; i < checks.size(); ++i) checks[i] = ((i / 64 / 8 + i % 64 / 8) % 2) ? 0xFFE0A020 : 0xFF2040C0;
    scene3d::PhongMaterial material;
    material.diffuse_map = scene3d::texture::from_image(64, 64, checks);
    material.specular = scene3d::Rgba{1, 1, 1, 1};
    mesh = scene.add_mesh(std::move(m));
    const scene3d::SceneNodeId view = scene.add_node(scene3d::MeshView{0, mesh, scene.add_material(material)});
    scene.node(view).translate = {0, 0, 10};
    scene.attach(root, view);
    scene.attach(root, scene.add_node(scene3d::AmbientLight{0.3, 0.3, 0.3}));
    for (const scene3d::Vec3& at : {scene3d::Vec3{-20, -20, -20}, scene3d::Vec3{20, -8, -20}}) {
      const scene3d::SceneNodeId light = scene.add_node(scene3d::PointLight{0.6, 0.6, 0.6, 1000, 1, 0, 0});
      scene.node(light).translate = at;
      scene.attach(root, light);
    }
    camera = scene.add_node(scene3d::Camera{40, 0.1, 100});
    scene.attach(root, camera);
  }

  scene3d::PreparedFrame prepare(double scale) {
    scene3d::ViewParams params;
    params.width = 300;
    params.height = 400;
    params.scale = scale;
    params.camera = camera;
    params.antialias = true;
    return scene3d::mesh::prepare_frame(scene, root, params);
  }
};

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
  scene3d::raster::visit_whole_bounds_for_tests(true);
  raster(state, "1", 1);
  scene3d::raster::visit_whole_bounds_for_tests(false);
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
  dori_ui::ui::Ui ui;
  Stage stage;
  const scene3d::CpuPixels pixels = scene3d::render_cpu(stage.prepare(scale));
  dori_ui::node::CanvasData picture;
  picture.width = 300;
  picture.height = 400;
  const dori_ui::node::NodeId canvas = ui.create(dori_ui::node::Kind(std::move(picture)), "Canvas", {"canvas"});
  ui.set_canvas_image(canvas, scene3d::frame_to_image(pixels.width, pixels.height, pixels.pixels));
  dori_ui::ui::WindowSpec spec;
  spec.width = 300;
  spec.height = 400;
  const std::size_t window = ui.open_window(spec, canvas);
  ui.set_window_scale(window, scale);
  ui.layout();
  const std::unique_ptr<dori_canvas::gfx::Surface> surface =
      dori_canvas::gfx::Surface::make(static_cast<int>(300 * scale), static_cast<int>(400 * scale));
  for (auto _ : state) {
    ui.windows()[window].full_repaint = true;
    benchmark::DoNotOptimize(ui.repaint_window(window, surface->canvas()));
  }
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
       {"rows' spans vs whole bounds, 1 thread", "BM_Raster1Thread1", "BM_Raster1ThreadWholeBounds1"}});
}
