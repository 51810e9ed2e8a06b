// 3-D viewports in a 1280 x 800 window: a frame pulse that renders 50
// invalidated SubScenes against a plain pulse of the same page, and the
// on-screen test a paced viewer makes each frame, for a viewer in a plain
// page against one inside a ScrollPane (allocations counted per test).
// Frames are empty (the camera is a group) and rendered in place as in a
// headless run: what is measured is the bookkeeping.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "allocations.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"

namespace {

using dori_ui::node::NodeId;
namespace view = dori_ui::scene3d::view;
namespace scene3d = dori_ui::scene3d;

// 50 cube viewers of 100 x 80 in a flow of the window, inside a ScrollPane
// when asked.
struct Viewers {
  dori_ui::ui::Ui ui;
  std::vector<std::shared_ptr<view::SubScene>> subs;
  NodeId page;

  explicit Viewers(bool scrolled) {
    view::set_defer_to_pulse(true);
    std::vector<NodeId> hosts;
    for (int i = 0; i < 50; ++i) {
      scene3d::Scene3D scene;
      const scene3d::SceneNodeId root = scene.add_node(scene3d::Group{});
      scene.attach(root, scene.add_node(scene3d::MeshView{0, scene.add_mesh(scene3d::box_mesh(1, 1, 1)),
                                                          scene.add_material({})}));
      subs.push_back(view::SubScene::create(ui, std::move(scene), root, root));
      ui.set_pref_size(subs.back()->host, 100, 80);
      hosts.push_back(subs.back()->host);
    }
    page = ui.flow_pane(hosts, 0, 0);
    dori_ui::ui::WindowSpec spec;
    spec.width = 1280;
    spec.height = 800;
    ui.open_window(spec, scrolled ? ui.scroll_pane(page) : page);
    for (int i = 0; i < 3; ++i) dori_ui::anim::pulse(ui, true);
  }
  ~Viewers() { view::set_defer_to_pulse(false); }
};

void BM_PlainPulse(benchmark::State& state) {
  Viewers v(false);
  for (auto _ : state) dori_ui::anim::pulse(v.ui, true);
}
BENCHMARK(BM_PlainPulse);

void BM_PulseRendering50SubScenes(benchmark::State& state) {
  Viewers v(false);
  for (auto _ : state) {
    for (const auto& sub : v.subs) view::SubScene::invalidate(sub, v.ui);
    dori_ui::anim::pulse(v.ui, true);
  }
}
BENCHMARK(BM_PulseRendering50SubScenes);

void on_screen(benchmark::State& state, bool scrolled) {
  Viewers v(scrolled);
  const NodeId viewer = v.subs[7]->host;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = dori_bench::allocations();
    benchmark::DoNotOptimize(dori_ui::render_gate::node_on_screen(v.ui, viewer));
    allocations += dori_bench::allocations() - before;
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_OnScreenInAPage(benchmark::State& state) { on_screen(state, false); }
BENCHMARK(BM_OnScreenInAPage);

void BM_OnScreenInAScrollPane(benchmark::State& state) { on_screen(state, true); }
BENCHMARK(BM_OnScreenInAScrollPane);

}  // namespace

int main(int argc, char** argv) {
  setenv("DORI_UI_HEADLESS", "", 1);
  return dori_bench::run_and_compare(argc, argv,
                                     {{"50 invalidated viewers", "BM_PlainPulse", "BM_PulseRendering50SubScenes"},
                                      {"On-screen test", "BM_OnScreenInAPage", "BM_OnScreenInAScrollPane"}});
}
