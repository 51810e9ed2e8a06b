// The Locker's preview stage with "Full look" on in the 1240 x 790 shell of
// the start tests, a signed-in player whose skin the loopback server serves:
// the first outfit build with cold caches (no kept viewer, no cached skin:
// the fetch, the parts join and the figure) against a rebuild that shows the
// kept viewer; the resident memory four kept viewers hold; the frames the
// kept outfit figure renders while another kind holds the stage; and a pulse of
// the auto-turning outfit (wearing flame gloves) against a plain repaint of
// the page, with `performanceMode` off and on, the figure drawn in place, and
// drawn on the render worker as in the window's loop.

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "dori/core/data/wear.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "cpu_second.hpp"
#include "item_page_shell.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "scene3d_stage.hpp"
#include "start/locker_open.hpp"

namespace {

namespace locker = dori_launcher::screens::locker::view;
using dori_ui::node::NodeId;

struct StageWorld : dori_bench::ItemPageShell {
  StageWorld() : ItemPageShell(R"({"balance":0,"owned":[]})") {
    auto& server = shell.world.server;
    server.route("GET", "/minecraft/profile",
                 dori::testsupport::Reply::json(R"({"skins":[{"state":"ACTIVE","url":")" + server.url("/skin.png") +
                                                R"(","variant":"CLASSIC"}]})"));
    server.route("GET", "/skin.png", dori::testsupport::Reply::text(dori_launcher::testing::skin_png()));
    shell.settle_motion();
    locker::state()->full_look = true;
    shell.app->navigate(ui(), "locker");
    shell.settle_motion();
  }

  NodeId page() { return shell.shown_page(); }
  bool figure_shown() {
    const auto hosts = locker::state()->stage_hosts;
    if (!hosts) return false;
    const auto shown = ui().children(hosts->first);
    return shown.size() == 1 && dori_ui::scene3d::view::viewer_handle_of(ui(), shown.front()) != nullptr;
  }
  // Signs in as the numbered player: another account is another look.
  void sign_in_as(int n) {
    dori_net::auth::session::MinecraftSession s;
    s.uuid = std::string(31, '0') + std::to_string(n % 10);
    s.username = "Steve";
    shell.app->state().borrow_mut()->account = s;
  }
  void forget_viewers() {
    locker::release_kept_viewers(ui());
    for (const locker::KeptViewer& k : locker::state()->kept_viewers) ui().destroy(k.node);
    locker::state()->kept_viewers.clear();
    dori_launcher::screens::cosmetic_ui::forget_cached_skin();
  }
  // The figure the stage shows.
  std::shared_ptr<dori_ui::scene3d::view::ViewerState> figure() {
    const auto hosts = locker::state()->stage_hosts;
    if (!hosts) return nullptr;
    const auto shown = ui().children(hosts->first);
    return shown.size() == 1 ? dori_ui::scene3d::view::viewer_handle_of(ui(), shown.front()) : nullptr;
  }
  void set_performance_mode(bool on) {
    dori::testsupport::write_file(shell.data_dir() / "config" / "launcher-settings.json",
                                  on ? R"({"performanceMode":true})" : R"({"performanceMode":false})");
  }
  // One build of the page until its figure shows.
  void build() {
    locker::rebuild(ui(), page());
    shell.world.pulse_until([&] { return figure_shown(); });
  }
};

StageWorld* world = nullptr;

void outfit_cold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    world->forget_viewers();
    state.ResumeTiming();
    world->build();
  }
}

void outfit_kept(benchmark::State& state) {
  world->build();
  for (auto _ : state) world->build();
}

void four_kept_viewers(benchmark::State& state) {
  double before = 0, after = 0;
  for (auto _ : state) {
    world->forget_viewers();
    world->shell.settle_motion();
    before = static_cast<double>(dori_bench::resident_kib());
    for (int n = 1; n <= 4; ++n) {
      world->sign_in_as(n);
      world->build();
    }
    world->shell.settle_motion();
    after = static_cast<double>(dori_bench::resident_kib());
  }
  state.counters["rss_kib_before"] = before;
  state.counters["rss_kib_four_kept"] = after;
  state.counters["kept"] = static_cast<double>(locker::state()->kept_viewers.size());
}

// Pulses with the outfit's kept figure off the stage (the PETS kind shows
// its pet there), counting the frames that figure rendered: none is the
// goal.
void figure_away(benchmark::State& state) {
  locker::state()->selected_kind = locker::kSkin;
  world->forget_viewers();
  world->build();
  const auto figure = world->figure();
  locker::state()->selected_kind = locker::kPets;
  locker::rebuild(world->ui(), world->page());
  world->shell.world.pulses(10);
  std::size_t frames = 0;
  for (auto _ : state) {
    const auto before = figure->sub_scene->borrow()->last_render_start;
    world->shell.world.pulse();
    if (figure->sub_scene->borrow()->last_render_start != before) ++frames;
  }
  state.counters["frames_rendered"] = static_cast<double>(frames);
  state.counters["on_stage"] = static_cast<double>(world->ui().window_of(figure->sub_scene->host).has_value());
  locker::state()->selected_kind = locker::kSkin;
  locker::rebuild(world->ui(), world->page());
}

// A pulse and a plain repaint of the page, the stage showing the still
// figure of "Skin only".
void plain_repaint(benchmark::State& state) {
  locker::state()->full_look = false;
  world->forget_viewers();
  world->build();
  world->shell.settle_motion();
  for (auto _ : state) {
    world->ui().request_paint(world->page());
    world->frame();
  }
  locker::state()->full_look = true;
}

// The outfit turning by itself, glove effects worn, a pulse and the
// window's repaint of what it changed at a time. With `loop`, the figure's
// pictures are drawn on the render worker as inside the window's event loop
// (the UI thread's frame: the new picture taken, the layout and the repaint);
// without, in place on the UI thread as the test shell draws them. The worst
// frame of the UI thread's own time, and the new pictures shown, are counters.
void auto_turn(benchmark::State& state, bool performance_mode, bool loop) {
  std::optional<dori_bench::WindowLoopRendering> loop_rendering;
  if (loop) loop_rendering.emplace();
  world->set_performance_mode(performance_mode);
  (void)dori_core::data::wear::equip(world->shell.data_dir(), "wrist", std::string("fx_flamegloves"));
  world->forget_viewers();
  world->build();
  world->shell.settle_motion();
  const auto figure = world->figure();
  double worst_cpu = 0;
  std::size_t pictures = 0;
  const auto last_render_start = [&] {
    return figure ? figure->sub_scene->borrow()->last_render_start.value_or(dori::clock::SteadyTime{})
                  : dori::clock::SteadyTime{};
  };
  for (auto _ : state) {
    if (figure) world->await_viewer_pace(state, *figure->sub_scene);
    const dori::clock::SteadyTime before = last_render_start();
    const double at = dori_bench::thread_cpu_ms();
    world->frame();
    worst_cpu = std::max(worst_cpu, dori_bench::thread_cpu_ms() - at);
    if (last_render_start() != before) ++pictures;
  }
  state.counters["worst_frame_cpu_ms"] = worst_cpu;
  state.counters["pictures"] = static_cast<double>(pictures);
  world->forget_viewers();
}

void auto_turn_performance_off(benchmark::State& state) { auto_turn(state, false, false); }
void auto_turn_performance_on(benchmark::State& state) { auto_turn(state, true, false); }
void auto_turn_window_loop(benchmark::State& state) { auto_turn(state, false, true); }


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    StageWorld w;
    world = &w;
    benchmark::RegisterBenchmark("outfit_kept", outfit_kept)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("outfit_cold", outfit_cold)->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("four_kept_viewers", four_kept_viewers)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("figure_away", figure_away)->Unit(benchmark::kMillisecond)->Iterations(120);
    benchmark::RegisterBenchmark("plain_repaint", plain_repaint)->Unit(benchmark::kMillisecond)->Iterations(200);
    benchmark::RegisterBenchmark("auto_turn_performance_off", auto_turn_performance_off)
        ->Unit(benchmark::kMillisecond)->Iterations(200);
    benchmark::RegisterBenchmark("auto_turn_performance_on", auto_turn_performance_on)
        ->Unit(benchmark::kMillisecond)->Iterations(200);
    benchmark::RegisterBenchmark("auto_turn_window_loop", auto_turn_window_loop)
        ->Unit(benchmark::kMillisecond)->Iterations(200);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("Locker stage, the first outfit build with cold caches against a rebuild showing the kept viewer",
                         "outfit_kept", "outfit_cold");
    reporter.print_ratio("Locker stage, a pulse of the auto-turning outfit (performanceMode off) against a plain repaint",
                         "plain_repaint", "auto_turn_performance_off");
    reporter.print_ratio("Locker stage, a pulse of the auto-turning outfit (performanceMode on) against a plain repaint",
                         "plain_repaint", "auto_turn_performance_on");
    reporter.print_ratio("Locker stage, the UI thread's frame of the auto-turning outfit drawn on the render worker "
                         "against a plain repaint",
                         "plain_repaint", "auto_turn_window_loop");
    world->forget_viewers();
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
