#pragma once
// The benchmark world of a signed-in player's pages (the store's item
// pages, the Locker): the 1240 x 790 shell of the start tests with the
// player and a wallet on the loopback server, a surface to repaint the
// window on, the frames of the event loop, and the round of page openings
// and leavings whose hold the benchmarks report.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "cpu_second.hpp"
#include "dori/net/core/context.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/app/frame_turn.hpp"
#include "paced_viewer.hpp"
#include "page_counters.hpp"
#include "start/shell_fixture.hpp"
#include "window_painter.hpp"

namespace dori_bench {

struct ItemPageShell {
  dori_launcher::testing::BuiltShell shell{true};
  WindowPainter painter{shell.ui(), shell.handles.window};

  // `wallet`: the wallet service's answer.
  explicit ItemPageShell(const char* wallet = R"({"balance":5000,"owned":[]})") {
    using dori::testsupport::Reply;
    shell.app->net()->core->token->set("session-1");
    shell.world.server.route("GET", "/v1/store/wallet", Reply::json(wallet));
    shell.world.server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
    shell.sign_in();
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  void paint(bool full) { painter.paint(full); }

  // The benchmark's loop of full repaints of whatever the window shows.
  void full_repaints(benchmark::State& state) { painter.full_repaints(state); }

  // A viewer's frame waited for as the window's loop waits (paced_viewer.hpp).
  void await_worker_picture(benchmark::State& state, dori_ui::scene3d::view::SubScene& sub) {
    dori_bench::await_worker_picture(state, shell, sub);
  }
  void await_viewer_pace(benchmark::State& state, dori_ui::scene3d::view::SubScene& sub) {
    dori_bench::await_viewer_pace(state, shell, sub);
  }

  // One frame pulse of 16 ms and the window repainted where it changed.
  void frame() {
    shell.world.pulse();
    paint(false);
  }

  // One frame of the event loop on the real clock: the pulse, the layout
  // and the repaint of what changed; when the loop would run the next one
  // by itself, for the pulse or a repaint the window asked for (none: only
  // once input comes).
  std::optional<dori_ui::app::Instant> loop_frame() {
    const bool busy = dori_ui::anim::pulse(ui(), false);
    ui().layout();
    paint(false);
    const dori_ui::app::Instant now = dori::clock::steady_now();
    std::optional<dori_ui::app::Instant> deadline = ui().take_wake_deadline();
    if (const auto due_in = ui().next_window_wake(shell.handles.window)) {
      deadline = dori_ui::app::earlier(deadline, now + *due_in);
    }
    const std::optional<std::chrono::milliseconds> delay = ui().pulse_wake_delay();
    return dori_ui::app::wake_rule(false, busy || delay.has_value(), delay, deadline, false, now).until;
  }

  // Seconds of the event loop at rest on what the window shows (see
  // cpu_ms_at_rest), after a frame that paints what the window shows now;
  // `watch` called after each frame. The process's CPU milliseconds and the
  // frames a second as the benchmark's counters.
  void idle_second(benchmark::State& state, const std::function<void()>& watch = {}) {
    (void)loop_frame();
    double ms = 0;
    int frames = 0;
    for (auto _ : state) {
      int these = 0;
      ms += cpu_ms_at_rest(
          [&] {
            const auto next = loop_frame();
            if (watch) watch();
            return next;
          },
          these);
      frames += these;
    }
    const auto seconds = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_s"] = ms / seconds;
    state.counters["frames"] = frames / seconds;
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
