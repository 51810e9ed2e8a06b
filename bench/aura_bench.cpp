// Aura frames: one tick plus the draw into a card camera's list (capped and
// sorted) of an orbit aura holding 340 particles, against the same frame of
// an orbit aura with no particles, with the allocations per frame counted;
// and its share of the 25 ms frame budget of a live aura.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "dori/ui/effects/aura/aura.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "allocations.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace aura = dori_ui::effects::aura;

constexpr float kStep = 0.033333335f;

// An orbit aura full of long-lived sparks; its own emission keeps it full.
aura::AuraRef orbit(bool full) {
  aura::AuraRef a = aura::Aura::create(aura::kOrbit);
  a->rng = dori_ui::effects::EffectRandom(7);
  for (std::size_t i = 0; full && i < aura::kMaxParticles; ++i) {
    const auto f = static_cast<float>(i);
    const aura::ParticleRef p = aura::new_particle(*a, 1, std::sin(f), 1 + 0.002 * f, std::cos(f), 1.0e6f, 0.05f);
    p->vx = 0.1f;
  }
  return a;
}

void frame(benchmark::State& state, bool full) {
  const aura::AuraRef a = orbit(full);
  const dori_ui::effects::Settings look;
  dori_ui::effects::DrawList list;
  list.cos_yaw = 0.8775825618903728;
  list.sin_yaw = 0.479425538604203;
  list.centre_x = 150;
  list.focal = 200 / 0.2679491924311227;
  list.distance = 95;
  list.centre_y = 194;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = dori_bench::allocations();
    list.cmds.clear();
    a->tick(look, kStep);
    a->draw(look, list);
    dori_ui::effects::cap_and_sort(list.cmds, 700);
    allocations += dori_bench::allocations() - before;
    benchmark::DoNotOptimize(list.cmds.data());
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["particles"] = static_cast<double>(a->particles.size());
  state.counters["commands"] = static_cast<double>(list.cmds.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("orbit_empty", frame, false)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("orbit_340", frame, true)->Unit(benchmark::kMicrosecond);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("340 particles", "orbit_empty", "orbit_340");
  if (const double s = reporter.seconds("orbit_340"); s > 0)
    std::printf("tick + draw of an orbit aura at 340 particles: %.2f %% of the 25 ms budget\n", 100 * s / 0.025);
  benchmark::Shutdown();
  return 0;
}
