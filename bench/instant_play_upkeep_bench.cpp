// The instant play upkeep thread over 60 s of real time (six rounds) with a
// player signed in and a waiting game in the slot that stays current (a
// small real process; the hidden start is the only stand-in): its
// processor time as a share of one core, against a bare thread that sleeps
// the same six 10 s periods and does nothing between them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "dori/clock.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/thread.hpp"
#include "process_probe.hpp"
#include "thread_cpu.hpp"

namespace {

using namespace std::chrono_literals;
namespace game = dori_system::game;

constexpr auto kMeasured = 60s;
constexpr auto kRound = 10s;



// The sleeps alone, for the baseline.
void bare_rounds(benchmark::State& state) {
  for (auto _ : state) {
    // A round longer than the measured time: it is still there at the end.
    auto thread = dori::thread::spawn_detached("bare-rounds", [] {
      for (auto slept = 0s; slept <= kMeasured; slept += kRound) dori::clock::sleep(kRound);
    });
    if (!thread) {
      state.SkipWithError("no thread");
      return;
    }
    std::this_thread::sleep_for(500ms);
    const std::set<int> bare = dori_bench::threads_named("bare-rounds");
    const std::int64_t before = dori_bench::cpu_of(bare);
    std::this_thread::sleep_for(kMeasured);
    state.counters["core"] = static_cast<double>(dori_bench::cpu_of(bare) - before) / 60e9;
    state.SetIterationTime(std::chrono::duration<double>(kMeasured).count());
  }
}

void upkeep_rounds(benchmark::State& state) {
  dori::testsupport::TempHome home;
  const std::filesystem::path data = home.data_dir();
  (void)dori_core::settings::Settings::modify(data, [](auto& s) { s.instant_play = true; });
  dori_core::instance::Instance profile;
  profile.id = "p1";
  profile.name = "Pack";
  profile.mc_version = "1.21.1";
  (void)dori_core::instance::Instance::save(data, profile);
  for (int i = 0; i < 40; ++i) {
    dori::testsupport::write_file(dori_core::instance::mods_dir(data, "p1") / ("mod-" + std::to_string(i) + ".jar"), "x");
  }
  dori_core::settings::QuickLaunch record;
  record.instance_id = "p1";
  record.last_launched_epoch_millis = 5;
  (void)dori_core::settings::QuickLaunch::save(data, {record});
  dori_core::Env env;
  env.data_dir = data;
  const auto script = dori::testsupport::write_script(home.path(), "game.sh", "exec sleep 600");
  auto service = game::InstantPlay::create(
      env,
      [script, data](const dori_core::instance::Instance& p, const game::PlaySession&) -> dori::Result<game::Launched> {
        const pid_t pid = dori_system::testing::spawn_script(script);
        if (pid <= 0) return dori::Error("could not spawn");
        auto process = game::start_watcher(pid);
        if (!process) return process.error();
        return game::Launched{dori_core::instance::logs_dir(data, *p.id) / "game.log", "tag", *process};
      },
      [] { return game::MemoryMb{16'384, 12'000}; });
  const game::PlaySession session{"token", "uuid-1", "Steve", false};
  for (auto _ : state) {
    // The first round starts the waiting game; the six measured ones keep it.
    // The kernel keeps 15 bytes of a name: the waiting game's
    // "instant-play-watch", started later, reads the same.
    const std::set<int> others = dori_bench::threads_named("instant-play-wa");
    if (!service->start_upkeep([session] { return session; })) {
      state.SkipWithError("no upkeep thread");
      return;
    }
    // The thread names itself once it runs.
    std::set<int> upkeep;
    for (int look = 0; look < 5000 && upkeep.empty(); ++look) {
      for (const int tid : dori_bench::threads_named("instant-play-wa")) {
        if (others.count(tid) == 0) upkeep.insert(tid);
      }
      std::this_thread::sleep_for(1ms);
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!service->waiting() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
    if (!service->waiting()) {
      state.SkipWithError("no waiting game");
      return;
    }
    const std::int64_t before = dori_bench::cpu_of(upkeep);
    std::this_thread::sleep_for(kMeasured);
    state.counters["core"] = static_cast<double>(dori_bench::cpu_of(upkeep) - before) / 60e9;
    state.counters["threads"] = static_cast<double>(upkeep.size());
    state.counters["kept"] = service->waiting() && service->waiting()->launch_tag == "tag" ? 1 : 0;
    state.SetIterationTime(std::chrono::duration<double>(kMeasured).count());
  }
  // The upkeep thread runs on, as in the launcher; settings off end the game.
  (void)dori_core::settings::Settings::modify(data, [](auto& s) { s.instant_play = false; });
  service->release();
}

BENCHMARK(bare_rounds)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(upkeep_rounds)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
