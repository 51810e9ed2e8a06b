// Scrolling a ListView through its rows in 60 steps: the cells alive at any
// time and the time per step must not grow with the number of rows.
//
// A step costs what the rows entering the view cost: cells are never moved
// from one row to another, so a row that comes into view gets a new cell
// (`built`, a step). Through 60 steps a longer list jumps further per step
// (30 px at 100 rows, 390 px at 1,000, the whole view from about 1,500 on),
// so scroll_through's steps grow with the rows that enter; scroll_by_page
// moves every list by the same 390 px per step, down and back up: its
// figure is the one that must stay flat. From 10,000 rows on the labels
// outnumber the text layout cache (4,000 texts), so a row entering lays
// its text out again: 100,000 rows cost what 10,000 do.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>

#include "dori/ui/ui/ui.hpp"

namespace {

using dori_ui::node::NodeId;

// Lays out a list of `count` rows of 24 px in a 400 x 600 window, then moves
// it to offset(step) at every step.
void scroll_list(benchmark::State& state, const std::function<double(double end, int step)>& offset) {
  const auto count = static_cast<std::size_t>(state.range(0));
  dori_ui::ui::Ui ui;
  std::vector<dori_ui::node::SharedText> items;
  for (std::size_t i = 0; i < count; ++i) items.push_back(std::make_shared<const std::string>("Mod " + std::to_string(i)));
  std::size_t built = 0;
  const NodeId list = ui.list_view(std::move(items), [&built](dori_ui::ui::Ui& u, std::size_t, std::string_view text) {
    ++built;
    return u.label(dori_ui::node::kLabel, "Label", {"label"}, text);
  });
  ui.node(list)->kind.get<dori_ui::node::ListViewData>()->cell_size = 24;
  dori_ui::ui::Window window;
  window.root = list;
  window.width = 400;
  window.height = 600;
  ui.windows().push_back(std::move(window));
  ui.layout();

  const double end = static_cast<double>(count) * 24 - 600;
  built = 0;
  std::size_t most_cells = 0;
  int step = 0;
  for (auto _ : state) {
    auto* data = ui.node(list)->kind.get<dori_ui::node::ListViewData>();
    data->scroll_offset = offset(end, step);
    ui.request_layout(list);
    ui.layout();
    most_cells = std::max(most_cells, ui.node(list)->kind.get<dori_ui::node::ListViewData>()->cells.size());
    ++step;
  }
  state.counters["built"] = benchmark::Counter(static_cast<double>(built), benchmark::Counter::kAvgIterations);
  state.counters["most_cells"] = static_cast<double>(most_cells);
  state.counters["slots"] = static_cast<double>(ui.slot_count());
}

void scroll_through(benchmark::State& state) {
  scroll_list(state, [](double end, int step) { return end * (step % 61) / 60; });
}
BENCHMARK(scroll_through)->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void scroll_by_page(benchmark::State& state) {
  // Down and back up again, 390 px each step.
  scroll_list(state, [](double end, int step) {
    const int pages = std::max(static_cast<int>(end / 390), 1);
    const int at = step % (2 * pages);
    return 390.0 * (at <= pages ? at : 2 * pages - at);
  });
}
BENCHMARK(scroll_by_page)->Arg(100)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
