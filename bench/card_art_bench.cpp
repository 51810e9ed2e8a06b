// Kill-effect card stills in the 1240 x 790 shell of the start tests: 100
// stills of 220 x 170 (the twenty kinds in five colours each, every one a
// new picture) asked for at once and made on the picture thread, with the
// slowest UI frame while they land and the frames over 16 ms; against the
// same 100 stills rendered in place on the calling thread.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "dori/core/data/kill_fx.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/effects/still.hpp"
#include "ratio_reporter.hpp"
#include "start/shell_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColours = 5;
constexpr double kWidth = 220, kHeight = 170;

// Every item counts as owned, so each kill effect takes its saved colour.
class OwnsAll final : public dori_core::network::NoBackend {
 public:
  // The id is ignored, so the answer is true for an empty or unknown one too.
  bool is_owned(const std::string&) const override { return true; }
};

struct ArtWorld {
  // Built before the constructor body runs, so sign_in() has a shell to work on.
  dori_launcher::testing::BuiltShell shell{true};
  ArtWorld() {
    shell.sign_in();
    dori_core::network::install(std::make_shared<OwnsAll>());
  }
  // A destructor body runs before the members are destroyed, so the backend is taken out while the
  // shell still stands.
  ~ArtWorld() { dori_core::network::install(nullptr); }
};

// Benchmark functions receive only their state, so they reach the world through this pointer. It
// is valid only inside the inner block of main.
ArtWorld* world = nullptr;
// Shared by both benchmarks and never reset: when one has used 1 to 300, the other goes on at 301,
// which fresh_colour() turns into 0x100012D. Colours repeat only after 2^24 calls.
std::int32_t next_colour = 1;

// The lower-cased kind name serves both as the key under which a colour is saved and as the id a
// still is asked for by, so both uses must go through here. Only A to Z change: 'S' (83) becomes
// 83 - 65 + 97 = 115, 's'.
std::string effect_id(dori_ui::effects::kill::Kind kind) {
  std::string name;
  dori_ui::effects::kill::kind_name(kind, name);
  std::transform(name.begin(), name.end(), name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return name;
}

// A custom colour no still has been made in yet.
std::int32_t fresh_colour() { return 0x1000000 | (next_colour++ & 0xFFFFFF); }

void stills_on_art_thread(benchmark::State& state) {
  dori_ui::ui::Ui& ui = world->shell.ui();
  double slowest_ms = 0, total_s = 0;
  int over = 0;
  for (auto _ : state) {
    // Taken before the first request, because the wait below covers only completions after this
    // mark.
    const std::uint64_t first = dori_launcher::widgets::completions::last_id();
    Clock::duration saving{};
    const Clock::time_point start = Clock::now();
    for (int c = 0; c < kColours; ++c) {
      const Clock::time_point save_start = Clock::now();
      dori_core::Json colours = dori_core::Json::object();
      // kill_fx_art() is given no colour, so each round saves a new one for every kind before
      // asking for the stills.
      for (dori_ui::effects::kill::Kind k = 0; k < dori_ui::effects::kill::kKinds; ++k) colours[effect_id(k)] = fresh_colour();
      (void)dori_core::data::kill_fx::save(world->shell.app->env(), dori_core::Json{{"colors", colours}});
      // Summed over the rounds and subtracted below, since the in-place benchmark saves nothing.
      saving += Clock::now() - save_start;
      for (dori_ui::effects::kill::Kind k = 0; k < dori_ui::effects::kill::kKinds; ++k) {
        benchmark::DoNotOptimize(dori_launcher::screens::store::art::kill_fx_art(ui, effect_id(k), kWidth, kHeight));
      }
    }
    // Plays the UI thread while stills are pending. The yield falls outside the timed frame.
    while (dori_launcher::widgets::completions::waiting_after(first) > 0) {
      const Clock::time_point frame = Clock::now();
      world->shell.world.pulse();
      ui.layout();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frame).count();
      slowest_ms = std::max(slowest_ms, ms);
      // Adds 1 for a frame of 16.1 ms and 0 for one of exactly 16. Like the slowest frame, the
      // count runs across all iterations.
      over += ms > 16.0;
      std::this_thread::yield();
    }
    const double took = std::chrono::duration<double>(Clock::now() - start - saving).count();
    total_s += took;
    state.SetIterationTime(took);
  }
  const double stills = static_cast<double>(state.iterations()) * kColours * dori_ui::effects::kill::kKinds;
  // For example, 1.5 s over 3 iterations of 100 stills gives 1500 / 300 = 5 ms.
  state.counters["ms_per_still"] = total_s * 1e3 / stills;
  state.counters["slowest_frame_ms"] = slowest_ms;
  state.counters["frames_over_16ms"] = over;
}

void stills_in_place(benchmark::State& state) {
  for (auto _ : state) {
    for (int c = 0; c < kColours; ++c) {
      for (dori_ui::effects::kill::Kind k = 0; k < dori_ui::effects::kill::kKinds; ++k) {
        // The colour is passed directly in the settings, so no save is needed here.
        dori_ui::aura_fx::Settings look;
        look.color = fresh_colour();
        benchmark::DoNotOptimize(
            dori_ui::effects::render_frame_cached(dori_launcher::app::app()->env(), k, look, kWidth, kHeight));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    ArtWorld w;
    world = &w;
    benchmark::RegisterBenchmark("stills_in_place", stills_in_place)->Unit(benchmark::kMillisecond)->Iterations(3);
    // Manual time makes the library use the value from SetIterationTime(), which leaves out the
    // saves.
    benchmark::RegisterBenchmark("stills_on_art_thread", stills_on_art_thread)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("100 kill-effect stills of 220 x 170 on the picture thread, the UI pulsing, against in place",
                         "stills_in_place", "stills_on_art_thread");
    // Cleared before w is destroyed at the end of the block.
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
