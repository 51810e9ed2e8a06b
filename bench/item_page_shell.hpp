#pragma once
// The store item pages' benchmark world: the 1240 x 790 shell of the start
// tests with a signed-in player and a wallet, a surface to repaint the
// window on, and the round of page openings and leavings whose hold the
// benchmarks report.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/net/core/context.hpp"
#include "page_counters.hpp"
#include "start/shell_fixture.hpp"

namespace dori_bench {

struct ItemPageShell {
  dori_launcher::testing::BuiltShell shell{true};
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  ItemPageShell() {
    using dori::testsupport::Reply;
    shell.app->net()->core->token->set("session-1");
    shell.world.server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":5000,"owned":[]})"));
    shell.world.server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
    shell.sign_in();
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  void paint(bool full) {
    ui().windows()[shell.handles.window].full_repaint = full;
    ui().repaint_window(shell.handles.window, surface->canvas());
  }

  // The benchmark's loop of full repaints of whatever the window shows.
  void full_repaints(benchmark::State& state) {
    for (auto _ : state) paint(true);
  }

  // `count` times the page opened by `open`, a pulse, Home, a pulse; the
  // hold of the shell before and after (once everything settled) as the
  // benchmark's counters.
  void openings(benchmark::State& state, int count, const std::function<void()>& open) {
    open();
    shell.app->navigate(ui(), "home");
    shell.settle_motion();
    PageHold before, after;
    for (auto _ : state) {
      before = PageHold::of(ui());
      for (int i = 0; i < count; ++i) {
        open();
        shell.world.pulse();
        shell.app->navigate(ui(), "home");
        shell.world.pulse();
      }
      state.PauseTiming();
      shell.settle_motion();
      after = PageHold::of(ui());
      state.ResumeTiming();
    }
    count_hold(state, before, after);
  }
};

}  // namespace dori_bench
