// Warm launch preparation of a modern version with 100 libraries and 3,000
// assets, all present and recorded as verified, against a bare stat of the
// same files: the player's second Play, whose first one installed the
// performance mods from the catalogue, so that it finds them all in place
// and sends no request. Apart from it, the same Play of a profile whose
// performance mods never came because the catalogue is out of reach: each
// one asks for them again and is refused.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/assets.hpp"
#include "dori/core/launch/libraries.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/launch/prepare.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/game_server.hpp"
#include "dori/testsupport/quiet_listener.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace fs = std::filesystem;
namespace launch = dori_core::launch;

constexpr int kLibraries = 100;
constexpr int kAssets = 3000;

// The profile whose first Play installed its performance mods, and the one
// whose first Play found the catalogue out of reach.
constexpr const char* kWarm = "warm";
constexpr const char* kOffline = "offline";

struct Fixture {
  dori::testsupport::TempHome home;
  dori::testsupport::FixtureServer server;
  dori::testsupport::GameServer game{server, kLibraries, kAssets};
  dori_core::Env env;
  launch::GameSession session{"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "Steve", "token"};
  dori_core::settings::Settings settings;
  dori::testsupport::QuietListener listener;
  std::vector<fs::path> files;  // every file a warm preparation checks

  Fixture() {
    env.launcher_version = "1.0.0";
    env.data_dir = home.path() / "data";
    env.game_data_dir = home.path() / "game";
    env.java_home = home.path() / "jre";
    env.java_major = 21;
    dori::testsupport::write_fake_java(env.java_home / "bin", home.path() / "args.txt");
  }

  static dori_core::instance::Instance profile(const char* id) {
    dori_core::instance::Instance p;
    p.id = id;
    p.name = id;
    p.mc_version = dori::testsupport::GameServer::kModern;
    return p;
  }

  dori::Result<launch::GameCommand> prepare(const char* id) {
    return launch::prepare(env, profile(id), session, settings, {}, listener);
  }

  fs::path mods(const char* id) const { return dori_core::instance::mods_dir(env.data_dir, id); }

  void list_files() {
    for (const fs::path& root : {env.game_data_dir / "gamedata", mods(kWarm)}) {
      for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    }
  }

  std::size_t catalogue_requests() const {
    std::size_t n = 0;
    for (const auto& request : server.requests()) n += request.path.starts_with("/v2/") ? 1 : 0;
    return n;
  }
};

Fixture* fixture = nullptr;

void prepare_rounds(benchmark::State& state, const char* id) {
  fixture->server.clear_log();
  for (auto _ : state) {
    auto command = fixture->prepare(id);
    if (!command) {
      state.SkipWithError(command.error().full().c_str());
      return;
    }
  }
  state.counters["requests"] = static_cast<double>(fixture->server.requests().size());
}

// The second Play: everything in place, nothing asked.
void warm_prepare(benchmark::State& state) { prepare_rounds(state, kWarm); }

// The catalogue out of reach (a refused port) from here on.
void refuse_catalogue() {
  dori_core::endpoints::Endpoints refused = dori_core::endpoints::current();
  refused.modrinth_api = "http://127.0.0.1:1";
  dori_core::endpoints::install(refused);
}

// The catalogue refused: every Play asks it for the missing mods again.
void offline_prepare(benchmark::State& state) {
  refuse_catalogue();
  prepare_rounds(state, kOffline);
  dori_core::endpoints::install(fixture->game.endpoints());
}

// The two biggest parts of a warm preparation on their own.
void asset_index(benchmark::State& state) {
  for (auto _ : state) {
    auto objects = launch::asset_index(fixture->env, fixture->game.modern);
    if (!objects) {
      state.SkipWithError(objects.error().full().c_str());
      return;
    }
    benchmark::DoNotOptimize(objects->size());
  }
}

void check_assets(benchmark::State& state) {
  auto objects = launch::asset_index(fixture->env, fixture->game.modern);
  if (!objects) {
    state.SkipWithError(objects.error().full().c_str());
    return;
  }
  for (auto _ : state) {
    launch::DownloadProgress progress(nullptr, 0);
    if (auto st = launch::download_assets(fixture->env, *objects, progress); !st) {
      state.SkipWithError(st.error().full().c_str());
      return;
    }
  }
}

// A bare stat of every file a warm preparation checks.
std::size_t walk() {
  std::size_t present = 0;
  for (const fs::path& path : fixture->files) {
    struct stat st {};
    present += ::stat(path.c_str(), &st) == 0 ? 1 : 0;
  }
  return present;
}

void stat_walk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(walk());
  state.counters["files"] = static_cast<double>(fixture->files.size());
}

// A preparation and a stat walk right after it, round by round: the
// preparation's time over the walk's in each round, so that a machine
// whose load changes during the run moves both alike.
std::vector<double> paired_ratios;

void paired_with_walk(benchmark::State& state, const char* id) {
  using Clock = std::chrono::steady_clock;
  paired_ratios.clear();
  for (auto _ : state) {
    const auto start = Clock::now();
    if (auto command = fixture->prepare(id); !command) {
      state.SkipWithError(command.error().full().c_str());
      return;
    }
    const auto prepared = Clock::now();
    benchmark::DoNotOptimize(walk());
    paired_ratios.push_back(std::chrono::duration<double>(prepared - start) /
                            std::chrono::duration<double>(Clock::now() - prepared));
  }
  std::sort(paired_ratios.begin(), paired_ratios.end());
  state.counters["ratio"] = paired_ratios[paired_ratios.size() / 2];
}

std::size_t jars_in(const fs::path& folder) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) n += entry.path().extension() == ".jar" ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Fixture f;
  fixture = &f;
  // The first Plays: one with the catalogue answering, one without.
  f.game.serve_performance_mods();
  for (const char* id : {kWarm, kOffline}) {
    if (auto cold = f.prepare(id); !cold) {
      std::fprintf(stderr, "cold preparation of %s failed: %s\n", id, cold.error().full().c_str());
      return 1;
    }
    refuse_catalogue();
  }
  dori_core::endpoints::install(f.game.endpoints());
  const std::size_t asked = f.catalogue_requests();
  f.list_files();
  // CPU time is the whole process's, the download workers' included.
  const auto timed = [](benchmark::internal::Benchmark* b) {
    return b->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
  };
  timed(benchmark::RegisterBenchmark("prepare_warm", warm_prepare))->MinTime(2.0);
  timed(benchmark::RegisterBenchmark("prepare_warm/asset_index", asset_index));
  timed(benchmark::RegisterBenchmark("prepare_warm/check_assets", check_assets));
  timed(benchmark::RegisterBenchmark("prepare_offline_retry", offline_prepare))->MinTime(2.0);
  timed(benchmark::RegisterBenchmark("stat_walk", stat_walk))->MinTime(2.0);
  timed(benchmark::RegisterBenchmark("prepare_warm/paired_with_walk", paired_with_walk, kWarm))->MinTime(4.0);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("%zu files checked; the first Play asked the catalogue %zu times and put %zu jars in the warm "
              "profile's mods folder, %zu in the offline one's\n",
              f.files.size(), asked, jars_in(f.mods(kWarm)), jars_in(f.mods(kOffline)));
  reporter.print_ratio("warm preparation", "stat_walk", "prepare_warm");
  reporter.print_ratio("warm asset check", "stat_walk", "prepare_warm/check_assets");
  reporter.print_ratio("preparation retrying the refused catalogue", "stat_walk", "prepare_offline_retry");
  if (!paired_ratios.empty()) {
    const std::size_t n = paired_ratios.size();
    std::printf("warm preparation against the walk right after it, %zu rounds: median %.2fx (quartiles %.2fx-%.2fx)\n",
                n, paired_ratios[n / 2], paired_ratios[n / 4], paired_ratios[3 * n / 4]);
  }
  fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
