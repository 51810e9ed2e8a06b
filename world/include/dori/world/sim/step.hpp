#pragma once
// One frame of an area's simulation (projectiles, traps, crumbling stone,
// the sealed door, the boss start, spawning and every mob's behaviour) and
// the ways in from outside: hits on mobs, shots and projectiles. All of it
// draws from the area's own generator in a fixed order, so the host's
// results are what the party sees.

#include <cstdint>
#include <string>
#include <vector>

#include "dori/world/shared/shared.hpp"
#include "dori/world/sim/sim.hpp"

namespace dori_world::world_game {
struct WorldGame;
}

namespace dori_world::sim {

// A player standing in the area: the feet position.
struct Player {
  std::string name;
  double x = 0;
  double y = 0;
};

// Advances the area by dt. Without authority (a party guest) the mobs only
// glide to the positions the host sent. True when a mob was added while
// the mobs moved: the mobs after it wait for the next frame.
bool step(Sim& sim, world_game::WorldGame& world, shared::Shared& shared, const std::vector<Player>& players,
          bool authoritative, double dt);

// Hurts, knocks back, enrages or kills the first mob of that id (the
// bosses' guards and shields first); nothing for a mob that cannot be hurt.
void damage_mob(Sim& sim, world_game::WorldGame& world, shared::Shared& shared, std::int32_t mob_id,
                std::int32_t amount, double direction);

// A hostile projectile from the shooter's chest aimed at the target, told
// to the party; its index in `projectiles`.
std::size_t shoot(Sim& sim, world_game::WorldGame& world, shared::Shared& shared, const Mob& shooter,
                  std::uint32_t kind, std::int32_t damage, double target_x, double target_y, double speed);

// Appends the projectile and tells the party.
void add_projectile(Sim& sim, world_game::WorldGame& world, const Projectile& projectile);

// The Void Herald's shield crystals across its room.
void spawn_crystals(Sim& sim, world_game::WorldGame& world, shared::Shared& shared, const Mob& herald);

// Back to idle with the next attack 1.6 s (0.9 s enraged) and up to 0.8 s
// away.
void reset_boss(Sim& sim, Mob& boss);

}  // namespace dori_world::sim
