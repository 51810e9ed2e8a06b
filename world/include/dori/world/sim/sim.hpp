#pragma once
// The records of an area's simulation: its mobs, projectiles and crumbling
// stones, and the per-kind table of mob numbers. Positions in tiles, y the
// bottom of the feet, seconds for times. The step that moves them lives
// with the simulation; these records are what everything else reads.

#include <cstdint>
#include <limits>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/world/java.hpp"
#include "dori/world/world_game/level.hpp"

namespace dori_world::sim {

// Hit points, contact damage, box (hundredths of a tile), movement class
// and speed (tenths of a tile a second).
struct MobStats {
  std::int32_t health = 5;
  std::int32_t damage = 1;
  std::int32_t width = 40;
  std::int32_t height = 60;
  std::int32_t movement = 0;
  std::int32_t speed = 30;
};
// Kinds 0..22; any other kind {5, 1, 40, 60, 0, 30}.
MobStats mob_stats(std::uint32_t kind);
// The height in tiles.
double mob_height(std::uint32_t kind);
// "Crypt Warden", "Furnace Golem" and "Void Herald" for kinds 20 to 22 (the
// last one for any kind above).
std::string_view boss_name(std::uint32_t kind);

struct Mob {
  Mob() = default;
  // A new mob: the kind's health, facing right, phase 1, synced to its
  // spot, living for ever, belonging nowhere.
  Mob(std::int32_t mob_id, std::uint32_t mob_kind, double at_x, double at_y);

  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double attack_timer = 0;
  double blocked = 0;  // wall bumps, raised by the move and cleared by the behaviours
  double hurt_timer = 0;
  double age = 0;
  double state_time = 0;
  double telegraph = 0;
  double sync_x = 0;
  double sync_y = 0;
  double lifetime = std::numeric_limits<double>::max();
  double home_x = std::numeric_limits<double>::quiet_NaN();
  double heat = 0;
  double home_region = 0;
  std::int32_t id = 0;
  std::uint32_t kind = 0;
  std::int32_t health = 0;
  std::int32_t max_health = 0;
  std::int32_t facing = 1;
  std::int32_t phase = 1;
  std::int32_t state = 0;
  bool on_ground = false;
};

struct Projectile {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double gravity = 0;
  double ttl = 0;
  double age = 0;
  std::uint32_t kind = 0;  // 0 arrow, 1 fireball, 2 orb, 3 shard, 4 shock wave, 5 player arrow, 6 eruption
  std::int32_t damage = 0;
  bool hostile = false;
  bool homing = false;
};

struct Crumble {
  double x = 0;
  double y = 0;
  double timer = 0;
  double broken = 0;
};

struct Sim {
  Sim(world_game::Level area, java::SplittableRandom generator) : level(area), rng(generator) {}

  world_game::Level level;
  std::vector<Mob> mobs;
  std::vector<Projectile> projectiles;
  std::vector<Crumble> crumbles;
  std::int32_t boss_active = 0;
  std::int32_t boss_id = 0;
  std::set<std::int32_t> populated;
  java::SplittableRandom rng;
  double spawn_timer = 5;
  double trap_clock = 0;
  std::uint64_t generation = 0;  // one more for every mob added or removed
  double structure_timer = 0;
  double summon_clock = 0;
  double puzzle_timer = 0;
  double crystal_timer = 0;
  std::int32_t next_id = 1;
  bool boss_intro_shown = false;

  // Appends the mob and counts it.
  void push_mob(Mob mob) {
    mobs.push_back(std::move(mob));
    ++generation;
  }
};

}  // namespace dori_world::sim
