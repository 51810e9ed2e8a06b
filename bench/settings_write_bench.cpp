// A settings control's write as the interface's thread pays it: the file
// read, changed and written in place (`Settings::modify`, what the thread
// did before) against the change queued for the settings' writer
// (`Settings::queue_change`), in a real temporary folder. The writer's work
// is waited for outside the timing, so each queued change has the file to
// itself as a player's click has.

#include <benchmark/benchmark.h>

#include "dori/core/settings/settings.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "ratio_reporter.hpp"

namespace {

using dori_core::settings::Settings;

void modify_in_place(benchmark::State& state, const dori::testsupport::TempDir* dir) {
  int value = 0;
  for (auto _ : state) {
    const dori::Status saved = Settings::modify(dir->path(), [v = ++value](Settings& s) { s.fixed_memory_mb = v; });
    if (!saved) {
      state.SkipWithError(saved.error().text().c_str());
      return;
    }
  }
}

void queued(benchmark::State& state, const dori::testsupport::TempDir* dir) {
  int value = 0;
  for (auto _ : state) {
    Settings::queue_change(dir->path(), [v = ++value](Settings& s) { s.fixed_memory_mb = v; });
    state.PauseTiming();
    Settings::flush_changes(dir->path());
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const dori::testsupport::TempDir dir;
  Settings::hold(dir.path());
  (void)Settings::save(dir.path(), Settings{});
  // A set count: the queued case's timed part is too short for the library
  // to pick one, and each of its changes waits for a whole write untimed.
  constexpr benchmark::IterationCount kChanges = 200;
  benchmark::RegisterBenchmark("settings_modify_in_place", modify_in_place, &dir)
      ->Iterations(kChanges)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("settings_queue_change", queued, &dir)
      ->Iterations(kChanges)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("a settings change on the interface's thread", "settings_queue_change", "settings_modify_in_place");
  benchmark::Shutdown();
  return 0;
}
