#pragma once
// Party play as the tick reaches it: bringing the party up to date and
// taking in the messages received since the last frame; and the periodic
// state messages: a guest's "me", the host's "players" and "sim".

#include "dori/world/gson.hpp"
#include "dori/world/shared/shared.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game::party {

void poll(WorldGame& world, shared::Shared& shared);

// The local player's state object followed by "t": "me".
gson::JsonObject me_message(const WorldGame& world);
// The host's own state first, then every other player in the table's
// order.
gson::JsonObject players_message(const WorldGame& world);
// One row of fourteen numbers per mob of the area, in list order.
gson::JsonObject sim_message(const Level& level, const sim::Sim& sim);

}  // namespace dori_world::world_game::party
