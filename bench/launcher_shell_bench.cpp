// The launcher's page helpers: 1,000 background tasks from the first start
// to the last completion, against 1,000 tasks posted to the UI mailbox
// without a thread; 300 rows filled within the frame budget, the worst frame
// (building and layout), against building the same 300 rows in one frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ratio_reporter.hpp"

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using Clock = std::chrono::steady_clock;

constexpr int kTasks = 1'000;
constexpr int kRows = 300;

// Runs the posted tasks until `count` reaches `want`.
void pump(Ui& ui, const int& count, int want) {
  while (count < want) {
    ui.run_posted_tasks();
    if (count < want) std::this_thread::yield();
  }
}

void background_tasks(benchmark::State& state) {
  Ui ui;
  for (auto _ : state) {
    int done = 0;
    for (int i = 0; i < kTasks; ++i) {
      dori_launcher::widgets::background(ui, [i] { return i; }, [&done](Ui&, int) { ++done; });
    }
    pump(ui, done, kTasks);
  }
}

void mailbox_tasks(benchmark::State& state) {
  Ui ui;
  const dori_ui::app::Wake wake = ui.waker();
  for (auto _ : state) {
    int done = 0;
    for (int i = 0; i < kTasks; ++i) {
      const int value = i;
      wake.post([&done, value](Ui&) { done += value >= 0; });
    }
    pump(ui, done, kTasks);
  }
}

// A profile-like row: a picture block, a name and a line of detail.
NodeId row(Ui& ui, int i) {
  const NodeId picture = ui.region();
  ui.set_pref_size(picture, 40, 40);
  const NodeId name = ui.label(dori_ui::node::kLabel, "Label", {"row-title"}, "Profile " + std::to_string(i));
  const NodeId detail = ui.label(dori_ui::node::kLabel, "Label", {"row-sub"}, "Fabric 1.21.4 - 42 mods - played today");
  const NodeId text = ui.vbox({name, detail}, 2);
  const NodeId out = ui.hbox({picture, text}, 10);
  ui.add_class(out, "row");
  return out;
}

// A 1240 x 790 window holding an empty list.
struct Page {
  Ui ui;
  NodeId list = ui.vbox({}, 6);
  Page() {
    dori_ui::ui::Window window;
    window.root = list;
    window.width = 1240;
    window.height = 790;
    ui.windows().push_back(std::move(window));
    ui.layout();
  }
  std::size_t rows() const { return ui.children(list).size(); }
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Manual time: the worst frame of the fill (the call's frame included).
void fill_rows(benchmark::State& state) {
  double frames_total = 0;
  for (auto _ : state) {
    Page page;
    std::vector<dori_launcher::screens::kit::RowBuilder> rows;
    for (int i = 0; i < kRows; ++i) rows.push_back([i](Ui& u) { return row(u, i); });
    auto start = Clock::now();
    dori_launcher::screens::kit::fill(page.ui, page.list, std::move(rows));
    page.ui.layout();
    double worst = seconds_since(start);
    int frames = 1;
    while (page.rows() < static_cast<std::size_t>(kRows)) {
      start = Clock::now();
      dori_ui::anim::pulse(page.ui, false);
      page.ui.layout();
      worst = std::max(worst, seconds_since(start));
      ++frames;
    }
    state.SetIterationTime(worst);
    frames_total += frames;
  }
  state.counters["frames"] = frames_total / static_cast<double>(state.iterations());
}

void rows_at_once(benchmark::State& state) {
  for (auto _ : state) {
    Page page;
    const auto start = Clock::now();
    for (int i = 0; i < kRows; ++i) page.ui.insert_child(page.list, Ui::kEnd, row(page.ui, i));
    page.ui.layout();
    state.SetIterationTime(seconds_since(start));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The fill asks the App whether motion is reduced.
  dori_launcher::app::detail::install_app(std::make_shared<dori_launcher::app::App>(dori_launcher::app::AppParts{}));
  benchmark::RegisterBenchmark("mailbox_tasks", mailbox_tasks)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("background_tasks", background_tasks)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("rows_at_once", rows_at_once)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("fill_rows_worst_frame", fill_rows)->UseManualTime()->Unit(benchmark::kMillisecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("1,000 tasks, start to last completion", "mailbox_tasks", "background_tasks");
  reporter.print_ratio("300 rows", "rows_at_once", "fill_rows_worst_frame");
  dori_launcher::app::detail::forget_app();
  benchmark::Shutdown();
  return 0;
}
