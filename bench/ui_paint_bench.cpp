// Painting the launcher page of the style and layout benchmarks (about
// 2,000 nodes) at 1280 x 800 in software, its cards with drop shadows: the
// first full paint (no picture kept, of its nodes or of the window's still
// part), a repaint after one button's hover state changed (only around
// that button), and a full repaint of the unchanged page (what the window
// keeps warm), with the pictures it keeps.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"
#include "ui_page.hpp"

namespace {

using dori_bench::Page;
using dori_ui::node::NodeId;

constexpr double kWidth = 1280;
constexpr double kHeight = 800;

// Every card casts a shadow.
constexpr const char* kShadows = ".shadowed { -fx-effect: dropshadow(gaussian, rgba(0, 0, 0, 0.35), 12, 0, 0, 4); }\n";

struct Painted {
  Page page;
  NodeId button;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1280, 800);

  void build() {
    dori_bench::add_page_sheets(page.ui, dori_bench::generated_sheet() + kShadows);
    page.build();
    // The page column takes the width the rail leaves, as the shell's does.
    page.ui.set_hgrow(page.content, 2);
    dori_ui::ui::Window w;
    w.root = page.root;
    w.width = kWidth;
    w.height = kHeight;
    page.ui.windows().push_back(std::move(w));
    page.ui.layout();
    button = shown_button();
    page.ui.repaint_window(0, surface->canvas());
  }

  // The first card button wholly inside the window: the page column is
  // taller than the window and overflows it at the top too.
  NodeId shown_button() const {
    for (const NodeId b : page.ui.lookup_all(page.content, ".card-button")) {
      const dori_ui::ui::Bounds r = page.ui.bounds_in_window(b);
      if (r.x >= 0 && r.y >= 0 && r.x + r.width <= kWidth && r.y + r.height <= kHeight) return b;
    }
    return page.ui.lookup_all(page.hovered_card, "Button").front();
  }

  // The device pixels one hover change repaints.
  double hover_area() {
    double pixels = 0;
    for (const bool on : {true, false}) {
      page.ui.set_pseudo_class(button, "hover", on);
      page.ui.layout();
      if (const auto area = page.ui.repaint_window(0, surface->canvas())) pixels = area->width() * area->height();
    }
    return pixels;
  }

  void full_repaint() {
    page.ui.windows()[0].full_repaint = true;
    page.ui.repaint_window(0, surface->canvas());
  }
};

Painted* painted = nullptr;

void first_paint(benchmark::State& state) {
  for (auto _ : state) {
    // Nothing kept: no pictures, nor the window's pixels of its still part.
    painted->page.ui.clear_paint_caches();
    painted->page.ui.windows()[0].backdrop.reset();
    painted->full_repaint();
  }
}
BENCHMARK(first_paint)->Unit(benchmark::kMillisecond);

void hover_repaint(benchmark::State& state) {
  bool on = false;
  for (auto _ : state) {
    on = !on;
    painted->page.ui.set_pseudo_class(painted->button, "hover", on);
    painted->page.ui.layout();
    benchmark::DoNotOptimize(painted->page.ui.repaint_window(0, painted->surface->canvas()));
  }
}
BENCHMARK(hover_repaint)->Unit(benchmark::kMicrosecond);

void warm_frame(benchmark::State& state) {
  painted->full_repaint();
  for (auto _ : state) painted->full_repaint();
}
BENCHMARK(warm_frame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Painted p;
  p.build();
  painted = &p;
  std::printf("page: %zu nodes at %.0fx%.0f\n", p.page.nodes, kWidth, kHeight);
  std::printf("one hover change repaints %.0f device pixels\n", p.hover_area());

  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double first = reporter.seconds("first_paint");
  const double hover = reporter.seconds("hover_repaint");
  const double warm = reporter.seconds("warm_frame");
  std::printf("pictures kept after a warm frame: %zu, %.1f MB\n", p.page.ui.layer_cache().size(),
              static_cast<double>(p.page.ui.layer_cache().bytes()) / (1 << 20));
  if (first > 0 && hover > 0 && warm > 0) {
    std::printf("hover repaint: %.2f%% of a full paint (goal: under 10%%)\n", 100 * hover / first);
    std::printf("warm frame: %.1fx faster than the first (goal: at least 5x)\n", first / warm);
  }
  benchmark::Shutdown();
  return 0;
}
