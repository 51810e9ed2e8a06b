#pragma once
// What the simulation's sources share: one frame's context (the area's
// record, the world and the services), the nearest player, the tile test,
// positional sounds and bursts, and the boss behaviour the mob loop calls.

#include <cstdint>
#include <string_view>
#include <vector>

#include "dori/world/shared/shared.hpp"
#include "dori/world/sim/step.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::sim::detail {

struct Frame {
  Sim& sim;
  world_game::WorldGame& world;
  shared::Shared& shared;

  // The next double of the area's generator.
  double r() { return sim.rng.next_double(); }
  bool solid(std::int32_t x, std::int32_t y) const;
  // Solid at the cell of a point.
  bool solid_at(double x, double y) const;
  void sound(std::string_view name, double x, double y) { world.play_sound_at(shared, name, x, y); }
  void burst(std::uint32_t argb, std::int32_t count, double x, double y) { world.burst_at(shared, argb, count, x, y); }
  // The shake raised to at least n when x is within 30 columns of the player.
  void shake_near(double x, double n);
  // Appends a hostile projectile through `add_projectile`.
  void fire(std::uint32_t kind, std::int32_t damage, double x, double y, double vx, double vy, double gravity,
            double ttl, bool homing = false);
  // How many mobs of the kind live in the area.
  std::size_t count(std::uint32_t kind) const;
  // The dungeon of this area (its slot is filled while its simulation runs).
  const dungeon::Dungeon& dungeon() const { return world.dungeon(*sim.level.dungeon); }
};

// The player nearest to (x, y), the earlier one on a tie; the list is not
// empty.
const Player& nearest(const std::vector<Player>& players, double x, double y, double& distance);

double sign(double v);
// The frame in which the state's clock reached t.
bool crossing(const Mob& mob, double t, double dt);

// The boss start of a dungeon area: the first player inside the boss room
// wakes the boss.
void start_boss(Frame& f, const std::vector<Player>& players);
// One frame of a boss (movement class 4) on the loop's copy `m`.
void update_boss(Frame& f, Mob& m, const Player& target, double dt);
// The boss's rule for a hit: the amount it takes, or -1 when the hit ends
// at its shield. `boss` is still in the list.
std::int32_t boss_takes(Frame& f, Mob& boss, std::int32_t amount, double direction);
// The enraged phase: its pause, the roar and the message.
void enrage(Frame& f, Mob& boss);
// A minion with the given health, pushed with the next id.
void add_minion(Frame& f, std::uint32_t kind, std::int32_t health, double x, double y);

}  // namespace dori_world::sim::detail
