#pragma once
// A dungeon: a 146 x 36 grid of tiles built from the world seed and the
// dungeon's index. It is never stored: it is made again when first needed
// and the player's changes (its edits) are laid over it.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "dori/world/jmap.hpp"
#include "dori/world/world_game/area.hpp"

namespace dori_world::dungeon {

inline constexpr std::int32_t kWidth = 146;
inline constexpr std::int32_t kHeight = 36;

struct DoorCell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t state = 0;
  friend bool operator==(const DoorCell&, const DoorCell&) = default;
};
struct Cell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
// dir +1 in a room's left wall, -1 in its right wall, 0 in the floor;
// floor -1 for a floor trap, 0 for a wall trap.
struct Trap {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t dir = 0;
  std::int32_t floor = 0;
  friend bool operator==(const Trap&, const Trap&) = default;
};
// y is the row of the solid tile the mob stands on (0 when none was found).
struct Spawn {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t variant = 0;
  friend bool operator==(const Spawn&, const Spawn&) = default;
};

class Dungeon final : public world_game::Area {
 public:
  std::vector<std::uint8_t> tiles;  // x + 146 y
  std::vector<DoorCell> door_cells;
  std::vector<Cell> puzzle_cells;
  std::vector<Trap> traps;
  std::vector<Spawn> spawns;
  jmap::EditMap edits_map;
  std::set<std::int32_t> shaft_columns;
  std::uint64_t index = 0;
  double boss_x = 128.0;
  double boss_y = 34.999;
  std::array<std::int32_t, 4> code{};
  std::array<std::int32_t, 4> rune_order{};
  std::int32_t width = kWidth;
  std::int32_t height_rows = kHeight;
  std::int32_t entrance_x = 7;
  std::int32_t entrance_y = 11;
  std::int32_t arena_x0 = 111;
  std::int32_t arena_x1 = 144;
  std::int32_t arena_y0 = 21;
  std::int32_t arena_y1 = 34;
  std::int32_t code_x = 0;
  std::int32_t code_y = 0;
  std::int32_t hint_x = -100;
  std::int32_t hint_y = 0;
  bool boss_defeated = false;
  std::uint8_t theme = 0;
  std::uint8_t kind = 0;

  std::uint32_t wall_tile() const { return 16U + theme; }
  bool inside(std::int32_t x, std::int32_t y) const { return x >= 0 && x < width && y >= 0 && y < height_rows; }
  // The tile, the wall tile outside the grid.
  std::uint32_t get(std::int32_t x, std::int32_t y) const {
    return inside(x, y) ? tiles[static_cast<std::size_t>(x + width * y)] : wall_tile();
  }

  std::optional<std::uint32_t> dungeon_index() const override { return static_cast<std::uint32_t>(index); }
  std::uint32_t block_at(std::int32_t x, std::int32_t y) const override { return get(x, y); }
  void set_block(std::int32_t x, std::int32_t y, std::uint32_t id) override;
  std::int32_t height() const override { return height_rows; }
  bool has_sky() const override { return false; }
  std::uint32_t wall_at(std::int32_t, std::int32_t) const override { return wall_tile(); }
  std::int32_t decor_at(std::int32_t x, std::int32_t y) const override;
  double ambient_light() const override { return 0.12; }
  const jmap::EditMap& edits() const override { return edits_map; }
  jmap::EditMap& edits_mut() override { return edits_map; }

  // The cells of the gates out: the one beside the entrance, and the one a
  // beaten boss leaves above where it stood.
  Cell entrance_gate() const { return {3, entrance_y - 1}; }
  Cell boss_gate() const { return {world_game::cell(boss_x), world_game::cell(boss_y) - 1}; }

  // How many puzzle cells are satisfied, by the puzzle kind's test.
  std::int32_t puzzle_progress() const;
  // Writes every edit into the tiles (after the edits were read into a
  // freshly generated dungeon).
  void apply_edits();
};

// The row of the first empty cell of rows y - 6 .. y + 1 (top to bottom)
// that stands on a solid tile (below the grid counts as wall); -1 none,
// for a column outside the grid, or when the rows would overflow.
std::int32_t floor_at(const Dungeon& d, std::int32_t x, std::int32_t y);

// Dungeon `index` (0..2) of the world `seed`; a larger index stops the
// program.
Dungeon generate(std::int64_t seed, std::uint64_t index);

}  // namespace dori_world::dungeon
