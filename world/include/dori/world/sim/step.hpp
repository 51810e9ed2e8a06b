#pragma once
// One frame of an area's simulation: projectiles, hazards, doors, bosses,
// spawning and every mob's behaviour.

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

// True when the mob list changed under the mob loop (the tick then ends).
bool step(Sim& sim, world_game::WorldGame& world, shared::Shared& shared, const std::vector<Player>& players,
          bool authoritative, double dt);

}  // namespace dori_world::sim
