#pragma once
// A world for simulation cases: sounds heard (name and volume, in order)
// through an effects mixer that never starts an output, a stone floor high
// in the sky of seed 12345, and areas whose generator has a fixed seed.

#include <string>
#include <utility>
#include <vector>

#include "dori/world/items/table.hpp"
#include "dori/world/sim/step.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::testing {

using world_game::Level;

struct SimWorld {
  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  world_game::WorldGame w{12345};
  std::vector<std::pair<std::string, float>> heard;

  SimWorld() {
    shared.audio.mixer->mixer.active = true;
    w.view_w = 800;
    w.view_h = 600;
    w.tile_px = 32;
  }

  // Moves what the mixer was asked to play into `heard`.
  void listen() {
    audio::Mixer& m = shared.audio.mixer->mixer;
    for (const audio::Voice& v : m.voices) {
      for (const auto& [name, samples] : m.sounds) {
        if (samples.get() == v.samples.get()) heard.emplace_back(name, v.gain);
      }
    }
    m.voices.clear();
  }
  std::size_t times_heard(std::string_view name) const {
    std::size_t n = 0;
    for (const auto& [s, gain] : heard) n += s == name ? 1 : 0;
    return n;
  }

  // The area's record with its generator seeded (a dungeon's mobs placed).
  sim::Sim& area(const Level& l, std::int64_t seed = 7) {
    sim::Sim& s = w.ensure_sim(l);
    s.rng = java::SplittableRandom(seed);
    return s;
  }
  // Stone from column x0 to x1 on row `row` of the overworld.
  void floor(std::int32_t x0, std::int32_t x1, std::int32_t row, std::uint32_t id = 3) {
    for (std::int32_t x = x0; x <= x1; ++x) w.overworld.set_block(x, row, id);
  }
  bool step(sim::Sim& s, const std::vector<sim::Player>& players, double dt, bool authoritative = true) {
    const bool changed = sim::step(s, w, shared, players, authoritative, dt);
    listen();
    return changed;
  }
  std::size_t count(const sim::Sim& s, std::uint32_t kind) const {
    std::size_t n = 0;
    for (const sim::Mob& m : s.mobs) n += m.kind == kind ? 1 : 0;
    return n;
  }
};

}  // namespace dori_world::testing
