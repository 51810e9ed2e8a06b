// A Play click on the launch bar up to the start thread's "game process {}
// started", the game's files warm (present and recorded as verified),
// against the launch preparation alone of the same profile, measured in the
// same run. The shell is the headless one of the start tests; the game is a
// small script that ends at once.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "dori/core/launch/prepare.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/game/game.hpp"
#include "dori/testsupport/game_server.hpp"
#include "dori/testsupport/quiet_listener.hpp"
#include "ratio_reporter.hpp"
#include "start/play_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using dori_launcher::testing::PlayShell;

struct World {
  PlayShell w;
  dori::testsupport::FixtureServer server;
  dori::testsupport::GameServer game{server, 100, 300};
  fs::path java_home = w.shell.world.home.path() / "jdk";
  std::size_t starts = 0;

  World() {
    dori::testsupport::write_fake_java(java_home / "bin", w.shell.world.home.path() / "args.txt");
    (void)dori_core::settings::Settings::modify(w.shell.data_dir(), [](auto& s) { s.minimize_on_launch = false; });
    // The real preparation, with the launcher's own Java at the fake JDK.
    dori_launcher::launch::start_hooks().game.prepare = [this](const dori_core::Env& env, auto&&... rest) {
      return dori_core::launch::prepare(with_java(env), rest...);
    };
  }
  dori_core::Env with_java(dori_core::Env env) const {
    env.java_home = java_home;
    env.java_major = 21;
    return env;
  }
  // One Play from the click to the game's start; false when it never came.
  bool play() {
    dori_launcher::launch::on_play(w.app(), w.ui());
    ++starts;
    return w.shell.world.pulse_until([&] { return w.logged(": game process ", true) >= starts; });
  }
  // The game has ended and the start's mark is gone.
  bool settle() {
    return w.shell.world.pulse_until([&] { return dori_system::game::running_games().empty() && !w.marked(); });
  }
};

World* world = nullptr;

void play_click_to_game_started(benchmark::State& state) {
  for (auto _ : state) {
    if (!world->play()) {
      state.SkipWithError("the game never started");
      return;
    }
    state.PauseTiming();
    const bool ended = world->settle();
    state.ResumeTiming();
    if (!ended) {
      state.SkipWithError("the game never ended");
      return;
    }
  }
}

void prepare_alone(benchmark::State& state) {
  const dori_core::Env env = world->with_java(world->w.shell.world.env());
  const dori_core::settings::Settings settings = dori_core::settings::Settings::load(env.data_dir);
  dori::testsupport::QuietListener quiet;
  for (auto _ : state) {
    auto command = dori_core::launch::prepare(env, world->w.profile, {"0123456789abcdef0123456789abcdef", "Steve", "t"},
                                              settings, {}, quiet);
    if (!command) {
      state.SkipWithError(command.error().full().c_str());
      return;
    }
  }
}

BENCHMARK(play_click_to_game_started)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(prepare_alone)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  World made;
  world = &made;
  // The first Play fetches the game's files: the measured ones find them.
  if (!made.play() || !made.settle()) {
    std::fprintf(stderr, "the warm-up Play failed\n");
    return 1;
  }
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("Play click to the game's start, warm", "prepare_alone", "play_click_to_game_started");
  world = nullptr;
  return 0;
}
