#pragma once
// Water and lava flow: down first, then to both sides, the first side
// drawn at random; where they meet, Stone. Every tile the flow changes goes
// through one setter that tells the party and wakes the fluid around it.

#include <cstdint>
#include <unordered_set>

#include "dori/world/world_game/fluid_state.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game::fluids {

inline constexpr std::uint32_t kWater = 52;
inline constexpr std::uint32_t kLava = 21;
inline constexpr std::uint32_t kStone = 3;
// Cells one step handles at most.
inline constexpr std::size_t kStepBudget = 600;

// The area the flow works in (its dungeon generated when needed).
struct Context {
  WorldGame& world;
  Level level;
  Area& area() const;
};

CellKey key_of(std::int32_t x, std::int32_t y);

// One step of Water or Lava through its queue.
void step(FluidState& state, const Context& context, std::uint32_t fluid);
// Whether the fluid could move into (x, y): air, or the same fluid below
// 0.99; never outside the area's rows.
bool can_flow_into(const FluidState& state, const Context& context, std::int32_t x, std::int32_t y,
                   std::uint32_t fluid);
// Adds the key; whether it was there already.
bool mark_queued(std::unordered_set<CellKey>& queued, CellKey key);
// Writes a level and a tile; a fluid cell is queued.
void set_cell(FluidState& state, const Context& context, std::int32_t x, std::int32_t y, std::uint32_t id,
              float level);
// Changes a tile, tells the party and wakes the fluid around it.
void set_block(FluidState& state, const Context& context, std::int32_t x, std::int32_t y, std::uint32_t id);
// Queues the water and lava of the 3 x 3 cells around (x, y).
void wake(FluidState& state, const Area& area, std::int32_t x, std::int32_t y);

}  // namespace dori_world::world_game::fluids
