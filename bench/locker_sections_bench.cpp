// The Locker's look editing and wear sections against a plain full repaint
// of the same 1240 x 790 shell, measured in the same run: one step of a
// dragged wing slider up to its painted frame (and the look files written
// meanwhile), and HEADWEAR with 300 hats built again and laid out (the
// rebuild's own task, and with every slice of cells after it); then the
// wear notices a rebuild sends when nothing changed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/json.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/ui/event/event.hpp"
#include "ratio_reporter.hpp"
#include "start/start_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace locker = dori_launcher::screens::locker::view;
namespace data = dori_core::data;
constexpr int kHats = 300;

// Every item is the player's.
class OwnsAll final : public dori_core::network::NoBackend {
 public:
  bool is_owned(const std::string&) const override { return true; }
};

std::atomic<std::size_t> wing_writes{0}, wear_notices{0};

struct Shell {
  dori_launcher::testing::StartWorld world;
  dori_launcher::app::AppPtr app = world.build_shell();
  dori_bench::WindowPainter painter{world.ui};
  dori_ui::node::NodeId page;

  Shell() {
    dori_core::Json items = dori_core::Json::array();
    items.push_back({{"id", "wings_angel"}, {"type", "wings"}, {"name", "Angel Wings"}});
    for (int i = 0; i < kHats; ++i) {
      items.push_back({{"id", "wear_hat" + std::to_string(i)}, {"type", "wear"}, {"slot", "head"},
                       {"name", "Hat " + std::to_string(i)}});
    }
    dori::testsupport::write_file(world.home.data_dir() / "cache" / "cosmetics" / "launcher-catalog.json",
                                  dori_core::Json{{"items", items}}.dump());
    dori_core::network::install(std::make_shared<OwnsAll>());
    data::wings::changed().subscribe([] { ++wing_writes; });
    data::wear::changed().subscribe([] { ++wear_notices; });
    open(2);
  }
  ~Shell() { dori_core::network::install(nullptr); }
  dori_ui::ui::Ui& ui() { return world.ui; }
  void open(std::uint8_t kind) {
    locker::state()->selected_kind = kind;
    app->navigate(ui(), "locker");
    // The catalogue's load and the grid's slices land.
    (void)world.settle();
    drain();
    page = ui().children(app->shell_handles().content_host).back();
    ui().layout();
    painter.paint(true);
  }
  // Runs the posted tasks, each laid out as its frame would, until none is
  // left; gives the longest.
  std::chrono::nanoseconds drain() {
    std::chrono::nanoseconds longest{0};
    while (ui().local_task_count() > 0) {
      const auto start = std::chrono::steady_clock::now();
      ui().run_posted_tasks();
      ui().layout();
      longest = std::max(longest, std::chrono::nanoseconds(std::chrono::steady_clock::now() - start));
    }
    return longest;
  }
};

Shell* shell = nullptr;

void repaint(benchmark::State& state) { shell->painter.full_repaints(state); }

// The Size slider moved to and fro, each step laid out and painted.
void slider_step_to_frame(benchmark::State& state) {
  const dori_ui::node::NodeId size = shell->ui().lookup_all(shell->page, ".slider").front();
  bool flip = false;
  for (auto _ : state) {
    shell->ui().set_slider_value(size, flip ? 0.8 : 1.6);
    flip = !flip;
    shell->ui().layout();
    shell->painter.paint(false);
  }
}

// The UI task of a rebuild: the section with its first cells, laid out.
void headwear_build_and_layout(benchmark::State& state) {
  for (auto _ : state) {
    locker::rebuild(shell->ui(), shell->page);
    shell->ui().layout();
    state.PauseTiming();
    (void)shell->drain();
    state.ResumeTiming();
  }
}

// The rebuild and every slice after it until the grid is whole; the
// longest slice is a counter.
void headwear_every_slice(benchmark::State& state) {
  std::chrono::nanoseconds longest{0};
  for (auto _ : state) {
    locker::rebuild(shell->ui(), shell->page);
    shell->ui().layout();
    longest = std::max(longest, shell->drain());
  }
  state.counters["longest_slice_ms"] = std::chrono::duration<double, std::milli>(longest).count();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Shell made;
  shell = &made;
  dori_bench::RatioReporter reporter;
  benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("slider_step_to_frame", slider_step_to_frame)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("a slider step to its frame", "repaint", "slider_step_to_frame");
  const std::size_t during_drag = wing_writes.load();
  // The release: one write.
  const dori_ui::node::NodeId size = made.ui().lookup_all(made.page, ".slider").front();
  dori_ui::event::InputEvent up;
  up.type = dori_ui::event::EventType::Released;
  const auto handlers = made.ui().node(size)->input_handlers;
  for (const auto& handler : handlers) {
    if (handler.code == static_cast<std::uint8_t>(up.type)) (*handler.callback)(made.ui(), up);
  }
  std::printf("look files written while dragging: %zu; on release: %zu\n", during_drag,
              wing_writes.load() - during_drag);

  made.open(locker::kHeadwear);
  benchmark::ClearRegisteredBenchmarks();
  benchmark::RegisterBenchmark("repaint_headwear", repaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("headwear_300_build_and_layout", headwear_build_and_layout)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("headwear_300_every_slice", headwear_every_slice)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("HEADWEAR with 300 hats: the rebuild's UI task", "repaint_headwear",
                       "headwear_300_build_and_layout");
  reporter.print_ratio("HEADWEAR with 300 hats: the rebuild and all its slices", "repaint_headwear",
                       "headwear_300_every_slice");

  const std::size_t before = wear_notices.load();
  for (int i = 0; i < 10; ++i) locker::rebuild(made.ui(), made.page);
  std::printf("wear notices in 10 rebuilds that change nothing: %zu\n", wear_notices.load() - before);
  shell = nullptr;
  benchmark::Shutdown();
  return 0;
}
