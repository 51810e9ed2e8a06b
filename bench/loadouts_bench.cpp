// The saved looks: a look-sync step on a notice while the active file's
// stamp is unchanged and no look is active, against a bare stat of that
// file; the same step with an active look (load, capture, compare); wearing
// a full look (with its file writes and change notices counted), and the
// UI thread's part of it now that the looks thread does the writing; 500
// looks loaded and saved, against reading and writing their bytes; and the
// Locker card's read of a 200-look file on the looks thread (each look
// matched against the outfit), against reading its bytes, with the UI
// thread's part of it against all of it on the UI thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace data = dori_core::data;
namespace fs = std::filesystem;
using namespace dori_launcher::screens::locker::loadouts;

struct Folder {
  dori::testsupport::TempDir dir;
  dori_core::Env env;
  Folder() { env.data_dir = dir.path() / "data"; }
};

Folder* folder = nullptr;
std::shared_ptr<int> notices = std::make_shared<int>(0);

Loadout full_look(const std::string& name) {
  Loadout l;
  l.name = name;
  l.cape = "cape";
  l.wings = "angel";
  l.wings_settings = data::wings::WingLook{};
  l.aura = "orbit";
  l.aura_settings = data::auras::AuraLook{1.2f, 1.0f, 1.0f, 3};
  l.name_style_on = true;
  l.wear = TextMap{{"head", "hat"}, {"neck", "scarf"}};
  l.wear_colors = NumberMap{{"hat", 120}};
  l.wear_offsets = NumberMap{{"hat", 2}};
  l.wear_depths = NumberMap{};
  l.kill_fx = "flames";
  l.extras = TextMap{{"pet", "cat"}, {"shield", "oak"}};
  return l;
}

void stat_active_file(benchmark::State& state) {
  const fs::path file = dori_core::settings::account_config_path(folder->env.data_dir, "loadout-active.txt");
  for (auto _ : state) {
    struct stat st {};
    benchmark::DoNotOptimize(::stat(file.c_str(), &st));
  }
}

void sync_unchanged_stamp(benchmark::State& state) {
  (void)set_active(folder->env.data_dir, "");
  for (auto _ : state) sync_active(folder->env);
}

void sync_with_capture(benchmark::State& state) {
  (void)save(folder->env.data_dir, {Loadout::capture(folder->env, "Cosy")});
  (void)set_active(folder->env.data_dir, "Cosy");
  for (auto _ : state) sync_active(folder->env);
  (void)set_active(folder->env.data_dir, "");
}

void wear_full_look(benchmark::State& state) {
  const Loadout look = full_look("Cosy");
  const int before = *notices;
  for (auto _ : state) (void)wear_into_stores(folder->env, look);
  state.counters["notices"] = static_cast<double>(*notices - before) / static_cast<double>(state.iterations());
}

// Times only the handing of `work` to the looks thread, then waits for it
// to end, so each hand-over finds the thread free as a player's would.
void time_handing_over(benchmark::State& state, const std::function<void()>& work) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  for (auto _ : state) {
    done = false;
    const auto start = std::chrono::steady_clock::now();
    // The job takes its own copy of what it works on, as a click's does.
    looks_thread().submit([work, &m, &cv, &done] {
      work();
      const std::lock_guard hold(m);
      done = true;
      cv.notify_one();
    });
    const auto handed = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(handed - start).count());
    std::unique_lock hold(m);
    cv.wait(hold, [&] { return done; });
  }
}

// What a chip click leaves on the UI thread: the look and the folders copied
// into a job for the looks thread.
void wear_full_look_handed_over(benchmark::State& state) {
  const Loadout look = full_look("Cosy");
  time_handing_over(state, [env = folder->env, look] { (void)wear_into_stores(env, look); });
}

std::vector<Loadout> many(int count = 500) {
  std::vector<Loadout> looks;
  for (int i = 0; i < count; ++i) looks.push_back(full_look("Look " + std::to_string(i)));
  return looks;
}

void read_500_bytes(benchmark::State& state) {
  (void)save(folder->env.data_dir, many());
  for (auto _ : state) benchmark::DoNotOptimize(dori_core::files::read_file(path(folder->env.data_dir)));
}

void load_500(benchmark::State& state) {
  (void)save(folder->env.data_dir, many());
  for (auto _ : state) benchmark::DoNotOptimize(load(folder->env.data_dir).size());
}

void write_500_bytes(benchmark::State& state) {
  const std::string text = file_text(many());
  for (auto _ : state) (void)dori_core::files::write_atomic(path(folder->env.data_dir), text);
}

void save_500(benchmark::State& state) {
  const std::vector<Loadout> looks = many();
  for (auto _ : state) (void)save(folder->env.data_dir, looks);
}

void read_200_bytes(benchmark::State& state) {
  (void)save(folder->env.data_dir, many(200));
  for (auto _ : state) benchmark::DoNotOptimize(dori_core::files::read_file(path(folder->env.data_dir)));
}

// What the card's read does on the looks thread.
std::size_t card_read(const dori_core::Env& env) {
  std::size_t worn = 0;
  namespace locker = dori_launcher::screens::locker::view;
  for (const Loadout& look : load(env.data_dir)) worn += locker::is_current_look(env, look);
  return worn;
}

void card_read_200(benchmark::State& state) {
  (void)save(folder->env.data_dir, many(200));
  for (auto _ : state) benchmark::DoNotOptimize(card_read(folder->env));
}

// The card's part on the UI thread: the read handed to the looks thread.
void card_read_200_handed_over(benchmark::State& state) {
  (void)save(folder->env.data_dir, many(200));
  time_handing_over(state, [env = folder->env] { benchmark::DoNotOptimize(card_read(env)); });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Folder made;
  folder = &made;
  data::cape_library::set_player(std::nullopt);
  for (data::ChangeSignal* s : {&data::wings::changed(), &data::auras::changed(), &data::cape_library::changed(),
                                &data::wear::changed(), &data::kill_fx::changed(), &data::pets::changed(),
                                &data::shields::changed(), &data::skin_library::changed()})
    s->subscribe([] { ++*notices; });
  const auto us = benchmark::kMicrosecond;
  benchmark::RegisterBenchmark("stat_active_file", stat_active_file)->Unit(us);
  benchmark::RegisterBenchmark("sync_unchanged_stamp", sync_unchanged_stamp)->Unit(us);
  benchmark::RegisterBenchmark("sync_with_capture", sync_with_capture)->Unit(us);
  // A wear waits for its files on the disk: a few of them make a figure.
  benchmark::RegisterBenchmark("wear_full_look", wear_full_look)->Unit(us)->Iterations(8);
  benchmark::RegisterBenchmark("wear_full_look_handed_over", wear_full_look_handed_over)
      ->Unit(us)
      ->UseManualTime()
      ->Iterations(8);
  benchmark::RegisterBenchmark("read_500_bytes", read_500_bytes)->Unit(us);
  benchmark::RegisterBenchmark("load_500", load_500)->Unit(us);
  benchmark::RegisterBenchmark("write_500_bytes", write_500_bytes)->Unit(us);
  benchmark::RegisterBenchmark("save_500", save_500)->Unit(us);
  benchmark::RegisterBenchmark("read_200_bytes", read_200_bytes)->Unit(us);
  benchmark::RegisterBenchmark("card_read_200", card_read_200)->Unit(us);
  // A fixed count: only the hand-over (a few microseconds) is counted, so a
  // count chosen to fill half a second would wait for the 1.6 ms read some
  // hundred thousand times.
  benchmark::RegisterBenchmark("card_read_200_handed_over", card_read_200_handed_over)
      ->Unit(us)
      ->UseManualTime()
      ->Iterations(64);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("a sync on an unchanged stamp", "stat_active_file", "sync_unchanged_stamp");
  reporter.print_ratio("a sync with a capture", "stat_active_file", "sync_with_capture");
  reporter.print_ratio("the UI thread's part of wearing a full look, against all of it on the UI thread",
                       "wear_full_look_handed_over", "wear_full_look");
  reporter.print_ratio("500 looks loaded", "read_500_bytes", "load_500");
  reporter.print_ratio("500 looks saved", "write_500_bytes", "save_500");
  reporter.print_ratio("the card's read of 200 looks on the looks thread", "read_200_bytes", "card_read_200");
  reporter.print_ratio("the UI thread's part of the card's read, against all of it on the UI thread",
                       "card_read_200_handed_over", "card_read_200");
  folder = nullptr;
  benchmark::Shutdown();
  return 0;
}
