// Warm launch preparation of a modern version with 100 libraries and 3,000
// assets, all present and recorded as verified, against a bare stat of the
// same files. A warm preparation must send no request.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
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

struct Fixture {
  dori::testsupport::TempHome home;
  dori::testsupport::FixtureServer server;
  dori::testsupport::GameServer game{server, kLibraries, kAssets};
  dori_core::Env env;
  dori_core::instance::Instance profile;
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
    profile.id = "p1";
    profile.name = "Bench";
    profile.mc_version = dori::testsupport::GameServer::kModern;
  }

  dori::Result<launch::GameCommand> prepare() {
    return launch::prepare(env, profile, session, settings, {}, listener);
  }

  void list_files() {
    for (const auto& entry : fs::recursive_directory_iterator(env.game_data_dir / "gamedata")) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
};

Fixture* fixture = nullptr;

void warm_prepare(benchmark::State& state) {
  fixture->server.clear_log();
  for (auto _ : state) {
    auto command = fixture->prepare();
    if (!command) {
      state.SkipWithError(command.error().full().c_str());
      return;
    }
  }
  state.counters["requests"] = static_cast<double>(fixture->server.requests().size());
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

void stat_walk(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t present = 0;
    for (const fs::path& path : fixture->files) {
      struct stat st {};
      present += ::stat(path.c_str(), &st) == 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(present);
  }
  state.counters["files"] = static_cast<double>(fixture->files.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Fixture f;
  fixture = &f;
  if (auto cold = f.prepare(); !cold) {
    std::fprintf(stderr, "cold preparation failed: %s\n", cold.error().full().c_str());
    return 1;
  }
  f.list_files();
  // CPU time is the whole process's, the download workers' included.
  benchmark::RegisterBenchmark("prepare_warm", warm_prepare)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->MinTime(2.0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("prepare_warm/asset_index", asset_index)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("prepare_warm/check_assets", check_assets)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("stat_walk", stat_walk)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->MinTime(2.0)
      ->Unit(benchmark::kMillisecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("%zu files checked\n", f.files.size());
  reporter.print_ratio("warm preparation", "stat_walk", "prepare_warm");
  reporter.print_ratio("warm asset check", "stat_walk", "prepare_warm/check_assets");
  fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
