#include "dori/world/sim/step.hpp"

namespace dori_world::sim {

// The mobs' behaviours come with the simulation proper; until then an area
// holds its mobs still.
bool step(Sim&, world_game::WorldGame&, shared::Shared&, const std::vector<Player>&, bool, double) { return false; }

}  // namespace dori_world::sim
