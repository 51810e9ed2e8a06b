#include "dori/world/world_game/party.hpp"

namespace dori_world::world_game::party {

// Nothing to take in before the relay connection exists.
void poll(WorldGame&, shared::Shared&) {}

}  // namespace dori_world::world_game::party
