// The dungeon as an area of the world game: its tiles with the edits, its
// decorations, its puzzle's progress and the replay of stored edits.

#include "dori/splitmix64.hpp"
#include "dori/world/dungeon/dungeon.hpp"
#include "dori/world/items/table.hpp"

namespace dori_world::dungeon {

// Serves reads and changes of a generated dungeon's tiles, stored row by row as x + width * y.
// set_block writes each accepted edit twice, into the tiles and into edits_map, so that
// apply_edits can later lay the same edits over the tiles again. decor_at and puzzle_progress
// store nothing: both work out their answer from the current tiles on each call, so an edit shows
// in them at once.
void Dungeon::set_block(std::int32_t x, std::int32_t y, std::uint32_t id) {
  if (!inside(x, y) || id >= items::kIds) return;
  tiles[static_cast<std::size_t>(x + width * y)] = static_cast<std::uint8_t>(id);
  edits_map.put(jmap::cell_key(x, y), static_cast<std::int32_t>(id));
}

std::int32_t Dungeon::decor_at(std::int32_t x, std::int32_t y) const {
  if (!inside(x, y) || get(x, y) != 0) return -1;
  const bool below = items::item(get(x, y + 1)).solid;
  const bool above = items::item(get(x, y - 1)).solid;
  // The hash takes only the position and the index, so a cell gives the same v on every call.
  const std::uint64_t s = (static_cast<std::uint64_t>(static_cast<std::int64_t>(x)) * 7919 +
                           static_cast<std::uint64_t>(static_cast<std::int64_t>(y)) * 31) *
                              0xBF58476D1CE4E5B9ULL +
                          index * 0xF66349EC231D7EBFULL + 0x538454127B096493ULL;
  const double v = static_cast<double>(dori::splitmix64_mix(s) >> 11) * 0x1.0p-53;
  switch (theme) {
    case 0:
      // A failed first test falls through to the ceiling test: v = 0.05 gives 3 over solid ground,
      // 13 under a solid ceiling alone, and -1 with neither.
      if (v < 0.06 && below) return v < 0.03 ? 11 : 3;
      return v < 0.08 && above ? 13 : -1;
    case 1:
      if (v < 0.07 && below) return 12;
      return v < 0.05 && above ? 9 : -1;
    default:
      if (v < 0.08 && below) return 8;
      return v < 0.05 && above ? 9 : -1;
  }
}

std::int32_t Dungeon::puzzle_progress() const {
  std::int32_t n = 0;
  for (std::size_t k = 0; k < puzzle_cells.size(); ++k) {
    const auto [x, y] = puzzle_cells[k];
    const std::uint32_t t = get(x, y);
    bool ok = false;
    switch (kind) {
      case 0: ok = t == 24; break;
      case 1: ok = t == 26; break;
      case 2: ok = t != 15; break;
      case 3: ok = y - 1 >= 0 && get(x, y - 1) == 46; break;
      case 4: ok = t == 45; break;
      default: ok = k < code.size() && t == 48U + static_cast<std::uint32_t>(code[k]); break;
    }
    if (ok) ++n;
  }
  return n;
}

void Dungeon::apply_edits() {
  for (const auto entry : edits_map.iter()) {
    const auto x = static_cast<std::int32_t>(entry.key >> 32);
    const auto y = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.key));
    if (inside(x, y)) tiles[static_cast<std::size_t>(x + width * y)] = static_cast<std::uint8_t>(entry.value);
  }
}

}  // namespace dori_world::dungeon
