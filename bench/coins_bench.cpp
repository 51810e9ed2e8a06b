// The coins page with twelve coin packs in the 1240 x 790 shell of the start
// tests, a signed-in player with the catalogue, wallet and rewards on the
// loopback server: the page's build and its first frame (the build, the
// content swap, the restyle and layout, the paint) against a full repaint of
// the page in the same run, with the build, the restyle and layout and the
// paint timed apart; and the whole road from opening the page to its first
// painted frame with the packs, through the loopback service, and the slowest
// frame of that road. And the CPU
// time of one idle second on the coins page with its "Free every day" card
// and on the Store with its rewards strip (after the strip's glass step),
// against the same second of sleeps with no frames.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/coins/code.hpp"
#include "dori/launcher/screens/store/coins/page.hpp"
#include "dori/net/core/context.hpp"
#include "cpu_second.hpp"
#include "frame_clock.hpp"
#include "ratio_reporter.hpp"
#include "start/coin_packs_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace coins = dori_launcher::screens::store::coins;
using dori::testsupport::Reply;
using dori_core::Json;

// A day with a claimable daily reward, three quests and the ad row.
constexpr const char* kRewards = R"({"streak":2,"loginClaimable":true,"loginCoins":25,"weeklyBonus":100,
  "quests":[{"id":"a","title":"Play 30 minutes","progress":12500,"target":20000,"coins":20},
  {"id":"b","title":"Win a round","progress":1,"target":1,"coins":10,"claimable":true},
  {"id":"c","title":"Log in","progress":1,"target":1,"coins":5,"claimed":true}],
  "adsEnabled":true,"adsWatched":1,"adsPerDay":3,"adCoins":15,"resetsInSeconds":18720})";

struct CoinsWorld {
  dori_launcher::testing::BuiltShell shell{true};
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);
  std::string catalog_text = dori_launcher::testing::twelve_packs();
  Json catalog = Json::parse(catalog_text);

  CoinsWorld() {
    coins::set_applied_code(std::nullopt);
    shell.app->net()->core->token->set("session-1");
    shell.world.server.route("GET", "/v1/store/catalog", Reply::json(catalog_text));
    shell.world.server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1500,"owned":[]})"));
    shell.world.server.route("GET", "/v1/rewards", Reply::json(kRewards));
    shell.sign_in();
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  bool packs_shown() { return !ui().lookup_all(shell.shown_page(), ".coins-pack").empty(); }
  // Opens the page and waits for its packs, every motion ended.
  void open() {
    shell.app->navigate(ui(), "coins");
    shell.world.pulse_until([&] { return packs_shown(); });
    shell.settle_motion();
  }
  void paint(bool full) {
    ui().windows()[shell.handles.window].full_repaint = full;
    ui().repaint_window(shell.handles.window, surface->canvas());
  }
};

CoinsWorld* world = nullptr;

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void page_repaint(benchmark::State& state) {
  world->open();
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), world->shell.handles.window);
    world->paint(true);
  }
}

// What the load's completion does on the UI thread, and the frame after it.
void build_and_first_frame(benchmark::State& state) {
  world->open();
  double build = 0, style_and_layout = 0, paint = 0;
  for (auto _ : state) {
    const dori_ui::node::NodeId host = world->shell.shown_page();
    auto at = std::chrono::steady_clock::now();
    const dori_ui::node::NodeId built = coins::page(world->ui(), world->catalog, std::nullopt, host);
    world->ui().replace_children(host, {built});
    build += ms_since(at);
    at = std::chrono::steady_clock::now();
    world->ui().layout();
    style_and_layout += ms_since(at);
    at = std::chrono::steady_clock::now();
    world->paint(false);
    paint += ms_since(at);
    state.PauseTiming();
    world->shell.settle_motion();
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["build_ms"] = build / n;
  state.counters["style_layout_ms"] = style_and_layout / n;
  state.counters["paint_ms"] = paint / n;
}

// Opening the page to its first painted frame with the packs: the skeleton,
// the three requests on the loopback service, the build and the frame.
// The slowest UI-thread frame of that road (each a pulse, layout and an
// incremental paint; the first with the navigation).
dori_bench::WorstFrame road_frame;
struct RoadWorst {
  double index = 0;
  double layout_ms = 0;
  double paint_ms = 0;
} road_worst;

void open_to_first_painted_frame(benchmark::State& state) {
  world->open();
  for (auto _ : state) {
    world->shell.app->navigate(world->ui(), "home");
    state.PauseTiming();
    world->shell.settle_motion();
    state.ResumeTiming();
    dori_bench::Stopwatch frame;
    auto layout_before = world->ui().layout_time(), paint_before = world->ui().paint_time();
    world->shell.app->navigate(world->ui(), "coins");
    for (int index = 0;; ++index) {
      world->shell.world.pulse();
      const bool shown = world->packs_shown();
      world->ui().layout();
      world->paint(false);
      if (road_frame.add(frame)) {
        const auto ms = [](std::chrono::nanoseconds n) { return std::chrono::duration<double, std::milli>(n).count(); };
        road_worst = {static_cast<double>(index), ms(world->ui().layout_time() - layout_before),
                      ms(world->ui().paint_time() - paint_before)};
      }
      if (shown) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      frame = dori_bench::Stopwatch{};
      layout_before = world->ui().layout_time();
      paint_before = world->ui().paint_time();
    }
    state.PauseTiming();
    world->shell.settle_motion();
    state.ResumeTiming();
  }
  road_frame.count(state);
  // Where the slowest of them went: which frame of the road (0: the one with
  // the navigation), its restyle and layout, its paint.
  state.counters["worst_frame_index"] = road_worst.index;
  state.counters["worst_layout_ms"] = road_worst.layout_ms;
  state.counters["worst_paint_ms"] = road_worst.paint_ms;
}

// One idle second: a frame pulse, layout and incremental paint every 16 ms.
void idle_second(benchmark::State& state) {
  double cpu_ms = 0;
  for (auto _ : state) {
    cpu_ms = dori_bench::cpu_ms_in_one_second([] {
      world->shell.world.pulse();
      world->ui().layout();
      world->paint(false);
    });
  }
  state.counters["cpu_ms_per_s"] = cpu_ms;
}

// The floor: the same second of sleeps, no frame.
void idle_floor(benchmark::State& state) {
  double cpu_ms = 0;
  for (auto _ : state) cpu_ms = dori_bench::cpu_ms_in_one_second([] {});
  state.counters["cpu_ms_per_s"] = cpu_ms;
}

void idle_coins_page(benchmark::State& state) {
  world->open();
  idle_second(state);
}

void idle_store_strip(benchmark::State& state) {
  world->shell.app->navigate(world->ui(), "store");
  world->shell.world.pulse_until(
      [] { return !world->ui().lookup_all(world->shell.shown_page(), ".rewards-strip").empty(); });
  if (world->ui().lookup_all(world->shell.shown_page(), ".rewards-strip").empty()) {
    state.SkipWithError("no rewards strip on the Store");
    return;
  }
  // The glass step runs at the frame after the strip's first.
  world->shell.settle_motion();
  idle_second(state);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    CoinsWorld w;
    world = &w;
    benchmark::RegisterBenchmark("page_repaint", page_repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("build_and_first_frame", build_and_first_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_to_first_painted_frame", open_to_first_painted_frame)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("idle_floor", idle_floor)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("idle_coins_page", idle_coins_page)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("idle_store_strip", idle_store_strip)->Unit(benchmark::kMillisecond)->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Coins page with 12 packs, build and first frame against a full repaint of the page",
                         "page_repaint", "build_and_first_frame");
    reporter.print_ratio("Coins page with 12 packs, opening to the first painted frame against a full repaint",
                         "page_repaint", "open_to_first_painted_frame");
    reporter.print_frame_ratio("Coins page with 12 packs, the slowest frame from opening to the packs painted",
                               "page_repaint", road_frame.wall_ms, road_frame.cpu_ms);
    reporter.print_ratio("An idle second on the coins page against a second of sleeps", "idle_floor",
                         "idle_coins_page");
    reporter.print_ratio("An idle second on the Store with the rewards strip against a second of sleeps", "idle_floor",
                         "idle_store_strip");
    world = nullptr;
  }
  benchmark::Shutdown();
  coins::set_applied_code(std::nullopt);
  return 0;
}
