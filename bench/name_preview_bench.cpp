// Name previews in a 1280 x 800 window: a frame in which the editor's 57
// previews each paint (then the window repaints) against a plain repaint of
// the same window; one frame of a 16-letter name per effect against the
// solid effect, with the allocations of a frame and of its letters (a
// 16-letter frame against a 1-letter one); a pulse with the render gate
// closed against one with it open; and the frame timers after 100 page
// rebuilds.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "allocations.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/shared/name_style.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/locker/effects.hpp"
#include "dori/launcher/screens/locker/name_preview.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "ratio_reporter.hpp"
#include "window_painter.hpp"

namespace {

using dori_ui::node::NodeId;
namespace locker = dori_launcher::screens::locker;
namespace name_style = dori_core::shared::name_style;

locker::effects::StyleSource source_of(name_style::NameStyle style) {
  return std::make_shared<const std::function<std::optional<name_style::NameStyle>()>>([style] { return style; });
}

// The editor's count of previews, 120 x 24 at size 15, in a flow of the window.
struct Page {
  dori_ui::ui::Ui ui;
  NodeId flow;
  std::size_t window = 0;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1280, 800);
  std::uint64_t now = 0;

  Page() {
    dori_launcher::res::register_fonts();
    dori_ui::render_gate::gate().effective = true;
    flow = ui.flow_pane({}, 4, 4);
    dori_ui::ui::WindowSpec spec;
    spec.width = 1280;
    spec.height = 800;
    window = ui.open_window(spec, flow);
    build();
    for (int i = 0; i < 3; ++i) dori_ui::anim::pulse(ui, true);
  }
  void build() {
    std::vector<NodeId> previews;
    const auto& presets = name_style::presets();
    for (std::size_t i = 0; i < 57; ++i) {
      previews.push_back(locker::name_preview::create(ui, "Aspen_21", source_of(presets[i % presets.size()].style),
                                                      false, 15, 120));
    }
    ui.replace_children(flow, previews);
    ui.layout();
  }
  void repaint() {
    ui.windows()[window].full_repaint = true;
    ui.repaint_window(window, surface->canvas());
  }
  // Every preview's timer called 40 ms on: each paints.
  void tick() {
    now += 40'000'000;
    std::vector<std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, std::uint64_t)>>> handlers;
    for (const auto& t : ui.frame_timers()) {
      if (t.slot != dori_ui::anim::kTimerFree && t.active && t.handler) handlers.push_back(t.handler);
    }
    for (const auto& h : handlers) (*h)(ui, now);
  }
};

void BM_PlainRepaint(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(page.ui, page.window);
    page.repaint();
  }
}
BENCHMARK(BM_PlainRepaint)->Unit(benchmark::kMicrosecond);

void BM_57PreviewsPaintThenRepaint(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    page.tick();
    page.repaint();
  }
}
BENCHMARK(BM_57PreviewsPaintThenRepaint)->Unit(benchmark::kMicrosecond);

// One frame of a preview 240 wide at size 18 in a window at scale 1, the
// "Dori" preset (bold, glow, an icon) with the effect of the argument; the
// per-effect table is read against its solid row (argument 0).
void frame(benchmark::State& state, const std::string& text) {
  dori_ui::ui::Ui ui;
  dori_launcher::res::register_fonts();
  dori_ui::ui::WindowSpec spec;
  spec.width = 300;
  spec.height = 100;
  const NodeId root = ui.flow_pane({}, 0, 0);
  ui.open_window(spec, root);
  name_style::NameStyle style = name_style::default_style();
  style.effect = static_cast<name_style::Effect>(state.range(0));
  const NodeId node = ui.canvas(240, 29).node;
  ui.insert_child(root, dori_ui::ui::Ui::kEnd, node);
  locker::effects::Preview preview(ui, text, source_of(style), node, 240, 18);
  locker::effects::render(preview, ui);  // the first frame
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = dori_bench::allocations();
    locker::effects::render(preview, ui);
    allocations += dori_bench::allocations() - before;
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_Frame16Letters(benchmark::State& state) { frame(state, "Aspen_21_Builder"); }
BENCHMARK(BM_Frame16Letters)->DenseRange(0, 20)->Unit(benchmark::kMicrosecond);

void BM_Frame1Letter(benchmark::State& state) { frame(state, "A"); }
BENCHMARK(BM_Frame1Letter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void pulse_with_gate(benchmark::State& state, bool open) {
  Page page;
  dori_ui::render_gate::gate().effective = open;
  for (int i = 0; i < 3; ++i) dori_ui::anim::pulse(page.ui, true);
  for (auto _ : state) dori_ui::anim::pulse(page.ui, true);
  const std::optional<double> wait = dori_ui::anim::pulse_wait_ms(page.ui);
  state.counters["next_pulse_ms"] = wait ? *wait : -1;
  dori_ui::render_gate::gate().effective = true;
}

void BM_PulseGateOpen(benchmark::State& state) { pulse_with_gate(state, true); }
BENCHMARK(BM_PulseGateOpen)->Unit(benchmark::kMicrosecond);

void BM_PulseGateClosed(benchmark::State& state) { pulse_with_gate(state, false); }
BENCHMARK(BM_PulseGateClosed)->Unit(benchmark::kMicrosecond);

void BM_100Rebuilds(benchmark::State& state) {
  for (auto _ : state) {
    Page page;
    const std::size_t first = page.ui.frame_timers().size();
    for (int i = 0; i < 100; ++i) page.build();
    dori_ui::anim::pulse(page.ui, true);
    state.counters["timers_after_first"] = static_cast<double>(first);
    state.counters["timers_after_100"] = static_cast<double>(page.ui.frame_timers().size());
  }
}
BENCHMARK(BM_100Rebuilds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("DORI_UI_HEADLESS", "", 1);
  return dori_bench::run_and_compare(
      argc, argv,
      {{"57 previews painting", "BM_PlainRepaint", "BM_57PreviewsPaintThenRepaint"},
       {"gate closed against open", "BM_PulseGateOpen", "BM_PulseGateClosed"}});
}
