// Aura frames: one tick plus the draw into a card camera's list (capped and
// sorted) of an orbit aura holding 340 particles, against the same frame of
// an orbit aura with no particles, with the allocations per frame counted;
// and its share of the 25 ms frame budget of a live aura. Then the steady
// frame of each kind from orbit to isles three seconds in, at densities
// 1 and 2 (galaxy's 220 stars at 2), against orbit's at density 1.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "dori/core/env.hpp"
#include "dori/ui/effects/aura.hpp"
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

dori_ui::effects::DrawList card_list() {
  dori_ui::effects::DrawList list;
  list.cos_yaw = 0.8775825618903728;
  list.sin_yaw = 0.479425538604203;
  list.centre_x = 150;
  list.focal = 200 / 0.2679491924311227;
  list.distance = 95;
  list.centre_y = 194;
  return list;
}

void frames(benchmark::State& state, aura::Aura& a, const dori_ui::effects::Settings& look) {
  dori_ui::effects::DrawList list = card_list();
  std::uint64_t allocations = 0;
  std::size_t pushed = 0;  // before the cap of 700
  for (auto _ : state) {
    const std::uint64_t before = dori_bench::allocations();
    list.cmds.clear();
    a.tick(look, kStep);
    a.draw(look, list);
    pushed = list.cmds.size();
    dori_ui::effects::cap_and_sort(list.cmds, 700);
    allocations += dori_bench::allocations() - before;
    benchmark::DoNotOptimize(list.cmds.data());
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["particles"] = static_cast<double>(a.particles.size());
  state.counters["commands"] = static_cast<double>(list.cmds.size());
  state.counters["pushed"] = static_cast<double>(pushed);
}

void frame(benchmark::State& state, bool full) { frames(state, *orbit(full), dori_ui::effects::Settings{}); }

struct Kind {
  const char* name;
  aura::AuraKind kind;
};
constexpr Kind kKinds[] = {{"orbit", aura::kOrbit},         {"void", aura::kVoid},     {"storm", aura::kStorm},
                           {"matrix", aura::kMatrix},       {"inferno", aura::kInferno}, {"bloom", aura::kBloom},
                           {"heartbeat", aura::kHeartbeat}, {"aurora", aura::kAurora}, {"hologram", aura::kHologram},
                           {"festive", aura::kFestive},     {"seraph", aura::kSeraph}, {"sakura", aura::kSakura},
                           {"soul", aura::kSoul},           {"galaxy", aura::kGalaxy}, {"crystal", aura::kCrystal},
                           {"butterfly", aura::kButterfly}, {"bass", aura::kBass},   {"firework", aura::kFirework},
                           {"dragon", aura::kDragon},       {"ribbon", aura::kRibbon}, {"raincloud", aura::kRaincloud},
                           {"koi", aura::kKoi},             {"lantern", aura::kLantern}, {"blades", aura::kBlades},
                           {"chrono", aura::kChrono},       {"pyjama", aura::kPyjama}, {"lucky", aura::kLucky},
                           {"payday", aura::kPayday},       {"cosmos", aura::kCosmos}, {"runes", aura::kRunes},
                           {"toxic", aura::kToxic},         {"stacker", aura::kStacker}, {"satellite", aura::kSatellite},
                           {"dominoes", aura::kDominoes},   {"isles", aura::kIsles}};

// The kind three seconds in at the density, then its frames.
void kind_frame(benchmark::State& state, aura::AuraKind kind, float density) {
  const aura::AuraRef a = aura::Aura::create(kind);
  a->rng = dori_ui::effects::EffectRandom(7);
  const dori_ui::effects::Settings look{1, 1, density, 0};
  for (int i = 0; i < 90; ++i) a->tick(look, kStep);
  frames(state, *a, look);
}

// The store's aura grid drawn cold: every kind's card still at 220 x 170
// from a fresh aura (three seconds of ticks, the frame, the picture), with
// the bytes of the pictures made.
void store_grid(benchmark::State& state) {
  dori_core::Env atlas;
  atlas.resources_dir = DORI_BENCH_RESOURCES_DIR;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (std::uint32_t kind = 0; kind < dori_ui::effects::kAuraKinds; ++kind) {
      const aura::AuraRef a = aura::Aura::create(static_cast<aura::AuraKind>(kind));
      a->rng = dori_ui::effects::EffectRandom(7);
      const auto still = dori_ui::effects::card_frame_picture(atlas, *a, dori_ui::effects::Settings{}, 220, 170);
      if (still) bytes += static_cast<std::size_t>(still->width() * still->height() * 4);
      benchmark::DoNotOptimize(still);
    }
  }
  state.counters["picture_bytes"] = static_cast<double>(bytes);
}

std::string kind_bench(const Kind& k, int density) { return std::string(k.name) + "_d" + std::to_string(density); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("orbit_empty", frame, false)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("orbit_340", frame, true)->Unit(benchmark::kMicrosecond);
  for (const Kind& k : kKinds) {
    for (const int density : {1, 2}) {
      benchmark::RegisterBenchmark(kind_bench(k, density).c_str(), kind_frame, k.kind, static_cast<float>(density))
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RegisterBenchmark("store_grid_cold_37", store_grid)->Unit(benchmark::kMillisecond)->Iterations(3);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("340 particles", "orbit_empty", "orbit_340");
  if (const double s = reporter.seconds("orbit_340"); s > 0)
    std::printf("tick + draw of an orbit aura at 340 particles: %.2f %% of the 25 ms budget\n", 100 * s / 0.025);
  for (const Kind& k : kKinds) {
    for (const int density : {1, 2}) reporter.print_ratio(kind_bench(k, density), "orbit_d1", kind_bench(k, density));
  }
  benchmark::Shutdown();
  return 0;
}
