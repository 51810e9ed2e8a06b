// The wings viewer's frames and rebuilds: one animation step of a preset
// wing with 40 particles and a rigged part, and its whole frame (step,
// preparation and CPU raster at 300 x 400) against a plain repaint of a
// window of that size; the render worker's share of a flying frame (the
// frame prepared from the source the UI thread took, the changed meshes'
// tangent frames built, and rastered) and of a step of no time (every
// mesh written again as it was) against the same of a frame whose meshes
// were left alone; a rebuild through set_look; and 200 switches between
// two wings with the scene's node, mesh, material and transform counts.

#include <benchmark/benchmark.h>

#include <optional>

#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"
#include "wings3d/wing_scene.hpp"

namespace {

namespace scene3d = dori_ui::scene3d;
namespace w3 = dori_ui::wings3d;
using scene3d::view::SubScene;

// "frost" (two sprite layers of 14 and 6 per part: 40 particles) on a
// rigged two-arm part and a plain grid part; "plain" as the other wing.
struct Viewer {
  wings3d_test::WingFolders folders{{"frost", "plain"}};
  dori_ui::ui::Ui ui;
  scene3d::SceneNodeId top = 0, camera = 0;
  w3::SubSceneHandle sub;
  w3::WingsHandle wings;

  Viewer() {
    folders.write_wing("frost", {wings3d_test::part_of(wings3d_test::two_arms()), wings3d_test::grid_part(8, -1)});
    folders.write_wing("plain", {wings3d_test::grid_part(8, 1), wings3d_test::grid_part(8, -1)});
    scene3d::Scene3D scene;
    top = scene.add_node(scene3d::Group{});
    camera = scene.add_node(scene3d::Camera{});
    scene.node(camera).translate = {0, -8, -60};
    scene.attach(top, camera);
    scene3d::add_viewer_lights(scene, top);
    std::tie(sub, wings) = w3::create(ui, folders.env, SubScene::create(ui, std::move(scene), top, camera), top);
    w3::load_wing_model(folders.env, "frost");  // the warm-up a card or figure runs first
    w3::load_wing_model(folders.env, "plain");
    w3::set_look(sub, wings, ui, "frost");
    wings->borrow()->mode = 2;
  }
  void step(float seconds = 1.0f / 60) { w3::animate(*wings->borrow(), sub->borrow()->scene, seconds); }
  scene3d::ViewParams params() const {
    scene3d::ViewParams p;
    p.width = 300;
    p.height = 400;
    p.camera = camera;
    p.antialias = true;
    return p;
  }
  scene3d::PreparedFrame prepare() { return scene3d::mesh::prepare_frame(sub->borrow()->scene, top, params()); }
  // What the UI thread hands the render worker.
  scene3d::FrameSource source() { return scene3d::mesh::take_frame_source(sub->borrow()->scene, top, params(), true); }
};

// The worker's share of a frame after a step of the given seconds (none:
// no step; 0: every mesh written again as it was): prepared from the
// source (and rastered).
void worker_frame(benchmark::State& state, std::optional<float> step, bool rastered) {
  Viewer v;
  v.step();
  (void)scene3d::mesh::prepare_frame(v.source());  // the first frame's tangent frames
  for (auto _ : state) {
    state.PauseTiming();
    if (step) v.step(*step);
    const scene3d::FrameSource source = v.source();
    state.ResumeTiming();
    if (rastered) {
      benchmark::DoNotOptimize(scene3d::render_cpu(scene3d::mesh::prepare_frame(source)));
    } else {
      benchmark::DoNotOptimize(scene3d::mesh::prepare_frame(source));
    }
  }
}
void BM_WorkerFlyingFrame(benchmark::State& state) { worker_frame(state, 1.0f / 60, true); }
BENCHMARK(BM_WorkerFlyingFrame)->Unit(benchmark::kMicrosecond);
void BM_WorkerStillFrame(benchmark::State& state) { worker_frame(state, std::nullopt, true); }
BENCHMARK(BM_WorkerStillFrame)->Unit(benchmark::kMicrosecond);
void BM_WorkerFlyingPrepare(benchmark::State& state) { worker_frame(state, 1.0f / 60, false); }
BENCHMARK(BM_WorkerFlyingPrepare)->Unit(benchmark::kMicrosecond);
void BM_WorkerRewrittenPrepare(benchmark::State& state) { worker_frame(state, 0.0f, false); }
BENCHMARK(BM_WorkerRewrittenPrepare)->Unit(benchmark::kMicrosecond);
void BM_WorkerStillPrepare(benchmark::State& state) { worker_frame(state, std::nullopt, false); }
BENCHMARK(BM_WorkerStillPrepare)->Unit(benchmark::kMicrosecond);

void BM_Animate(benchmark::State& state) {
  Viewer v;
  for (auto _ : state) v.step();
  const w3::WingsCell::Borrow w = v.wings->borrow();
  state.counters["particles"] = static_cast<double>(w->build.particles.size());
  state.counters["rigged"] = w->build.rigs && w->build.rigs->at(0) ? 1 : 0;
}
BENCHMARK(BM_Animate)->Unit(benchmark::kMicrosecond);

void BM_WholeFrame(benchmark::State& state) {
  Viewer v;
  for (auto _ : state) {
    v.step();
    benchmark::DoNotOptimize(scene3d::render_cpu(v.prepare()));
  }
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainRepaint(benchmark::State& state) {
  Viewer v;
  const scene3d::CpuPixels pixels = scene3d::render_cpu(v.prepare());
  dori_bench::PictureWindow window(300, 400, 1, scene3d::frame_to_image(pixels.width, pixels.height, pixels.pixels));
  for (auto _ : state) benchmark::DoNotOptimize(window.repaint());
}
BENCHMARK(BM_PlainRepaint)->Unit(benchmark::kMicrosecond);

// One rebuild: set_look with the other wing (models cached).
void BM_SetLook(benchmark::State& state) {
  Viewer v;
  bool frost = true;
  for (auto _ : state) {
    frost = !frost;
    w3::set_look(v.sub, v.wings, v.ui, frost ? "frost" : "plain");
  }
}
BENCHMARK(BM_SetLook)->Unit(benchmark::kMicrosecond);

// 200 switches between the two wings: what the scene holds after the first
// pair and after all of them.
void BM_TwoHundredSwitches(benchmark::State& state) {
  Viewer v;
  const auto counts = [&v] {
    const auto s = v.sub->borrow();
    return std::array<double, 4>{static_cast<double>(s->scene.nodes.size()), static_cast<double>(s->scene.meshes.size()),
                                 static_cast<double>(s->scene.materials.size()),
                                 static_cast<double>(s->scene.transforms.size())};
  };
  std::array<double, 4> first{}, last{};
  for (auto _ : state) {
    w3::set_look(v.sub, v.wings, v.ui, "plain");
    w3::set_look(v.sub, v.wings, v.ui, "frost");
    first = counts();
    for (int i = 0; i < 99; ++i) {
      w3::set_look(v.sub, v.wings, v.ui, "plain");
      w3::set_look(v.sub, v.wings, v.ui, "frost");
    }
    last = counts();
  }
  state.counters["nodes_first"] = first[0];
  state.counters["nodes_last"] = last[0];
  state.counters["meshes_first"] = first[1];
  state.counters["meshes_last"] = last[1];
  state.counters["materials_first"] = first[2];
  state.counters["materials_last"] = last[2];
  state.counters["transforms_per_switch"] = (last[3] - first[3]) / 198;
}
BENCHMARK(BM_TwoHundredSwitches)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dori_bench::run_and_compare(argc, argv,
                                     {{"repaint vs a step", "BM_PlainRepaint", "BM_Animate"},
                                      {"repaint vs a whole frame", "BM_PlainRepaint", "BM_WholeFrame"},
                                      {"worker: still vs flying frame", "BM_WorkerStillFrame", "BM_WorkerFlyingFrame"},
                                      {"worker: still vs flying preparation", "BM_WorkerStillPrepare",
                                       "BM_WorkerFlyingPrepare"},
                                      {"worker: still vs rewritten preparation", "BM_WorkerStillPrepare",
                                       "BM_WorkerRewrittenPrepare"},
                                      {"repaint vs a rebuild", "BM_PlainRepaint", "BM_SetLook"}});
}
