// The Locker page in the 1240 x 790 shell of the start tests, a signed-in
// player and the wallet on the loopback server: a kind switch's rebuild
// (the body built, laid out and the changed area painted) against a full
// repaint of the page in the same run; 200 kind switches in a row with the
// live nodes, animations and resident memory before and after; and the
// threads one opening of the page starts (every thread start of the process
// is counted here, on its way to the C library's own).

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "item_page_shell.hpp"
#include "ratio_reporter.hpp"

namespace {

std::atomic<long> g_thread_starts{0};

}  // namespace

extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attr,
                              void* (*start)(void*), void* __restrict arg) noexcept {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  g_thread_starts.fetch_add(1, std::memory_order_relaxed);
  return real(thread, attr, start, arg);
}

namespace {

namespace locker = dori_launcher::screens::locker::view;
using dori_ui::node::NodeId;

constexpr int kSwitches = 200;
// Two kinds far apart in the column, switched between.
constexpr std::array<std::uint8_t, 2> kKinds = {2, 11};

struct LockerWorld : dori_bench::ItemPageShell {
  std::size_t next = 0;

  LockerWorld() : ItemPageShell(R"({"balance":120,"owned":["wings_angel"]})") {}

  NodeId page() { return shell.shown_page(); }
  void open(const char* name) {
    shell.app->navigate(ui(), name);
    shell.settle_motion();
  }
  // One switch to the other kind: the rebuild, its layout and paint.
  void switch_kind() {
    locker::select_kind(ui(), page(), kKinds[next++ % kKinds.size()]);
    ui().layout();
    paint(false);
  }
};

LockerWorld* world = nullptr;

void page_repaint(benchmark::State& state) {
  world->open("locker");
  world->full_repaints(state);
}

void kind_switch_rebuild(benchmark::State& state) {
  world->open("locker");
  for (auto _ : state) world->switch_kind();
  world->shell.settle_motion();
}

// 200 switches with their entrance slides, each followed by one frame:
// what the page holds after them against what it held before.
void kind_switches_200(benchmark::State& state) {
  // The scripted shell reduces motion unless dori.motion says "true".
  const dori::testsupport::ScopedEnv motion{"DORI_MOTION", "true"};
  world->open("locker");
  for (int i = 0; i < 20; ++i) world->switch_kind();
  world->shell.settle_motion();
  dori_bench::PageHold before, after;
  for (auto _ : state) {
    before = dori_bench::PageHold::of(world->ui());
    for (int i = 0; i < kSwitches; ++i) {
      world->switch_kind();
      world->shell.world.pulse();
    }
    state.PauseTiming();
    world->shell.settle_motion();
    after = dori_bench::PageHold::of(world->ui());
    state.ResumeTiming();
  }
  dori_bench::count_hold(state, before, after);
}

// Home, then the Locker opened until its refreshes have ended: the threads
// that opening started (with the wallet loaded: the catalogue and owned-items
// refreshes, and the top bar's balance read that the applied wallet asks
// for) and the completions parked for them.
void page_open(benchmark::State& state) {
  double threads = 0, tasks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world->open("home");
    const long threads_before = g_thread_starts.load();
    const std::uint64_t jobs_before = dori_launcher::widgets::completions::last_id();
    state.ResumeTiming();
    world->open("locker");
    threads = static_cast<double>(g_thread_starts.load() - threads_before);
    tasks = static_cast<double>(dori_launcher::widgets::completions::last_id() - jobs_before);
  }
  state.counters["threads_started"] = threads;
  state.counters["jobs_parked"] = tasks;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    LockerWorld w;
    world = &w;
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("kind_switch_rebuild", kind_switch_rebuild)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("kind_switches_200", kind_switches_200)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("page_open", page_open)->Unit(benchmark::kMillisecond)->Iterations(10);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Locker, a kind switch's rebuild, layout and paint against a full repaint of the page",
                         "page_repaint", "kind_switch_rebuild");
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
