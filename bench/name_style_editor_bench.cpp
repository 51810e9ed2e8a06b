// The name-style editor in a 1280 x 800 window with the launcher's style
// sheet: a preset card and an effect card clicked through the window's
// pointer routing (the editor with its 57 previews kept, its marks moved,
// laid out and the window repainted: the next presented frame) against a
// plain repaint of the same window, and beside them the editor built anew
// to its first frame (opening the NAME STYLE kind: the build, a frame pulse
// that draws what previews its budget allows, layout and repaint) with the
// slowest of the frames after it until every preview on screen is drawn; a
// drag in the
// saturation/value square (one pointer move, layout and repaint per frame)
// with the writes per second it causes; and the resident memory, live nodes
// and frame timers over 100 builds and over 100 preset clicks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/shared/name_style.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "installed_app.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "window_painter.hpp"

namespace {

using dori_ui::node::NodeId;
namespace editor = dori_launcher::screens::locker::name_style_editor;
namespace name_style = dori_core::shared::name_style;

std::size_t timers_in_use(const dori_ui::ui::Ui& ui) {
  std::size_t count = 0;
  for (const dori_ui::anim::FrameTimer& t : ui.frame_timers()) count += t.slot != dori_ui::anim::kTimerFree ? 1 : 0;
  return count;
}

struct Page {
  dori::testsupport::TempDir dir;
  // Not scripted: the previews draw their first frames as in a player's run.
  launcher_test::InstalledApp app{dir.path(), false};
  dori_ui::ui::Ui ui;
  NodeId host;
  std::size_t window = 0;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1280, 800);

  Page() {
    dori_launcher::res::register_fonts();
    dori_ui::render_gate::gate().effective = true;
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    editor::forget_remembered_style();
    host = ui.vbox({}, 18);
    ui.add_class(host, "root");
    dori_ui::ui::WindowSpec opening;
    opening.width = 1280;
    opening.height = 800;
    window = ui.open_window(opening, host);
    editor::apply(ui, name_style::default_style());
    build();
    fill_previews();
  }
  ~Page() {
    editor::flush_writes();
    editor::forget_remembered_style();
  }
  // The editor built anew, as opening the kind does.
  void build() { ui.replace_children(host, editor::panel(ui, "Aspen_21")); }
  void frame() {
    ui.layout();
    ui.windows()[window].full_repaint = true;
    ui.repaint_window(window, surface->canvas());
  }
  // A frame as the loop makes it: the pulse (the previews' frames), then
  // layout and repaint.
  void pulsed_frame() {
    dori_ui::anim::pulse(ui, false);
    frame();
  }
  // The previews that have drawn a frame.
  std::size_t drawn_previews() {
    std::size_t n = 0;
    for (const NodeId canvas : ui.lookup_all(host, "Canvas")) {
      const auto* c = ui.node(canvas)->kind.get<dori_ui::node::CanvasData>();
      n += c && c->image ? 1 : 0;
    }
    return n;
  }
  // Frames as the loop makes them until three in a row drew no new
  // preview: the slowest one in ms, and how many there were.
  std::pair<double, std::size_t> fill_previews() {
    double worst_ms = 0;
    std::size_t frames = 0;
    for (int still = 0; still < 3;) {
      const std::size_t before = drawn_previews();
      const auto start = std::chrono::steady_clock::now();
      pulsed_frame();
      worst_ms = std::max(worst_ms,
                          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      ++frames;
      still = drawn_previews() == before ? still + 1 : 0;
    }
    return {worst_ms, frames};
  }
  // A press and release of the primary button at the middle of the node.
  void click(NodeId node) {
    const dori_ui::ui::Bounds box = ui.bounds_in_window(node);
    const auto at = std::make_pair(box.x + box.width / 2, box.y + box.height / 2);
    dori_ui::event::handle_pointer_moved(ui, window, at);
    dori_ui::event::handle_pointer_button(ui, window, dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui, window, dori_ui::event::MouseButton::Primary, false, {});
  }
  // The i-th card of the PRESETS section, of all its cards.
  NodeId preset_card(std::size_t i) {
    const auto cards = ui.children(ui.children(ui.children(host)[1])[1]);
    return cards[i % cards.size()];
  }
  // The i-th of the 21 effect cards.
  NodeId effect_card(std::size_t i) {
    const auto cards = ui.children(ui.children(ui.children(ui.children(host)[2])[1])[0]);
    return cards[i % cards.size()];
  }
  NodeId square() {
    const NodeId colours = ui.children(ui.children(host)[3])[1];
    return ui.children(ui.children(colours)[1])[0];
  }
};

void BM_PlainRepaint(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(page.ui, page.window);
    page.frame();
  }
}
BENCHMARK(BM_PlainRepaint)->Unit(benchmark::kMillisecond);

void BM_PresetClick(benchmark::State& state) {
  Page page;
  std::size_t i = 0;
  for (auto _ : state) {
    page.click(page.preset_card(++i));
    page.frame();
  }
}
BENCHMARK(BM_PresetClick)->Unit(benchmark::kMillisecond);

void BM_EffectClick(benchmark::State& state) {
  Page page;
  std::size_t i = 0;
  for (auto _ : state) {
    page.click(page.effect_card(++i));
    page.frame();
  }
}
BENCHMARK(BM_EffectClick)->Unit(benchmark::kMillisecond);

// The editor built anew to its first frame: what opening the kind costs,
// and what every card click cost while it rebuilt the editor. Also reports
// the slowest frame after it until no more previews draw, and the previews
// drawn by then.
void BM_Build(benchmark::State& state) {
  Page page;
  const auto& presets = name_style::presets();
  std::size_t i = 0;
  double worst_ms = 0;
  std::size_t drawn = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    editor::apply(page.ui, presets[++i % presets.size()].style);
    page.build();
    page.pulsed_frame();
    state.PauseTiming();
    const auto [worst, filled] = page.fill_previews();
    worst_ms = std::max(worst_ms, worst);
    frames += filled;
    drawn = page.drawn_previews();
    state.ResumeTiming();
  }
  state.counters["worst_fill_frame_ms"] = worst_ms;
  state.counters["previews_drawn"] = static_cast<double>(drawn);
  state.counters["fill_frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

// One pointer move of a drag across the square per frame.
void BM_SquareDragFrame(benchmark::State& state) {
  Page page;
  const dori_ui::ui::Bounds box = page.ui.bounds_in_window(page.square());
  dori_ui::event::handle_pointer_moved(page.ui, page.window, std::make_pair(box.x + 2, box.y + 2));
  dori_ui::event::handle_pointer_button(page.ui, page.window, dori_ui::event::MouseButton::Primary, true, {});
  editor::flush_writes();
  const std::size_t before = editor::writes();
  const auto start = std::chrono::steady_clock::now();
  std::size_t step = 0;
  for (auto _ : state) {
    const double f = static_cast<double>(++step % 100) / 100;
    dori_ui::event::handle_pointer_moved(page.ui, page.window,
                                         std::make_pair(box.x + f * box.width, box.y + (1 - f) * box.height));
    page.frame();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  dori_ui::event::handle_pointer_button(page.ui, page.window, dori_ui::event::MouseButton::Primary, false, {});
  state.counters["writes_per_s"] = static_cast<double>(editor::writes() - before) / std::max(seconds, 1e-9);
}
BENCHMARK(BM_SquareDragFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The resident memory, live nodes and frame timers before and after 100
// changes of the style, back at the default; `Clicks` clicks preset cards,
// else the editor is built anew.
template <bool Clicks>
void BM_100Changes(benchmark::State& state) {
  for (auto _ : state) {
    Page page;
    const auto& presets = name_style::presets();
    const long rss_first = dori_bench::resident_kib();
    const std::size_t nodes_first = page.ui.live_count();
    const std::size_t timers_first = timers_in_use(page.ui);
    for (std::size_t i = 1; i <= 100; ++i) {
      if (Clicks) {
        page.click(page.preset_card(i));
      } else {
        editor::apply(page.ui, presets[i % presets.size()].style);
        page.build();
      }
      page.frame();
    }
    if (Clicks) {
      page.click(page.preset_card(0));
    } else {
      editor::apply(page.ui, name_style::default_style());
      page.build();
    }
    page.frame();
    state.counters["rss_kib_first"] = static_cast<double>(rss_first);
    state.counters["rss_kib_after_100"] = static_cast<double>(dori_bench::resident_kib());
    state.counters["nodes_first"] = static_cast<double>(nodes_first);
    state.counters["nodes_after_100"] = static_cast<double>(page.ui.live_count());
    state.counters["timers_first"] = static_cast<double>(timers_first);
    state.counters["timers_after_100"] = static_cast<double>(timers_in_use(page.ui));
  }
}
void BM_100Builds(benchmark::State& state) { BM_100Changes<false>(state); }
void BM_100PresetClicks(benchmark::State& state) { BM_100Changes<true>(state); }
BENCHMARK(BM_100Builds)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_100PresetClicks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("DORI_UI_HEADLESS", "", 1);
  return dori_bench::run_and_compare(argc, argv,
                                     {{"preset click against a plain repaint", "BM_PlainRepaint", "BM_PresetClick"},
                                      {"effect click against a plain repaint", "BM_PlainRepaint", "BM_EffectClick"},
                                      {"the editor built to its first frame against a plain repaint",
                                       "BM_PlainRepaint", "BM_Build"},
                                      {"square drag frame against a plain repaint", "BM_PlainRepaint",
                                       "BM_SquareDragFrame"}});
}
