// The top bar's search over 200 profiles and 100 saved servers, each case
// one frame as the loop makes it (tasks, layout, the repaint of what
// changed): a keystroke (filtering the index, building the rows shown,
// laying out, painting), opening the popup, and one caret blink with the
// popup open; against a plain full repaint of the same 1240 x 790 window
// with the popup open, measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/shell/home_search.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace search = dori_launcher::shell::home_search;
using dori_ui::node::NodeId;

constexpr double kWidth = 1240;
constexpr double kHeight = 790;

search::SearchData data() {
  search::SearchData d;
  for (int i = 0; i < 200; ++i) {
    dori_core::instance::Instance p;
    p.id = "profile-" + std::to_string(i);
    p.name = "Profile " + std::to_string(i);
    p.mc_version = i % 2 ? "1.21.4" : "1.20.1";
    p.created_at_epoch_millis = i;
    d.profiles.push_back(p);
    d.targets.push_back({p, std::nullopt});
  }
  for (int i = 0; i < 100; ++i) {
    dori_core::settings::SavedServer s;
    s.name = "Server " + std::to_string(i);
    s.host = "play" + std::to_string(i) + ".example.net";
    s.port = 25565;
    s.instance_id = "profile-" + std::to_string(i);
    d.servers.push_back(s);
  }
  return d;
}

struct Window {
  dori_ui::ui::Ui ui;
  NodeId field;
  std::unique_ptr<dori_canvas::gfx::Surface> surface =
      dori_canvas::gfx::Surface::make(static_cast<int>(kWidth), static_cast<int>(kHeight));

  void build() {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    dori_launcher::res::register_fonts();
    const std::vector<search::SearchEntry> index = search::build_index(data());
    field = search::create(ui, [index](dori_ui::ui::Ui&, NodeId) { return index; });
    const NodeId page = ui.region();
    ui.set_vgrow(page, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
    const NodeId root = ui.vbox({field, page}, 8);
    ui.add_class(root, "root");
    dori_ui::ui::Window w;
    w.root = root;
    w.width = kWidth;
    w.height = kHeight;
    w.system_focus = true;
    ui.windows().push_back(std::move(w));
    ui.layout();
    ui.focus(field);
    ui.run_posted_tasks();
    ui.set_text(field, "pr");
    frame();
    full_repaint();
  }

  void full_repaint() {
    ui.windows()[0].full_repaint = true;
    ui.repaint_window(0, surface->canvas());
  }

  // One frame: the posted tasks, the layout and the repaint of what
  // changed; gives the repainted pixels.
  double frame() {
    ui.run_posted_tasks();
    ui.layout();
    const auto area = ui.repaint_window(0, surface->canvas());
    return area ? area->width() * area->height() : 0;
  }
};

Window* window = nullptr;

void keystroke(benchmark::State& state) {
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    window->ui.set_text(window->field, longer ? "pro" : "pr");
    window->frame();
  }
}
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond);

// Down from a closed popup opens it with every entry again.
void open_popup(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    window->ui.close_popup(window->ui.popups().back().handle);
    window->frame();
    state.ResumeTiming();
    search::refresh(window->ui, window->field);
    window->frame();
  }
}
BENCHMARK(open_popup)->Unit(benchmark::kMillisecond);

// The caret's next turn with the popup open and nothing else changing:
// the frame that shows it, and the pixels it repaints.
void caret_blink(benchmark::State& state) {
  double area = 0;
  for (auto _ : state) {
    state.PauseTiming();
    window->frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(520));
    state.ResumeTiming();
    area = window->frame();
  }
  state.counters["repainted_px"] = area;
}
BENCHMARK(caret_blink)->Unit(benchmark::kMillisecond)->Iterations(8);

void repaint(benchmark::State& state) {
  for (auto _ : state) window->full_repaint();
}
BENCHMARK(repaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto app = std::make_shared<dori_launcher::app::App>(dori_launcher::app::AppParts{});
  dori_launcher::app::detail::install_app(app);
  Window w;
  w.build();
  window = &w;
  const auto nodes = search::popup_nodes(w.ui, w.field);
  std::printf("search: %zu results for \"pr\", %zu rows built, at %.0fx%.0f\n", search::result_count(w.ui, w.field),
              nodes ? w.ui.children(nodes->second).size() : 0, kWidth, kHeight);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("search keystroke", "repaint", "keystroke");
  reporter.print_ratio("opening the search", "repaint", "open_popup");
  reporter.print_ratio("a caret blink with the popup open", "repaint", "caret_blink");
  benchmark::Shutdown();
  dori_launcher::app::detail::forget_app();
  return 0;
}
