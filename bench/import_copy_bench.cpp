// Bringing a source into a profile: 5,000 mod-settings files and 500 MB of
// worlds imported (copied without replacing, progress through the
// adapters) against a plain copy loop over the same files, measured in the
// same run, with the number of progress calls the import made.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/data/client_import/counts.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/world/import_source.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::write_file;

constexpr int kConfigFiles = 5000;
constexpr int kWorlds = 10;
constexpr std::uint64_t kWorldBytes = 50ull << 20;  // 500 MB in all
constexpr std::uint64_t kRegion = 1ull << 20;

struct SourceTree {
  dori::testsupport::TempHome home;
  dori_core::Env env;
  dori_core::data::client_import::Source source;
  fs::path game;

  SourceTree() {
    env.data_dir = home.data_dir();
    game = home.path() / "other/.minecraft";
    for (int i = 0; i < kConfigFiles; ++i) {
      write_file(game / "config" / ("mod" + std::to_string(i / 100)) / ("setting-" + std::to_string(i) + ".json"),
                 "{\"value\":" + std::to_string(i) + "}");
    }
    const std::string region(kRegion, 'r');
    for (int w = 0; w < kWorlds; ++w) {
      const fs::path world = game / "saves" / ("World " + std::to_string(w));
      dori::testsupport::write_level(world, {.name = "World " + std::to_string(w)});
      for (std::uint64_t b = 0; b < kWorldBytes / kRegion; ++b) {
        write_file(world / "region" / ("r." + std::to_string(b) + ".0.mca"), region);
      }
    }
    source.label = "Prism / MultiMC";
    source.name = "Bench";
    source.game_dir = game;
    source.mods_dir = game / "mods";
  }
};

SourceTree* tree = nullptr;

void plain_copy(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path target = tree->home.path() / "plain";
    fs::remove_all(target);
    state.ResumeTiming();
    for (const char* folder : {"config", "saves"}) {
      for (const auto& entry : fs::recursive_directory_iterator(tree->game / folder)) {
        const fs::path to = target / folder / entry.path().lexically_relative(tree->game / folder);
        if (entry.is_directory()) {
          fs::create_directories(to);
        } else {
          fs::copy_file(entry.path(), to);
        }
      }
    }
  }
}

void import_source(benchmark::State& state) {
  std::atomic<int> calls{0};
  int per_run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dori_core::instance::dir(tree->env.data_dir, "bench"));
    calls = 0;
    state.ResumeTiming();
    const std::string summary = dori_core::world::importer::import(
        tree->env, tree->source, {.mod_configs = true, .worlds = true}, "bench", "1.21.4", [](std::string_view) {},
        [&](double) { ++calls; });
    if (summary != "Imported mod configs, 10 worlds.") state.SkipWithError(summary.c_str());
    per_run = calls;
  }
  state.counters["progress_calls"] = per_run;
  // At most one per 4 MiB, one when each copy is done and once at each
  // copy's end, plus the import's last.
  state.counters["progress_bound"] = static_cast<double>((kWorlds * kWorldBytes) / (4ull << 20) + 2 * 2 + 1);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    SourceTree source;
    tree = &source;
    benchmark::RegisterBenchmark("plain_copy", plain_copy)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("import_source", import_source)->Unit(benchmark::kMillisecond)->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("5,000 settings files and 500 MB of worlds: the import against a plain copy loop",
                         "plain_copy", "import_source");
    tree = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
