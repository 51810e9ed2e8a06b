// The update popup's entrance: the frames from its opening until its fade
// and scale end, pulsed and painted (only what changed), against a plain
// full repaint of the window. And the UI frames while the update dialog
// follows a 64 MiB mod build download from the loopback server at full
// speed, until it reports done.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/launcher/screens/update/popup.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "ratio_reporter.hpp"
#include "start/update_world.hpp"
#include "window_painter.hpp"

namespace {

namespace popup = dori_launcher::screens::update_popup;
using dori_launcher::testing::find_text;

// Times the frames a user sees while the update popup or dialog is on screen, by driving one
// shared UI by hand onto an offscreen surface. Each benchmark reaches that UI through a global
// pointer, which is set before the run and cleared after it. A frame is a pulse followed by a
// paint: layout first, then the window's repaint flag, then the repaint itself. Each frame is also
// measured on its own, so the worst and median frames appear beside the benchmark's time per
// iteration. Setup and teardown run with the benchmark's clock paused, except in the plain
// repaint.
struct World {
  dori_launcher::testing::Updates updates;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  dori_ui::ui::Ui& ui() { return updates.ui(); }
  void paint(bool full) {
    ui().layout();
    // Written on every call, so a partial paint also clears a flag that an earlier full paint may
    // have left set.
    ui().windows()[updates.shell.handles.window].full_repaint = full;
    ui().repaint_window(updates.shell.handles.window, surface->canvas());
  }
};

World* world = nullptr;

struct Frames {
  std::vector<double> ms;
  void time(const std::function<void()>& frame) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    // The end time is read before the vector grows, so a reallocation is not part of the sample.
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // Sorts the samples in place, which loses their order in time. For an even count the median is
  // the upper middle one: 5 iterations of 24 frames give 120 samples, and index 60 is the 61st
  // smallest. With no samples both times are 0.
  void report(benchmark::State& state) {
    std::sort(ms.begin(), ms.end());
    state.counters["frames"] = static_cast<double>(ms.size());
    state.counters["worst_frame_ms"] = ms.empty() ? 0 : ms.back();
    state.counters["median_frame_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  }
};

void repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(world->ui(), world->updates.shell.handles.window);
    world->paint(true);
  }
}

void entrance(benchmark::State& state) {
  Frames frames;
  for (auto _ : state) {
    state.PauseTiming();
    // Leftover motion and the full paint are dealt with off the clock, so the frames below start
    // from a window already painted at rest.
    world->updates.shell.settle_motion();
    world->paint(true);
    state.ResumeTiming();
    // Opening the popup counts in the iteration's time but not in any frame's sample.
    const popup::Popup p =
        popup::show(world->ui(), std::nullopt, "UPDATE AVAILABLE", "2.0.0  \u2192  2.1.0", "Dori Client 2.1.0",
                    "Faster start", "Takes about a minute.", popup::actions(dori_launcher::testing::release_of("2.1.0"), false));
    for (int i = 0; i < 24; ++i) {  // 384 ms: the 320 ms scale and a little more
      frames.time([] {
        dori_ui::anim::pulse(world->ui(), true);
        world->paint(false);
      });
    }
    state.PauseTiming();
    popup::close(world->ui(), p);
    world->updates.shell.settle_motion();
    state.ResumeTiming();
  }
  frames.report(state);
}

// The open dialog's frames with nothing changing, and with its progress
// line and bar set anew at every frame.
void dialog_frames(benchmark::State& state, bool progress) {
  Frames frames;
  for (auto _ : state) {
    state.PauseTiming();
    dori_launcher::screens::update_dialog::show(world->ui(), dori_launcher::testing::release_of("2.1.0", false));
    world->updates.shell.settle_motion();
    world->paint(true);
    // The dialog just shown is taken to be the last popup. The lookups stay outside the frames, so
    // no sample includes them.
    const auto pane = world->ui().popups().back().content;
    const auto bar = world->ui().lookup_all(pane, ".progress-bar").at(0);
    const auto tag = world->ui().lookup_all(pane, ".version-tag").at(0);
    // Shown in both variants, so they differ only in the updates made per frame.
    world->ui().set_visible(bar, true);
    state.ResumeTiming();
    for (int i = 0; i < 30; ++i) {
      frames.time([&] {
        if (progress) {
          // Dividing by 30.0 keeps the fraction: i = 15 gives 0.5 and the text "15.0 / 30.0 MB".
          // The last frame has i = 29, so the bar stops short of full.
          world->ui().set_progress(bar, i / 30.0);
          world->ui().set_text(tag, std::to_string(i) + ".0 / 30.0 MB");
        }
        dori_ui::anim::pulse(world->ui(), true);
        world->paint(false);
      });
    }
    state.PauseTiming();
    world->ui().fire_action(*find_text(world->ui(), pane, "Later"));
    world->updates.shell.settle_motion();
    state.ResumeTiming();
  }
  frames.report(state);
}

void download_frames(benchmark::State& state) {
  const std::string jar(64 << 20, 'j');
  const std::string name = "dado-divovu-2.1.0+26.2.jar";
  auto release = dori_launcher::testing::release_of("2.1.0", false);
  // The release gets exactly one mod build, whose asset is made from the jar's name and its
  // 67108864 bytes.
  release.mod_builds = {{"26.2", *dori_system::update_service::parse_asset(world->updates.asset(name, jar), false)}};
  Frames frames;
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied before each iteration, so the second one does not start with the jar cached by the
    // first.
    std::filesystem::remove_all(dori_system::game_jars::cache_dir(world->updates.shell.app->env()));
    dori_launcher::screens::update_dialog::show(world->ui(), release);
    world->updates.shell.settle_motion();
    const auto pane = world->ui().popups().back().content;
    const auto update = find_text(world->ui(), pane, "Update");
    state.ResumeTiming();
    world->ui().fire_action(*update);
    // This exact text is the loop's only way out, so it must follow the dialog's wording. The
    // search runs between frames: it adds to the iteration's time but not to the samples, whose
    // number depends on how long the download takes.
    while (!find_text(world->ui(), pane, "Done - your next game launch uses the new build.")) {
      frames.time([] {
        dori_ui::anim::pulse(world->ui(), true);
        world->paint(false);
      });
    }
    state.PauseTiming();
    world->ui().fire_action(*find_text(world->ui(), pane, "Close"));
    world->updates.shell.settle_motion();
    state.ResumeTiming();
  }
  frames.report(state);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    // Lives in an inner block, so it outlasts the run but is destroyed before the library shuts
    // down.
    World w;
    world = &w;
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("popup_entrance", entrance)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
    // The lambda captures the flag by value because it runs later, when this loop variable is
    // gone.
    for (const bool progress : {false, true}) {
      benchmark::RegisterBenchmark(progress ? "dialog_progress_each_frame" : "dialog_open",
                                   [progress](benchmark::State& state) { dialog_frames(state, progress); })
          ->Iterations(3)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("dialog_download_64mib", download_frames)
        ->Iterations(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
