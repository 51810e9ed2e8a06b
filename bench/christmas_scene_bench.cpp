// The holiday scene of a 1280 x 800 chart view (a 427 x 267 grid): one tick
// (snow, smoke, the frame composed, its picture made and shown) against
// only making and showing a picture of the same frame, and against the 33 ms
// between ticks (goal under 4 ms); building the scene; and the ticks,
// running pulses and processor time of ten seconds of 33 ms pulses while
// the view is in a shown window, then minimised, then after its page left
// (goal 0 of each).

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/christmas_scene.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ridgeline_view/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_random.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace scene = dori_ui::christmas_scene;
using dori_ui::node::NodeId;

constexpr double kWidth = 1280, kHeight = 800;
constexpr auto kTick = std::chrono::microseconds(33'333);

// A scene ticked by hand on a fake clock, five seconds in, so that smoke
// is up.
struct Ticked {
  dori::testsupport::FakeClock clock;
  dori_ui::ui::Ui ui;
  scene::Step step{std::make_shared<scene::Scene>(scene::paint(kWidth, kHeight)), ui.image_view(std::nullopt),
                   std::make_shared<std::optional<dori::clock::SteadyTime>>()};

  Ticked() {
    dori_ui::seed_ui_random(2412);
    for (int i = 0; i < 150; ++i) tick();
  }
  void tick() {
    clock.advance(kTick);
    scene::tick(step, ui);
  }
};

void BM_ShowPicture(benchmark::State& state) {
  Ticked t;
  for (auto _ : state) t.ui.set_image(t.step.view, scene::to_image(*t.step.scene));
}
BENCHMARK(BM_ShowPicture)->Unit(benchmark::kMicrosecond);

void BM_Tick(benchmark::State& state) {
  Ticked t;
  for (auto _ : state) t.tick();
  state.counters["puffs"] = static_cast<double>(t.step.scene->puffs.size());
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

void BM_Build(benchmark::State& state) {
  dori_ui::ui::Ui ui;
  for (auto _ : state) {
    const scene::BuiltScene built = scene::build(ui, kWidth, kHeight);
    state.PauseTiming();
    ui.remove_animation(built.animations[0]);
    ui.destroy(built.root);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

// The chart view with the holiday scene as the page of an open window.
struct ShownView {
  dori::testsupport::FakeClock clock;
  dori_ui::ui::Ui ui;
  NodeId host = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {}, {});
  NodeId view;
  std::shared_ptr<dori_ui::ridgeline_view::ViewState> state;
  std::size_t window = 0;

  ShownView() {
    dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{};
    view = dori_ui::ridgeline_view::View::create(ui, dori_ui::color::Color::parse("#D7262D"),
                                                 dori_ui::color::Color::parse("#0C0A0A"));
    state = dori_ui::ridgeline_view::View::state_of(ui, view);
    dori_ui::ridgeline_view::View::set_scene_builder(
        state, ui, std::make_shared<const std::function<scene::BuiltScene(dori_ui::ui::Ui&, double, double)>>(
                       scene::build));
    dori_ui::ui::WindowSpec shape;
    shape.width = kWidth;
    shape.height = kHeight;
    ui.insert_child(host, dori_ui::ui::Ui::kEnd, view);
    window = ui.open_window(shape, host);
    ui.layout();
    ui.run_posted_tasks();
  }
  ~ShownView() { dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{}; }

  // The picture the scene shows now (0 before it is built and once the
  // view is gone).
  std::uint64_t picture() {
    if (!ui.live(state->stage)) return 0;
    for (const NodeId root : ui.node(state->stage)->children) {
      const dori_ui::node::Node* pane = ui.node(root);
      if (pane->children.size() != 1) continue;
      const auto* image_view = ui.node(pane->children[0])->kind.get<dori_ui::node::ImageViewData>();
      if (image_view && image_view->image) return image_view->image->id();
    }
    return 0;
  }
  // Ten seconds of pulses: how many showed a new picture, how many asked
  // for another pulse, and the processor milliseconds they took.
  struct Phase {
    int ticks = 0;
    int running = 0;
    double cpu_ms = 0;
  };
  Phase ten_seconds() {
    Phase phase;
    const std::clock_t start = std::clock();
    for (int p = 0; p < 300; ++p) {
      const std::uint64_t before = picture();
      clock.advance(kTick);
      if (dori_ui::anim::pulse(ui, false)) ++phase.running;
      if (picture() != before) ++phase.ticks;
    }
    phase.cpu_ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    return phase;
  }
  void minimize(bool on) {
    ui.windows()[window].minimized = on;
    ui.fire_with(window, dori_ui::event::kWindowMinimizedChanged);
  }
};

// Shown, minimised, shown again and then left as a page change leaves it
// (another page in its place, its nodes removed).
void BM_TenSecondsShownMinimisedLeft(benchmark::State& state) {
  ShownView::Phase shown, minimised, left;
  for (auto _ : state) {
    ShownView v;
    shown = v.ten_seconds();
    v.minimize(true);
    minimised = v.ten_seconds();
    v.minimize(false);
    v.ten_seconds();
    v.ui.replace_children(v.host, {v.ui.region()});
    left = v.ten_seconds();
  }
  for (const auto& [name, phase] : {std::pair{"shown", shown}, std::pair{"minimised", minimised}, std::pair{"left", left}}) {
    state.counters[std::string("ticks_") + name] = phase.ticks;
    state.counters[std::string("running_") + name] = phase.running;
    state.counters[std::string("cpu_ms_") + name] = phase.cpu_ms;
  }
}
BENCHMARK(BM_TenSecondsShownMinimisedLeft)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("showing a 427 x 267 picture vs a whole tick", "BM_ShowPicture", "BM_Tick");
  if (const double tick = reporter.seconds("BM_Tick"); tick > 0) {
    std::printf("a tick takes %.2f ms of the 33.33 ms between ticks (%.1f%%; goal under 4 ms)\n", tick * 1e3,
                tick * 3000);
  }
  benchmark::Shutdown();
  return 0;
}
