// Kill-effect frames: 600 live particles of every look stepped and drawn
// (advance plus draw_frame) against the same step and draw of an effect
// with no particles, with the allocations per frame counted; one 220 x 170
// still rendered; a card frame with the 600 particles against a plain
// repaint of its three layers, and a card frame off screen; and per built
// kind its whole run at 30 frames a second (the worst advance plus
// draw_frame against the 33 ms budget, the peak particle and cube counts)
// and one 220 x 170 still, and the twenty stills together.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "dori/canvas/context.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/still.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "allocations.hpp"
#include "ratio_reporter.hpp"
#include "shipped_resources.hpp"
#include "shown_window.hpp"

namespace {

namespace kill = dori_ui::effects::kill;

constexpr float kStep = 0.033333335f;

// 600 long-lived particles cycling through the looks that push commands.
kill::FxRef crowded(kill::Kind kind) {
  kill::FxRef fx = kill::new_state(kind);
  fx->face_x = 0.43496552f;
  fx->face_z = -0.90044713f;
  for (int i = 0; fx->particles.size() < kill::kMaxParticles; ++i) {
    const float a = static_cast<float>(i) * 0.37f;
    const kill::ParticleRef p = kill::spawn(*fx, 1 + i % 18, std::sin(a), 0.3f + 0.002f * static_cast<float>(i),
                                            std::cos(a), 1.0e6f, 0.08f);
    p->age = 0.3f;
    p->vx = 0.1f;
    p->spin = 0.5f;
  }
  return fx;
}

void frame(benchmark::State& state, bool particles) {
  kill::FxRef fx = particles ? crowded(0) : kill::new_state(0);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    if (fx->time > 2.0f) fx->time = 0.5f;
    const std::uint64_t before = dori_bench::allocations();
    kill::advance(*fx, kStep);
    auto cmds = kill::draw_frame(*fx, 0, 420, 480, 0.45);
    allocations += dori_bench::allocations() - before;
    benchmark::DoNotOptimize(cmds);
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["particles"] = static_cast<double>(fx->particles.size());
}

void still(benchmark::State& state) {
  float size = 1.0f;
  for (auto _ : state) {
    dori_ui::aura_fx::Settings look;
    look.size = size += 1.0f;  // a new key, so every picture is rendered
    benchmark::DoNotOptimize(
        dori_ui::effects::render_frame_cached(dori_bench::shipped_resources(), 0, look, 220, 170));
  }
}

void whole_run(benchmark::State& state, kill::Kind kind) {
  double worst = 0;
  std::size_t peak = 0;
  std::int32_t peak_cubes = 0;
  for (auto _ : state) {
    const kill::FxRef fx = kill::new_state(kind);
    fx->face_x = 0.43496552f;
    fx->face_z = -0.90044713f;
    while (!kill::is_finished(*fx)) {
      // The frame tail fills one order slot per cube it draws.
      for (std::int32_t i = 0; i < kill::kMaxCubes; ++i) fx->cube_order[i] = -1;
      const auto start = std::chrono::steady_clock::now();
      kill::advance(*fx, kStep);
      auto cmds = kill::draw_frame(*fx, 0, 420, 480, 0.45);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      worst = std::max(worst, took.count());
      peak = std::max(peak, fx->particles.size());
      std::int32_t cubes = 0;
      while (cubes < kill::kMaxCubes && fx->cube_order[cubes] != -1) ++cubes;
      peak_cubes = std::max(peak_cubes, cubes);
      benchmark::DoNotOptimize(cmds);
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["peak_particles"] = static_cast<double>(peak);
  state.counters["peak_cubes"] = peak_cubes;
}

void kind_still(benchmark::State& state, kill::Kind kind) {
  float size = 1.0f;
  for (auto _ : state) {
    dori_ui::aura_fx::Settings look;
    look.size = size += 1.0f;
    benchmark::DoNotOptimize(
        dori_ui::effects::render_frame_cached(dori_bench::shipped_resources(), kind, look, 220, 170));
  }
}

// One 220 x 170 still of every kind.
void all_stills(benchmark::State& state) {
  float size = 1.0f;
  for (auto _ : state) {
    dori_ui::aura_fx::Settings look;
    look.size = size += 1.0f;
    for (kill::Kind kind = 0; kind < kill::kKinds; ++kind)
      benchmark::DoNotOptimize(
        dori_ui::effects::render_frame_cached(dori_bench::shipped_resources(), kind, look, 220, 170));
  }
}

struct Shown {
  dori_ui::ui::Ui ui;
  std::shared_ptr<dori_ui::aura_fx::KillFxCard> card;
  Shown() {
    dori_ui::render_gate::gate() = dori_ui::render_gate::Gate{};
    dori_ui::aura_fx::KillFxCardSpec spec;
    spec.atlas = dori_bench::shipped_resources();
    card = dori_ui::aura_fx::kill_fx_card(ui, std::move(spec));
    // The card's worker warms the atlas.
    while (!card->atlas.ready->load()) std::this_thread::yield();
    dori_bench::show_in_window(ui, card->stage, 600, 600);
  }
};

void card_frame(benchmark::State& state) {
  Shown s;
  std::uint64_t now = 0;
  dori_ui::aura_fx::card_frame(s.ui, *s.card, now);
  s.card->effect = crowded(0);
  for (auto _ : state) {
    if (s.card->effect->time > 2.0f) s.card->effect->time = 0.5f;
    dori_ui::aura_fx::card_frame(s.ui, *s.card, now += 34000000);
  }
}

void card_off_screen(benchmark::State& state) {
  Shown s;
  s.ui.windows().clear();
  std::uint64_t now = 0;
  for (auto _ : state) dori_ui::aura_fx::card_frame(s.ui, *s.card, now += 34000000);
}

// Three 420 x 480 layers cleared, snapshotted and shown.
void plain_repaint(benchmark::State& state) {
  Shown s;
  dori_canvas::context::Context layers[3] = {{420, 480}, {420, 480}, {420, 480}};
  const dori_ui::node::NodeId nodes[3] = {s.card->behind, s.card->figure, s.card->front};
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      auto* canvas = layers[i].canvas();
      dori_canvas::context::Context::clear_rect(*canvas, 0, 0, 420, 480);
      s.ui.set_canvas_image(nodes[i], dori_ui::image::Image::from_raster(layers[i].snapshot()));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const auto us = benchmark::kMicrosecond;
  benchmark::RegisterBenchmark("frame_empty", frame, false)->Unit(us);
  benchmark::RegisterBenchmark("frame_600", frame, true)->Unit(us);
  benchmark::RegisterBenchmark("still_220x170", still)->Unit(us);
  benchmark::RegisterBenchmark("plain_repaint", plain_repaint)->Unit(us);
  benchmark::RegisterBenchmark("card_frame_600", card_frame)->Unit(us);
  benchmark::RegisterBenchmark("card_off_screen", card_off_screen)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("stills_all_kinds", all_stills)->Unit(benchmark::kMillisecond);
  for (kill::Kind kind = 0; kind < kill::kKinds; ++kind) {
    std::string name;
    kill::kind_name(kind, name);
    benchmark::RegisterBenchmark(("run_" + name).c_str(), whole_run, kind)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("still_" + name).c_str(), kind_still, kind)->Unit(us);
  }
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("600 particles", "frame_empty", "frame_600");
  reporter.print_ratio("card", "plain_repaint", "card_frame_600");
  const double budget = 0.033;
  if (const double s = reporter.seconds("frame_600"); s > 0)
    std::printf("advance + draw_frame of 600 particles: %.1f %% of the 33 ms budget\n", 100 * s / budget);
  if (const double s = reporter.seconds("card_frame_600"); s > 0)
    std::printf("card frame of 600 particles: %.1f %% of the 33 ms budget\n", 100 * s / budget);
  benchmark::Shutdown();
  return 0;
}
