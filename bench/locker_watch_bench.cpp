// One round of the locker watch with 200 cape bundles in the capes folder
// and the nine watched files settled (older than the fresh window, so each
// is only stat-ed), against a bare listing of the same capes folder,
// measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/launcher/screens/home/player/locker_watch.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace fs = std::filesystem;
using dori_launcher::screens::home_player::kWatchedFiles;

constexpr int kBundles = 200;

struct Library {
  dori::testsupport::TempDir data;

  Library() {
    // Taken from the file system's own clock, so it can be set as a write time as it is.
    const auto settled = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < kBundles; ++i) {
      const fs::path bundle = data.path() / "capes" / ("cape-" + std::to_string(i));
      dori::testsupport::write_file(bundle / "cape.png", std::string(2048, 'p'));
      // For i = 7 the file holds {"id":"cape-7"}, so each bundle has an id of its own that matches
      // its folder's name.
      dori::testsupport::write_file(bundle / "cape.json", R"({"id":"cape-)" + std::to_string(i) + R"("})");
    }
    for (const std::string_view name : kWatchedFiles) {
      const fs::path file = data.path() / "config" / std::string(name);
      dori::testsupport::write_file(file, name.ends_with(".json") ? R"({"id":"x"})" : "x");
      // Set after the write, because writing stamps the file with the current time.
      fs::last_write_time(file, settled);
    }
  }
};

// Benchmark functions receive only their State, so the folder reaches them through this pointer;
// main sets it before the run.
Library* library = nullptr;

// The listing doesn't descend, so it collects 200 paths, one per bundle folder, and opens none of
// the files inside.
void list_capes_folder(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(library->data.path() / "capes")) entries.push_back(entry.path());
    benchmark::DoNotOptimize(entries.data());
  }
}

void locker_watch_round_200_capes(benchmark::State& state) {
  // Kept outside the timed loop: each round compares with what earlier ones recorded, and a new
  // state per pass would time the first recording instead.
  dori_launcher::screens::home_player::WatchState watch;
  (void)dori_launcher::screens::home_player::watch_round(watch, library->data.path());  // the first round records
  for (auto _ : state) {
    const auto report = dori_launcher::screens::home_player::watch_round(watch, library->data.path());
    // A reported change means the pass wasn't the quiet round meant to be timed, so the run is
    // marked as failed.
    if (report.any()) state.SkipWithError("a settled folder reported a change");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Library made;
  library = &made;
  benchmark::RegisterBenchmark("list_capes_folder", list_capes_folder)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("locker_watch_round_200_capes", locker_watch_round_200_capes)
      ->Unit(benchmark::kMicrosecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("200 cape bundles", "list_capes_folder", "locker_watch_round_200_capes");
  library = nullptr;
  benchmark::Shutdown();
  return 0;
}
