#pragma once
// Where a thing of the world game is: the overworld or one of the three
// dungeons.

#include <cstdint>
#include <optional>
#include <utility>

namespace dori_world::world_game {

// The overworld, or dungeon 0..2.
struct Level {
  std::optional<std::uint8_t> dungeon;
  static Level world() { return {}; }
  static Level in_dungeon(std::uint8_t k) { return {k}; }
  // (tag, index): (0, 0) for the overworld, (1, k) for dungeon k.
  std::pair<std::uint8_t, std::uint8_t> key() const {
    return dungeon ? std::pair<std::uint8_t, std::uint8_t>{1, *dungeon} : std::pair<std::uint8_t, std::uint8_t>{0, 0};
  }
  friend bool operator==(const Level&, const Level&) = default;
};

}  // namespace dori_world::world_game
