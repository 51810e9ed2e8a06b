// One keystroke in the top bar's search over 200 profiles and 100 saved
// servers (filtering the index, building every matching row anew, laying
// the window out) against a plain full repaint of the same 1240 x 790
// window with the popup open, measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/res.hpp"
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
    ui.windows().push_back(std::move(w));
    ui.layout();
    ui.set_text(field, "pr");
    ui.layout();
    full_repaint();
  }

  void full_repaint() {
    ui.windows()[0].full_repaint = true;
    ui.repaint_window(0, surface->canvas());
  }
};

Window* window = nullptr;

void keystroke(benchmark::State& state) {
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    window->ui.set_text(window->field, longer ? "pro" : "pr");
    window->ui.layout();
  }
}
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond);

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
  std::printf("search: %zu rows for \"pr\" at %.0fx%.0f\n", nodes ? w.ui.children(nodes->second).size() : 0, kWidth,
              kHeight);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("search keystroke", "repaint", "keystroke");
  benchmark::Shutdown();
  dori_launcher::app::detail::forget_app();
  return 0;
}
