// The emote wheel over the 1240 x 790 shell with the wave in all eight slots: a press
// of B up to the wheel's first painted frame, and one frame of its figures
// moving (their paints and the repaint), each against a plain full repaint
// of the same shell in the same run; then the animation reads for all the
// wheels' eight figures of one emote (goal 1) and the process's CPU time with the wheel
// open for 10 s of real frame pulses.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "ratio_reporter.hpp"
#include "start/emote_world.hpp"
#include "window_painter.hpp"

namespace {

namespace emote_figure = dori_ui::emote_figure;
namespace emote_wheel = dori_launcher::screens::emote_wheel;
using dori_ui::node::NodeId;

constexpr int kWidth = 1240;
constexpr int kHeight = 790;

struct Bench {
  dori_launcher::testing::WheelWorld world{std::vector<std::optional<std::string>>(8, "wave")};
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(kWidth, kHeight);

  dori_ui::ui::Ui& ui() { return world.ui(); }
  void paint(bool full) {
    ui().windows()[world.shell.handles.window].full_repaint = full;
    ui().repaint_window(world.shell.handles.window, surface->canvas());
  }
  std::vector<std::shared_ptr<emote_figure::Figure>> figures() {
    std::vector<std::shared_ptr<emote_figure::Figure>> out;
    for (const NodeId n : ui().lookup_all(world.scrim(), ".canvas")) {
      if (auto f = emote_figure::figure_of(ui(), n)) out.push_back(std::move(f));
    }
    return out;
  }
};

Bench* bench = nullptr;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(bench->ui(), bench->world.shell.handles.window);
    bench->paint(true);
  }
}

void b_to_first_frame(benchmark::State& state) {
  dori_ui::ui::Ui& ui = bench->ui();
  for (auto _ : state) {
    emote_wheel::toggle(ui, bench->world.shell.handles.window_root, [](dori_ui::ui::Ui&, const std::string&) {});
    ui.run_posted_tasks();
    ui.layout();
    bench->paint(false);
    state.PauseTiming();
    const NodeId scrim = bench->world.scrim();
    emote_wheel::close(ui);
    ui.destroy(scrim);
    ui.layout();
    bench->paint(true);
    state.ResumeTiming();
  }
}

// Opens the wheel and waits until every figure shows the emote.
void open_loaded() {
  if (!emote_wheel::is_open()) bench->world.open();
  bench->world.shell.world.pulse_until([] {
    const auto all = bench->figures();
    return !all.empty() && std::all_of(all.begin(), all.end(), [](const auto& f) { return f->has_emote; });
  });
}

void figures_frame(benchmark::State& state) {
  open_loaded();
  const auto figures = bench->figures();
  for (auto _ : state) {
    for (const auto& f : figures) emote_figure::paint(*f, bench->ui(), false);
    bench->paint(false);
  }
  state.counters["figures"] = static_cast<double>(figures.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    Bench b;
    bench = &b;
    b.paint(true);
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("b_to_first_frame", b_to_first_frame)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("figures_frame", figures_frame)->Unit(benchmark::kMillisecond);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("B press to the wheel's first frame", "repaint", "b_to_first_frame");
    reporter.print_ratio("a frame of the wheel's eight moving figures", "repaint", "figures_frame");
    std::printf("animation reads for every wheel's eight figures of one emote: %zu (goal 1)\n",
                b.world.service.server().count("GET", "/v1/assets/file/" + b.world.wave_file));

    // Real frame pulses for 10 s with the wheel open: the figures' paced
    // frames and the repaints they ask for.
    open_loaded();
    const double cpu0 = cpu_seconds();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      dori_ui::anim::pulse(b.ui(), false);
      b.paint(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const double cpu = cpu_seconds() - cpu0;
    std::printf("CPU with the wheel open for 10 s: %.2f s (%.1f%% of one core)\n", cpu, cpu * 10);
    bench = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
