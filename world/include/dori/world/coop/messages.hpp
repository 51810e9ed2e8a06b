#pragma once
// Taking in one received party message: the world game changes as its kind
// says ("hello", "welcome", "rules", "me", "players", "set", "sim", "proj",
// "shoot", "hit", "pvp", "loot", "drop", "took", "boss_dead", "say", and
// the relay's "_join" and "_leave"); the host passes on what the other
// guests need. Unknown kinds change nothing.

#include "dori/world/gson.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::world_game {
struct WorldGame;
}

namespace dori_world::coop {

// The first failing member read's message otherwise; what was changed
// before it stays.
gson::Checked<bool> handle_message(world_game::WorldGame& world, shared::Shared& shared, gson::JsonObject message);

}  // namespace dori_world::coop
