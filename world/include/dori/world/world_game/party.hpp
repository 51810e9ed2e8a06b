#pragma once
// Party play as the tick reaches it: bringing the party up to date and
// taking in the messages received since the last frame; and the periodic
// state messages: a guest's "me", the host's "players" and "sim"; and
// the world's changes as every side sends them: "set", "drop", "took".

#include <cstdint>
#include <string>

#include "dori/world/gson.hpp"
#include "dori/world/shared/shared.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game::party {

// The tick's first step: a finished connection attempt taken in, fetched
// skins put on their players, the party checked (it ended, the role
// changed), a new attempt started after its cool-down, every received
// message handled, departed guests removed, and the periodic state sent
// twelve times a second.
void poll(WorldGame& world, shared::Shared& shared, double dt);

// The skin of the player under `key`, fetched on a worker thread; it
// arrives through the world's skin slot.
void fetch_skin(WorldGame& world, const std::string& key);

// The local player's state object followed by "t": "me".
gson::JsonObject me_message(const WorldGame& world);
// The host's own state first, then every other player in the table's
// order.
gson::JsonObject players_message(const WorldGame& world);
// One row of fourteen numbers per mob of the area, in list order.
gson::JsonObject sim_message(const Level& level, const sim::Sim& sim);
// A tile of the area changed to `id`.
gson::JsonObject edit_message(const Level& level, std::int32_t x, std::int32_t y, std::uint32_t id);
// A stack dropped: its party id, area, item and count, and its place and
// speed to two decimals.
gson::JsonObject drop_message(const Drop& drop);
// The stack of that party id picked up.
gson::JsonObject took_message(std::int64_t party_id);

}  // namespace dori_world::world_game::party
