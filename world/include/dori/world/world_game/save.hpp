#pragma once
// The world's record in arcade.json: the seed and the edits made in play
// over what the seed gives, the player's body, health, inventory and a few
// flags. Simulations, liquids, drops and party tables are not kept. Also
// the area names that saves and party messages use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/world/gson.hpp"
#include "dori/world/jmap.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game {

// "dungeon{}" with the index for kind 1, "world" for every other kind.
std::string area_name(std::uint8_t kind, std::uint64_t index);
// A text not starting with "dungeon" is the overworld; "dungeon", an
// optional "+" and decimal digits of a value below 3 that dungeon; every
// other text starting with "dungeon" none.
std::optional<Level> parse_dungeon_key(std::string_view text);

// Reads flat (x, y, id) triples into `edits`, each number cut to 32 bits;
// a value that is not a number fails with its message (triples before it
// stay). Triples whose id is no tile id (0..255) and one or two values
// left over are skipped.
gson::Checked<bool> read_edits(jmap::EditMap& edits, const gson::Array& values);

// Fills `out` with the record of `world` at the level `level` and the
// position (px, py).
void write_save(const WorldGame& world, gson::JsonObject& out, std::string_view level, double px, double py);
// The record the arcade writes: the current level and position, or, while
// the player is in a party host's world, the own world at its spawn.
gson::JsonObject save_record(const WorldGame& world);
// Reads a record into `world`; the first failing member's message
// otherwise, with what was read before it kept.
gson::Checked<bool> load_save_record(WorldGame& world, const gson::JsonObject& record);

}  // namespace dori_world::world_game
