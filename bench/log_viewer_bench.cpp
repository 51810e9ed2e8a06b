// A running game's log card holding its full 20,000 lines: ten new lines
// arriving (the oldest ten dropped), with and without a search, against
// filtering the whole buffer again, which every arrival cost before the
// card tested only the new lines; measured in the same run.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/screens/running/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"

namespace {

using dori_launcher::screens::running_instance::Line;
using dori_launcher::screens::running_instance::TailRead;
using dori_launcher::screens::running_instance::Viewer;

struct Card {
  dori_ui::ui::Ui ui;
  std::shared_ptr<Viewer> viewer;
  // Runs on across arrivals, so every line's text is distinct and the WARN pattern continues from
  // one batch to the next.
  std::size_t next = 0;

  Card() {
    const auto root = ui.stack_pane({});
    dori_ui::ui::Window window;
    window.root = root;
    ui.windows().push_back(std::move(window));
    // The source names no log file; the card's lines come from arrive() alone.
    auto source = std::make_shared<const std::function<std::optional<std::filesystem::path>()>>(
        []() -> std::optional<std::filesystem::path> { return std::nullopt; });
    const auto card = dori_launcher::screens::running_instance::log_card(
        ui, source, std::make_shared<dori_launcher::screens::running_instance::LogCounts>());
    ui.insert_child(root, dori_ui::ui::Ui::kEnd, card);
    viewer = dori_launcher::screens::running_instance::viewer_of(ui, card);
    // Filled to the limit at once, so each later arrival of ten has to push out ten old lines.
    arrive(Viewer::kMostLines);
  }
  void arrive(std::size_t count) {
    TailRead read;
    for (std::size_t i = 0; i < count; ++i, ++next) {
      // Numbers divisible by 9 are warnings: 0 to 9 holds two (0 and 9), 10 to 19 only one (18).
      read.lines.push_back(Line{"10:00:00", "Render thread", next % 9 == 0 ? "WARN" : "INFO",
                                "Loaded chunk section " + std::to_string(next) + " of region r.0.0.mca"});
    }
    viewer->apply(ui, std::move(read));
  }
  void search(const std::string& text) { ui.set_text(viewer->nodes.search, text); }
};

// Each call builds and fills its own card before timing starts, so no run inherits another's lines
// or search. The arriving case also times the making of its ten lines; the other refreshes an
// unchanged buffer.
void run(benchmark::State& state, const std::string& query, bool again) {
  Card card;
  card.search(query);
  for (auto _ : state) {
    if (again) {
      card.viewer->refresh(card.ui);
    } else {
      card.arrive(10);
    }
    benchmark::DoNotOptimize(card.viewer->filtered()->size());
  }
}

void ten_lines_arrive(benchmark::State& state) { run(state, "", false); }
void filter_again(benchmark::State& state) { run(state, "", true); }
// The text occurs where a line's number starts with 4: 4, 40 to 49, 400 to 499 and 4000 to 4999,
// which is 1,111 of the first 20,000 lines. Arriving lines, numbered from 20,000, contain it again
// only from 40,000.
void ten_lines_arrive_searching(benchmark::State& state) { run(state, "chunk section 4", false); }
void filter_again_searching(benchmark::State& state) { run(state, "chunk section 4", true); }

BENCHMARK(ten_lines_arrive)->Unit(benchmark::kMicrosecond);
BENCHMARK(filter_again)->Unit(benchmark::kMicrosecond);
BENCHMARK(ten_lines_arrive_searching)->Unit(benchmark::kMicrosecond);
BENCHMARK(filter_again_searching)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The names given here have to equal the function names, under which BENCHMARK registers them.
  return dori_bench::run_and_compare(
      argc, argv,
      {{"Ten lines arriving at a full log", "ten_lines_arrive", "filter_again"},
       {"The same with a search", "ten_lines_arrive_searching", "filter_again_searching"}});
}
