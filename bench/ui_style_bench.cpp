// Restyling a launcher page of about 2,000 nodes (nested boxes, labels,
// buttons, list cells, 6-10 classes each) against the launcher's sheet
// plus about 1,700 generated rules: a full restyle, and a restyle after
// one card's hover state changed, which must touch only that card's
// subtree. Also the heap a node costs once built and styled.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allocations.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"
#include "ui_page.hpp"

namespace {

using dori_bench::Page;

Page* bench_page = nullptr;

void full_restyle(benchmark::State& state) {
  for (auto _ : state) {
    bench_page->ui.restyle_subtree(bench_page->root, true);
    benchmark::DoNotOptimize(bench_page->ui.node(bench_page->root)->computed.get());
  }
  state.counters["nodes"] = static_cast<double>(bench_page->nodes);
}
BENCHMARK(full_restyle)->Unit(benchmark::kMillisecond);

void hover_restyle(benchmark::State& state) {
  bool on = false;
  for (auto _ : state) {
    on = !on;
    bench_page->ui.set_pseudo_class(bench_page->hovered_card, "hover", on);
    bench_page->ui.restyle_subtree(bench_page->root, false);
    benchmark::DoNotOptimize(bench_page->ui.node(bench_page->hovered_card)->computed.get());
  }
}
BENCHMARK(hover_restyle)->Unit(benchmark::kMicrosecond);

// How many nodes one hover change restyles.
std::size_t restyled_by_hover(Page& p) {
  std::vector<const void*> before;
  for (const auto& n : p.ui.slots()) before.push_back(n ? n->computed.get() : nullptr);
  p.ui.set_pseudo_class(p.hovered_card, "hover", true);
  p.ui.restyle_subtree(p.root, false);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) changed += p.ui.slots()[i] && p.ui.slots()[i]->computed.get() != before[i];
  p.ui.set_pseudo_class(p.hovered_card, "hover", false);
  p.ui.restyle_subtree(p.root, false);
  return changed;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string extra = dori_bench::generated_sheet();
  const long long before = dori_bench::live_bytes();
  Page p;
  dori_bench::add_page_sheets(p.ui, extra);
  const long long sheets = dori_bench::live_bytes();
  p.build();
  p.ui.restyle_subtree(p.root, true);
  const long long styled = dori_bench::live_bytes();
  bench_page = &p;

  const std::size_t rules = p.ui.author_sheet()->rules.size();
  std::printf("page: %zu nodes, %zu author rules, %zu base rules\n", p.nodes, rules, p.ui.base_sheet()->rules.size());
  std::printf("one hover change restyles %zu nodes\n", restyled_by_hover(p));

  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double full = reporter.seconds("full_restyle");
  const double hover = reporter.seconds("hover_restyle");
  if (full > 0 && hover > 0) {
    std::printf("restyle after one hover change: %.3f%% of a full restyle (%.1fx faster)\n", 100 * hover / full,
                full / hover);
  }
  // The sheets are shared by every node; the per-node figure leaves them out.
  const double per_node = static_cast<double>(styled - sheets) / static_cast<double>(p.nodes);
  std::printf("memory per node: %.0f bytes once built and styled (the record itself %zu bytes); sheets %.1f MB\n",
              per_node, sizeof(dori_ui::node::Node), static_cast<double>(sheets - before) / 1e6);
  benchmark::Shutdown();
  return 0;
}
