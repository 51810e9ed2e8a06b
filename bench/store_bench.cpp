// The Store page in the 1240 x 790 shell of the start tests, a signed-in
// player with the wallet, catalogue and Discord status on the loopback
// server: a visit's build, layout and first paint against a full repaint of
// the page in the same run; 200 tab switches in a row with the threads of
// the process, live nodes, animations and resident memory before and after;
// and the CPU time of one idle second on the Store.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/net/core/context.hpp"
#include "page_counters.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"

namespace {

namespace view = dori_launcher::screens::store::view;
using dori::testsupport::Reply;

constexpr int kSwitches = 200;

std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct StoreWorld {
  dori_launcher::testing::BuiltShell shell{true};
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  StoreWorld() {
    shell.app->net()->core->token->set("session-1");
    shell.world.server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":120,"owned":["wings_angel"]})"));
    shell.world.server.route("GET", "/v1/store/catalog", Reply::json(R"({"items":[]})"));
    shell.world.server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
    shell.sign_in();
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  void open(const char* name) {
    shell.app->navigate(ui(), name);
    shell.settle_motion();
  }
  void paint(bool full) {
    ui().windows()[shell.handles.window].full_repaint = full;
    ui().repaint_window(shell.handles.window, surface->canvas());
  }
};

StoreWorld* world = nullptr;

void page_repaint(benchmark::State& state) {
  world->open("store");
  for (auto _ : state) world->paint(true);
}

// `show` to the first frame: the build, the content swap, its layout and paint.
void show_to_first_frame(benchmark::State& state) {
  world->open("store");
  for (auto _ : state) {
    view::show(world->shell.app, world->ui());
    world->ui().layout();
    world->paint(false);
  }
  world->shell.settle_motion();
}

void tab_switches_200(benchmark::State& state) {
  world->open("store");
  for (int i = 0; i < 20; ++i) view::select_tab(world->ui(), static_cast<std::uint8_t>(i % 11));
  world->shell.settle_motion();
  double threads_before = 0, threads_after = 0, threads_most = 0;
  dori_bench::PageHold before, after;
  for (auto _ : state) {
    threads_before = static_cast<double>(thread_count());
    before = dori_bench::PageHold::of(world->ui());
    for (int i = 0; i < kSwitches; ++i) {
      view::select_tab(world->ui(), static_cast<std::uint8_t>(i % 11));
      world->shell.world.pulse();
      threads_most = std::max(threads_most, static_cast<double>(thread_count()));
    }
    state.PauseTiming();
    world->shell.settle_motion();
    while (view::catalog_prefetch_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    threads_after = static_cast<double>(thread_count());
    after = dori_bench::PageHold::of(world->ui());
    state.ResumeTiming();
  }
  state.counters["threads_before"] = threads_before;
  state.counters["threads_most"] = threads_most;
  state.counters["threads_after"] = threads_after;
  dori_bench::count_hold(state, before, after);
}

// One second on the Store with a frame pulse every 16 ms, as the idle loop
// would run them: the process's CPU time in that second.
void idle_second(benchmark::State& state) {
  world->open("store");
  double cpu = 0;
  for (auto _ : state) {
    const double before = cpu_seconds();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
      world->shell.world.pulse();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    cpu = cpu_seconds() - before;
  }
  state.counters["cpu_ms_per_s"] = cpu * 1000;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    StoreWorld w;
    world = &w;
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("show_to_first_frame", show_to_first_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tab_switches_200", tab_switches_200)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("idle_second", idle_second)->Unit(benchmark::kMillisecond)->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Store, show to the first frame against a full repaint of the page", "page_repaint",
                         "show_to_first_frame");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
