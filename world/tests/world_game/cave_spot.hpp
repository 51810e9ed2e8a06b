#pragma once
// Where the frame tests stand the player underground.

#include <cstdint>
#include <utility>

#include "dori/world/items/table.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::testing {

// The first air cell at least 15 rows under the surface, from column 0
// on, with room for the body and a floor under it; (0, 0) without one.
inline std::pair<std::int32_t, std::int32_t> cave_spot(const world_game::WorldGame& w) {
  for (std::int32_t x = 0; x < 400; ++x) {
    const auto top = static_cast<std::int32_t>(world::surface_height(w.overworld, x));
    for (std::int32_t y = top + 15; y < 110; ++y) {
      const world_game::Area& a = w.overworld;
      if (a.block_at(x, y) == 0 && a.block_at(x, y - 1) == 0 && a.block_at(x, y - 2) == 0 &&
          items::item(a.block_at(x, y + 1)).solid) {
        return {x, y};
      }
    }
  }
  return {0, 0};
}

}  // namespace dori_world::testing
