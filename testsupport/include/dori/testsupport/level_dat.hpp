#pragma once
// A world's level.dat as the game writes it: gzip-compressed NBT with the
// "Data" compound holding the level's keys.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "dori/testsupport/nbt_writer.hpp"

namespace dori::testsupport {

struct LevelDat {
  std::optional<std::string> name = "My World";
  std::optional<std::int32_t> game_type = 0;
  bool hardcore = false;
  std::optional<std::int64_t> last_played{};  // epoch milliseconds
};

// The NBT of a level.dat. Tags before the level's keys (a list of ints) show
// that readers skip what they do not need.
inline std::string level_dat_nbt(const LevelDat& level) {
  NbtWriter nbt;
  nbt.compound("Data");
  nbt.list("Ids", 3, 2).be(0x01010101, 4).be(0x01010101, 4);
  if (level.name) nbt.string("LevelName", *level.name);
  if (level.game_type) nbt.int_("GameType", *level.game_type);
  nbt.byte("hardcore", level.hardcore ? 1 : 0);
  if (level.last_played) nbt.long_("LastPlayed", *level.last_played);
  nbt.end().end();
  return nbt.bytes();
}

// Writes {world}/level.dat.
inline void write_level(const std::filesystem::path& world, const LevelDat& level) {
  write_gzip(world / "level.dat", level_dat_nbt(level));
}

// Writes {world}/level.dat named "My World"; `last_played` in epoch
// milliseconds.
inline void write_level_dat(const std::filesystem::path& world, std::int64_t last_played) {
  write_level(world, {.last_played = last_played});
}

}  // namespace dori::testsupport
