// Scrolling a ListView through its rows in 60 steps: the cells alive at any
// time and the time per step must not grow with the number of rows.

#include <benchmark/benchmark.h>

#include <string>

#include "dori/ui/ui/ui.hpp"

namespace {

using dori_ui::node::NodeId;

void scroll_through(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  dori_ui::ui::Ui ui;
  std::vector<dori_ui::node::SharedText> items;
  for (std::size_t i = 0; i < count; ++i) items.push_back(std::make_shared<const std::string>("Mod " + std::to_string(i)));
  const NodeId list = ui.list_view(std::move(items), [](dori_ui::ui::Ui& u, std::size_t, std::string_view text) {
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
  std::size_t most_cells = 0;
  int step = 0;
  for (auto _ : state) {
    auto* data = ui.node(list)->kind.get<dori_ui::node::ListViewData>();
    data->scroll_offset = end * (step % 61) / 60;
    ui.request_layout(list);
    ui.layout();
    most_cells = std::max(most_cells, ui.node(list)->kind.get<dori_ui::node::ListViewData>()->cells.size());
    ++step;
  }
  state.counters["most_cells"] = static_cast<double>(most_cells);
  state.counters["slots"] = static_cast<double>(ui.slot_count());
}
BENCHMARK(scroll_through)->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
