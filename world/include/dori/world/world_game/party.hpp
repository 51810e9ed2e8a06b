#pragma once
// Party play as the tick reaches it: bringing the party up to date and
// taking in the messages received since the last frame.

#include "dori/world/shared/shared.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game::party {

void poll(WorldGame& world, shared::Shared& shared);

}  // namespace dori_world::world_game::party
