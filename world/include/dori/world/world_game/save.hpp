#pragma once
// The world's record in arcade.json: the seed and the edits made in play
// over what the seed gives, the player's body, health, inventory and a few
// flags. Simulations, liquids, drops and party tables are not kept. Also
// the area names that saves and party messages use.

#include <array>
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

// What a record is written from, copied out of the world on the UI thread
// so that another thread writes it: the current level and position, or,
// while the player is in a party host's world, the own world at its spawn.
struct RecordCopy {
  struct DungeonCopy {
    jmap::EditMap edits;
    bool boss_defeated = false;
  };
  std::string level;
  double px = 0;
  double py = 0;
  double rx = 0;
  double ry = 0;
  std::int32_t health = 0;
  std::int32_t max_health = 0;
  std::int32_t armor = 0;
  std::uint64_t selected = 0;
  bool friendly_fire = false;
  bool hint_seen = false;
  std::array<Slot, 36> inventory{};
  std::int64_t seed = 0;
  std::array<bool, 3> cleared{};
  jmap::EditMap edits;
  std::array<std::optional<DungeonCopy>, 3> dungeons;
};
RecordCopy record_copy(const WorldGame& world);
gson::JsonObject write_record(const RecordCopy& record);
// The record the arcade writes: write_record of record_copy.
gson::JsonObject save_record(const WorldGame& world);

// A record read off the UI thread: the areas made (edits read, dungeons
// generated with their edits laid over them) and the player's members, as
// far as the record could be read, for `apply_save_record` to move in.
struct SavedWorld {
  std::optional<world::Overworld> overworld;
  std::optional<DungeonSlots> dungeons;
  bool areas_read = false;  // the overworld and dungeons were read whole
  std::optional<std::array<Slot, 36>> inventory;
  std::optional<Level> level;
  struct Player {
    std::optional<double> px, py, rx, ry;
    std::optional<std::int32_t> max_health, health, armor;
    std::optional<std::uint64_t> selected;
    std::optional<bool> friendly_fire, hint_seen;
  } player;
  bool complete = false;               // every member read
  std::optional<std::string> failure;  // the first failing member's message
};
// Reads a record (any thread). An old record (version 1 or none) or one
// without a seed reads as nothing to apply.
SavedWorld read_save_record(const gson::JsonObject& record);
// Puts what was read into `world` (cheap: the areas are moved in), then,
// for a whole record, puts a player off the world or inside rock at the
// spawn; the failure's message otherwise, with what was read before it
// applied.
gson::Checked<bool> apply_save_record(WorldGame& world, SavedWorld saved);
// Both at once.
gson::Checked<bool> load_save_record(WorldGame& world, const gson::JsonObject& record);

}  // namespace dori_world::world_game
