#pragma once
// The world game's one table of things: every tile of a world and every
// thing a player carries is an item id from 0 to 255. Built once per
// process on first use, read-only afterwards; the lookup is inlined on the
// hot paths (collision, light, drawing every visible tile) and costs a
// bounds test, an empty test and an index once the table exists.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dori_world::items {

struct Item {
  std::string tooltip;    // the line under the name in the inventory; may be empty
  std::string_view name;  // "Stone", "Map: Void Spire"
  double hardness = -1;   // mining effort; negative: cannot be mined
  double glow = 0;        // light given off, 0 to 1
  std::uint32_t max_stack = 99;
  std::uint32_t required_tier = 0;  // pickaxe tier needed to mine the tile; 0: bare hands do
  std::uint32_t pick_tier = 0;      // 1 to 6 for a pickaxe, else 0
  std::uint32_t damage = 1;         // a hit with the item in hand
  std::uint32_t bow_damage = 0;     // an arrow of this bow; 0: not a bow
  std::uint32_t defense = 0;        // while worn; 0: not armour
  std::int32_t drop = -1;           // mined yields: -1 the tile itself, 0 nothing, else that id
  std::uint32_t color = 0xFF57515C;  // 0xAARRGGBB for glows and marks
  bool solid = false;                // blocks movement, carries what stands on it
  bool transparent = false;          // sky light passes
};

inline constexpr std::uint32_t kIds = 256;
using Table = std::array<std::optional<Item>, kIds>;

// Ids 0 to 52 tiles, 64 to 84 materials and consumables, 96 to 101
// pickaxes, 104 to 113 swords, 116 to 119 bows, 120 to 124 armour; every
// other slot empty. Only the one-time install calls it.
Table build_table();

// The wall tile of dungeon theme 0, 1 or 2 is kCryptBrick + theme.
inline constexpr std::uint32_t kCryptBrick = 16;

namespace detail {
extern std::atomic<const Table*> g_table;
// Builds the table under a one-time guard (concurrent first callers wait)
// and publishes it.
const Table& install_table();
inline const Table& table() {
  const Table* t = g_table.load(std::memory_order_acquire);
  return t != nullptr ? *t : install_table();
}
}  // namespace detail

// The entry of `id`; an id above 255 or an empty slot gives Air (entry 0).
// The reference lives as long as the process.
inline const Item& item(std::uint32_t id) {
  const Table& t = detail::table();
  return id < kIds && t[id].has_value() ? *t[id] : *t[0];
}

// For ids from outside (a save, a party peer): the entry of a defined id
// from 1 to 255, else null (Air included).
inline const Item* item_checked(std::uint32_t id) {
  const Table& t = detail::table();
  return id != 0 && id < kIds && t[id].has_value() ? &*t[id] : nullptr;
}

}  // namespace dori_world::items
