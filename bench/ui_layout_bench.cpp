// Laying out the launcher page of the style benchmark (about 2,000 nodes)
// in a 1280 x 800 window: a full layout, a relayout after one card title's
// text changed, which must reach only that title's ancestors and their
// children, and a relayout after the window was resized.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"
#include "ui_page.hpp"

namespace {

using dori_bench::Page;
using dori_ui::node::NodeId;

Page* bench_page = nullptr;

dori_ui::ui::Window& window() { return bench_page->ui.windows().front(); }

// Every node as a fresh tree has it: laid out never, no sizes known.
void mark_all_dirty(dori_ui::ui::Ui& ui) {
  for (std::uint32_t i = 0; i < ui.slot_count(); ++i) {
    dori_ui::node::Node* n = ui.slots()[i] ? ui.node(NodeId{i, ui.slots()[i]->generation}) : nullptr;
    if (!n) continue;
    n->layout_dirty = n->layout_subtree_dirty = true;
    n->size_cache = {};
  }
}

void full_layout(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    mark_all_dirty(bench_page->ui);
    state.ResumeTiming();
    bench_page->ui.layout();
  }
}
BENCHMARK(full_layout)->Unit(benchmark::kMillisecond);

void label_relayout(benchmark::State& state) {
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    bench_page->ui.set_text(bench_page->card_title, longer ? "Profile 40 (running)" : "Profile 40");
    bench_page->ui.layout();
  }
}
BENCHMARK(label_relayout)->Unit(benchmark::kMicrosecond);

void resize_relayout(benchmark::State& state) {
  bool narrow = false;
  for (auto _ : state) {
    narrow = !narrow;
    window().width = narrow ? 1200 : 1280;
    bench_page->ui.layout();
  }
  window().width = 1280;
  bench_page->ui.layout();
}
BENCHMARK(resize_relayout)->Unit(benchmark::kMillisecond);

// The layout_node visits of one layout after `change`.
template <class Change>
std::uint64_t visits_after(Page& p, Change change) {
  change();
  const std::uint64_t before = p.ui.layout_visits();
  p.ui.layout();
  return p.ui.layout_visits() - before;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Page p;
  dori_bench::add_page_sheets(p.ui, dori_bench::generated_sheet());
  p.build();
  // The page column takes the width the rail leaves, as the shell's does.
  p.ui.set_hgrow(p.content, 2);
  dori_ui::ui::Window w;
  w.root = p.root;
  w.width = 1280;
  w.height = 800;
  p.ui.windows().push_back(std::move(w));
  p.ui.layout();
  bench_page = &p;

  const std::uint64_t full = visits_after(p, [&] { mark_all_dirty(p.ui); });
  const std::uint64_t label = visits_after(p, [&] { p.ui.set_text(p.card_title, "Profile 40 (running)"); });
  const std::uint64_t resize = visits_after(p, [&] { window().width = 1200; });
  window().width = 1280;
  p.ui.layout();
  std::printf("page: %zu nodes; nodes visited: full layout %llu, one label %llu, resize %llu\n", p.nodes,
              static_cast<unsigned long long>(full), static_cast<unsigned long long>(label),
              static_cast<unsigned long long>(resize));

  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double full_s = reporter.seconds("full_layout");
  const double label_s = reporter.seconds("label_relayout");
  const double resize_s = reporter.seconds("resize_relayout");
  if (full_s > 0 && label_s > 0) {
    std::printf("relayout after one label change: %.2f%% of a full layout\n", 100 * label_s / full_s);
  }
  if (full_s > 0 && resize_s > 0) {
    std::printf("relayout after a resize: %.1f%% of a full layout\n", 100 * resize_s / full_s);
  }
  benchmark::Shutdown();
  return 0;
}
