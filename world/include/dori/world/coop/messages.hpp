#pragma once
// Taking in one received party message: the world game changes as its kind
// says ("hello", "welcome", "rules", "me", "players", "set", "sim", "proj",
// "shoot", "hit", "pvp", "loot", "drop", "took", "boss_dead", "say", and
// the relay's "_join" and "_leave"); the host passes on what the other
// guests need. Unknown kinds change nothing.
//
// Who sent a message is checked before it is applied. The host takes from
// a guest only "me", "hello", "set", "drop", "took", "hit", "shoot" and
// "pvp", at the guest's rate and within what its player could do there
// (guest_rules.hpp); a guest takes messages from "host" alone, and never
// "hello", "shoot" or "hit". Every peer number is read in its range, every
// area as exactly an area's name (readers.hpp). A refused message changes
// nothing and is not passed on; what the host passes on of a guest's
// "set", "drop" and "took" is made anew from the members it read. A
// guest's "set" of a cell not edited before is refused once the welcome
// would grow past the line a joining guest reads.

#include "dori/world/gson.hpp"
#include "dori/world/shared/shared.hpp"

namespace dori_world::world_game {
struct WorldGame;
}

namespace dori_world::coop {

// The first failing member read's message, or why the message was
// refused, otherwise; what was changed before it stays.
gson::Checked<bool> handle_message(world_game::WorldGame& world, shared::Shared& shared, gson::JsonObject message);

}  // namespace dori_world::coop
