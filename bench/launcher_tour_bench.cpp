// The launcher tour over the 1240 x 790 shell on Home: one frame while the
// spotlight glides from stop to stop (the pulse and glide steps, the dim
// layer and the rings repainted) against a plain full repaint of the same
// shell, measured in the same run; and the memory the nine decoded version
// pictures take in their cache.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "dori/launcher/screens/settings/launcher_tour.hpp"
#include "dori/launcher/screens/settings/version_art.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "ratio_reporter.hpp"
#include "start/start_fixture.hpp"
#include "window_painter.hpp"

namespace {

namespace tour = dori_launcher::screens::launcher_tour;
namespace art = dori_launcher::screens::version_art;

struct Shell {
  dori_launcher::testing::StartWorld world;
  dori_launcher::app::AppPtr app = world.build_shell();
  dori_bench::WindowPainter painter{world.ui};

  dori_ui::ui::Ui& ui() { return world.ui; }
  void paint(bool full) { painter.paint(full); }
  // Enough 16 ms pulses for every finite animation to end (the pulse runs on).
  void settle() {
    for (int i = 0; i < 400; ++i) dori_ui::anim::pulse(ui(), true);
  }
};

Shell* shell = nullptr;

void repaint(benchmark::State& state) { shell->painter.full_repaints(state); }

bool gliding(dori_ui::ui::Ui& ui, const tour::Tour& t) {
  return t.glide && ui.animation(*t.glide) && ui.animation(*t.glide)->state == dori_ui::anim::State::Running;
}

// Frames of the glide between the Play button and the Profiles item, back
// and forth: each iteration is one 16 ms pulse and its painted frame.
void tour_glide_frame(benchmark::State& state) {
  dori_ui::ui::Ui& ui = shell->ui();
  tour::Tour::show(shell->app, ui, 1);
  shell->settle();
  const auto t = tour::running();
  if (!t) {
    state.SkipWithError("no tour");
    return;
  }
  bool forward = true;
  const auto layout_before = ui.layout_time();
  const auto paint_before = ui.paint_time();
  for (auto _ : state) {
    if (!gliding(ui, *t)) {
      state.PauseTiming();
      ui.fire_action(forward ? t->next : t->back);
      forward = !forward;
      while (!gliding(ui, *t)) dori_ui::anim::pulse(ui, true);
      state.ResumeTiming();
    }
    dori_ui::anim::pulse(ui, true);
    shell->paint(false);
  }
  const auto per_frame = [&](std::chrono::nanoseconds spent) {
    return std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(state.iterations());
  };
  state.counters["layout_ms"] = per_frame(ui.layout_time() - layout_before);
  state.counters["paint_ms"] = per_frame(ui.paint_time() - paint_before);
  tour::finish(t, ui);
  shell->settle();
}

// The nine pictures decoded into the cache; the bytes their pixels take.
void nine_tiles_memory(benchmark::State& state) {
  dori_ui::ui::Ui& ui = shell->ui();
  double bytes = 0;
  for (auto _ : state) {
    art::cache().clear();
    for (const char* v : {"1.8.9", "1.9.4", "1.21.1", "1.21.4", "1.21.10", "1.21.11", "26.1", "26.2", "26.3"}) {
      art::load(ui, v, ui.region());
    }
    state.PauseTiming();
    while (art::cache().size() < 9) {
      dori_ui::anim::pulse(ui, true);
    }
    bytes = 0;
    for (const auto& [version, picture] : art::cache()) bytes += static_cast<double>(picture.bytes());
    state.ResumeTiming();
  }
  state.counters["picture_bytes"] = bytes;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    Shell s;
    s.app->navigate(s.ui(), "home");
    s.settle();
    s.paint(true);
    shell = &s;
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tour_glide_frame", tour_glide_frame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("nine_tiles_memory", nine_tiles_memory)->UseRealTime()->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("a tour frame during the spotlight's glide", "repaint", "tour_glide_frame");
    shell = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
