// Painting a launcher page of about 2,000 nodes at 1280 x 800 in software:
// the first full paint (empty effect layer cache), a repaint after one
// button's hover state changed (only that button's area), and a full
// repaint of the unchanged page with its shadows (layer cache warm).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"

namespace {

using dori_ui::node::Kind;
using dori_ui::node::KindTag;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr double kWidth = 1280;
constexpr double kHeight = 800;

constexpr const char* kSheet = R"(
.page { -fx-background-color: #14161c; -fx-padding: 8; -fx-spacing: 4; }
.row { -fx-spacing: 6; }
.card-back { -fx-background-color: #262a35; -fx-background-radius: 6; -fx-border-color: #3a4050;
             -fx-border-radius: 6; -fx-border-width: 1;
             -fx-effect: dropshadow(gaussian, rgba(0,0,0,0.5), 8, 0, 0, 3); }
.art { -fx-background-color: linear-gradient(to bottom, #5060a0, #202840); -fx-background-radius: 4; }
.chip { -fx-background-color: #334; -fx-background-radius: 50%; }
.button { -fx-background-color: #3b6fd8; -fx-background-radius: 4; }
.button:hover { -fx-background-color: #5a8cf0; }
.meta { -fx-border-color: #556; -fx-border-width: 1; -fx-border-style: dashed; }
)";

struct Page {
  Ui ui;
  NodeId root;
  std::size_t nodes = 0;
  std::vector<NodeId> buttons;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1280, 800);

  NodeId box(std::string_view cls, double w, double h) {
    const NodeId id = ui.create(Kind(), "Region", {std::string(cls)});
    ui.set_pref_size(id, w, h);
    ++nodes;
    return id;
  }

  void build() {
    ui.add_stylesheet("page.css", kSheet);
    std::vector<NodeId> rows;
    for (int r = 0; r < 40; ++r) {
      std::vector<NodeId> cards;
      for (int c = 0; c < 10; ++c) {
        const NodeId button = box("button", 30, 10);
        buttons.push_back(button);
        // The shadowed backing is a leaf under the card's content, so its
        // picture is cached.
        const NodeId content = ui.hbox({box("art", 16, 12), box("chip", 12, 12), box("meta", 24, 8), button}, 3);
        const NodeId card = ui.create(Kind::plain(KindTag::StackPane), "StackPane", {"card"},
                                      {box("card-back", 118, 15), content});
        ui.set_pref_size(card, 118, 15);
        cards.push_back(card);
        nodes += 2;
      }
      rows.push_back(ui.hbox(cards, 6));
      ui.add_class(rows.back(), "row");
      ++nodes;
    }
    root = ui.vbox(rows, 4);
    ui.add_class(root, "page");
    ++nodes;
    dori_ui::ui::Window w;
    w.root = root;
    w.width = kWidth;
    w.height = kHeight;
    ui.windows().push_back(std::move(w));
    ui.layout();
    ui.repaint_window(0, surface->canvas());
  }

  void full_repaint() {
    ui.windows()[0].full_repaint = true;
    ui.repaint_window(0, surface->canvas());
  }
};

Page* page = nullptr;

void first_paint(benchmark::State& state) {
  for (auto _ : state) {
    page->ui.clear_paint_caches();
    page->full_repaint();
  }
}
BENCHMARK(first_paint)->Unit(benchmark::kMillisecond);

void hover_repaint(benchmark::State& state) {
  const NodeId button = page->buttons[page->buttons.size() / 2];
  bool on = false;
  for (auto _ : state) {
    on = !on;
    page->ui.set_pseudo_class(button, "hover", on);
    page->ui.layout();
    benchmark::DoNotOptimize(page->ui.repaint_window(0, page->surface->canvas()));
  }
}
BENCHMARK(hover_repaint)->Unit(benchmark::kMicrosecond);

void warm_frame(benchmark::State& state) {
  page->full_repaint();
  for (auto _ : state) page->full_repaint();
}
BENCHMARK(warm_frame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Page p;
  p.build();
  page = &p;
  std::printf("page: %zu nodes at %.0fx%.0f\n", p.nodes, kWidth, kHeight);

  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double first = reporter.seconds("first_paint");
  const double hover = reporter.seconds("hover_repaint");
  const double warm = reporter.seconds("warm_frame");
  if (first > 0 && hover > 0 && warm > 0) {
    std::printf("hover repaint: %.2f%% of a full paint (goal: under 10%%)\n", 100 * hover / first);
    std::printf("warm frame: %.1fx faster than the first (goal: at least 5x)\n", first / warm);
  }
  benchmark::Shutdown();
  return 0;
}
