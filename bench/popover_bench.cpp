// A press on the bell up to the frame that shows its popover (the gathering
// task, the rows, the layout and the painted frame) against a plain full
// repaint of the same 1240 x 790 shell, measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/app/popovers.hpp"
#include "ratio_reporter.hpp"
#include "start/start_fixture.hpp"
#include "window_painter.hpp"

namespace {

constexpr int kWidth = 1240;
constexpr int kHeight = 790;

struct Shell {
  dori_launcher::testing::StartWorld world;
  dori_launcher::app::AppPtr app = world.build_shell();
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(kWidth, kHeight);

  dori_ui::ui::Ui& ui() { return world.ui; }
  void paint(bool full) {
    ui().windows()[0].full_repaint = full;
    ui().repaint_window(0, surface->canvas());
  }
};

Shell* shell = nullptr;

void bell_to_popover(benchmark::State& state) {
  dori_ui::ui::Ui& ui = shell->ui();
  const auto bell = shell->app->shell_handles().top_bar->bell;
  for (auto _ : state) {
    const std::size_t before = ui.popups().size();
    dori_launcher::app::notifications_popover(shell->app, ui, bell);
    while (ui.popups().size() == before) {
      ui.run_posted_tasks();
      if (ui.popups().size() == before) std::this_thread::yield();
    }
    ui.layout();
    shell->paint(false);
    state.PauseTiming();
    ui.close_popup(ui.popups().back().handle);
    // Past the popover's reopen guard, its content destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(320));
    ui.run_posted_tasks();
    ui.layout();
    shell->paint(true);
    state.ResumeTiming();
  }
}

void repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(shell->ui(), 0);
    shell->paint(true);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    Shell s;
    s.paint(true);
    shell = &s;
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bell_to_popover", bell_to_popover)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(40);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("bell press to the shown popover", "repaint", "bell_to_popover");
    shell = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
