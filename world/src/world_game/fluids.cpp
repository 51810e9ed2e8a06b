/*
 * Moves water and lava through an area cell by cell, with a level from 0 to 1 kept beside the
 * block; a fluid cell without a stored level is full. Changed cells and their neighbours wait in
 * one queue per fluid, and a set common to both keeps a cell from waiting twice. Each step takes a
 * limited number from the front, lets them fall or spread aside and writes the results through
 * set_cell. Those writes queue cells again, so a flow runs on over many steps and ends when
 * nothing changes any more.
 */
#include "dori/world/world_game/fluids.hpp"

#include <algorithm>
#include <atomic>

#include "dori/clock.hpp"
#include "dori/world/jmap.hpp"

namespace dori_world::world_game {
namespace {

// The multiplier and the 48-bit mask of java.util.Random's generator; side_bit uses its increment
// too.
constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr std::uint64_t kMask = (1ULL << 48) - 1;

std::atomic<std::uint64_t> g_fluid_seeds{0};

}  // namespace

FluidState::FluidState() {
  // fetch_add hands every state a different starting value, even when two are made within the same
  // clock reading. The clock makes the side choices differ from run to run.
  const std::uint64_t old = g_fluid_seeds.fetch_add(0x9E3779B9ULL);
  const auto nanos = static_cast<std::uint64_t>(dori::clock::now_nanos());
  random = (((old * 0x89D45497FDB5ULL) ^ nanos) ^ kMultiplier) & kMask;
}

bool FluidState::side_bit() {
  random = (random * kMultiplier + 0xBULL) & kMask;
  // Takes the highest of the 48 bits, because the low bits of such a generator repeat after very
  // few steps.
  return ((random >> 47) & 1) != 0;
}

float FluidState::level(CellKey key) const {
  const auto it = levels.find(key);
  // Missing means full, whatever block is there, so check that the cell holds the fluid before
  // trusting the answer.
  return it == levels.end() ? 1.0F : it->second;
}

namespace fluids {
namespace {

// The column is the upper half of the key and the row the lower. Going through the unsigned type
// brings negative columns back: an upper half of 0xFFFFFFFF is column -1.
std::int32_t column_of(CellKey key) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32)); }
std::int32_t row_of(CellKey key) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(key)); }

void enqueue(FluidState& state, std::uint32_t tile, CellKey key) {
  if (tile != kWater && tile != kLava) return;
  if (mark_queued(state.queued, key)) return;
  (tile == kWater ? state.water : state.lava).push_back(key);
}

// What step does next with its cell: try the sides, write only if something changed, write in any
// case, or leave it as it is.
enum class Next { kSideways, kSettle, kWrite, kDone };

// After a cell gave some of itself away: sideways while it holds enough.
Next spread_or_settle(float level) { return level > 0.04F ? Next::kSideways : Next::kSettle; }

// kKept means nothing moved, kGave that f was lowered, and kEnded that the cell itself is now
// Stone and must not be written again.
enum class Side { kKept, kGave, kEnded };

// The cell (x, y) of `fluid` at level f meets its neighbour (side, y): the
// other fluid turns to Stone (the neighbour for water, this cell for lava,
// which ends its step), air takes a third, the same fluid a third of the
// difference.
Side flow_aside(FluidState& state, const Context& context, std::int32_t x, std::int32_t y, std::int32_t side,
                std::uint32_t fluid, float& f) {
  const std::uint32_t other = fluid == kWater ? kLava : kWater;
  const std::uint32_t t = context.area().block_at(side, y);
  if (t == other) {
    if (fluid == kLava) {
      set_cell(state, context, x, y, kStone, 0);
      return Side::kEnded;
    }
    set_cell(state, context, side, y, kStone, 0);
    // Turning lava to Stone uses up 0.3 of the water.
    f = std::max(f - 0.3F, 0.0F);
    return Side::kGave;
  }
  if (t == 0) {
    // A third must be at least 0.02, so f has to be about 0.06 or more. From 0.3 the air gets 0.1
    // and 0.2 stays.
    if (!(f > 0.02F && f / 3 >= 0.02F)) return Side::kKept;
    set_cell(state, context, side, y, fluid, f / 3);
    f = f - f / 3;
    return Side::kGave;
  }
  if (t != fluid) return Side::kKept;
  const float u = state.level(key_of(side, y));
  // The gap of 0.02 keeps two nearly equal cells from passing tiny amounts to and fro for ever.
  // With 0.8 against 0.2, v is 0.2 and they end at 0.6 and 0.4.
  if (!(f > u + 0.02F)) return Side::kKept;
  const float v = (f - u) / 3;
  set_cell(state, context, side, y, fluid, u + v);
  f = f - v;
  return Side::kGave;
}

}  // namespace

Area& Context::area() const {
  // The dungeon has to be there before its area is asked for.
  if (level.dungeon) world.ensure_dungeon(*level.dungeon);
  return const_cast<Area&>(world.level_area(level));
}

CellKey key_of(std::int32_t x, std::int32_t y) { return static_cast<CellKey>(jmap::cell_key(x, y)); }

// True when the key was waiting already; otherwise it is entered now.
bool mark_queued(std::unordered_set<CellKey>& queued, CellKey key) { return !queued.insert(key).second; }

// Queues the cell and its eight neighbours where they hold a fluid. Rows outside the area are
// skipped, and the 64-bit sums keep y + dy from overflowing.
void wake(FluidState& state, const Area& area, std::int32_t x, std::int32_t y) {
  const std::int32_t height = area.height();
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      const std::int64_t cy = y + dy;
      if (cy < 0 || cy >= height) continue;
      const auto cx = static_cast<std::int32_t>(x + dx);
      enqueue(state, area.block_at(cx, static_cast<std::int32_t>(cy)), key_of(cx, static_cast<std::int32_t>(cy)));
    }
  }
}

bool can_flow_into(const FluidState& state, const Context& context, std::int32_t x, std::int32_t y,
                   std::uint32_t fluid) {
  const Area& area = context.area();
  if (y < 0 || y >= area.height()) return false;
  const std::uint32_t t = area.block_at(x, y);
  if (t == 0) return true;
  if (t != fluid) return false;
  const auto it = state.levels.find(key_of(x, y));
  // No stored level means a full cell, so only a stored level below 0.99 leaves room.
  return it != state.levels.end() && it->second < 0.99F;
}

void set_block(FluidState& state, const Context& context, std::int32_t x, std::int32_t y, std::uint32_t id) {
  Area& area = context.area();
  area.set_block(x, y, id);
  context.world.send_edit(context.level, x, y, id);
  // Has to follow the write, since wake reads the blocks to decide what to queue.
  wake(state, area, x, y);
}

void set_cell(FluidState& state, const Context& context, std::int32_t x, std::int32_t y, std::uint32_t id,
              float level) {
  Area& area = context.area();
  const CellKey key = key_of(x, y);
  if (id != kWater && id != kLava) {
    // A level left behind would be taken for that of the next fluid placed here.
    state.levels.erase(key);
    if (area.block_at(x, y) != id) set_block(state, context, x, y, id);
    return;
  }
  level = std::clamp(level, 0.0F, 1.0F);
  // Nearly full counts as full and is stored as no entry at all.
  if (level >= 0.995F) {
    state.levels.erase(key);
  } else {
    state.levels[key] = level;
  }
  // Only a change of block goes through set_block; a change of level alone sends no edit.
  if (area.block_at(x, y) != id) set_block(state, context, x, y, id);
  // Queues the cell when only its level changed. After a set_block it is waiting already and this
  // does nothing.
  if (y >= 0 && y < area.height()) enqueue(state, area.block_at(x, y), key);
}

void step(FluidState& state, const Context& context, std::uint32_t fluid) {
  std::deque<CellKey>& queue = fluid == kWater ? state.water : state.lava;
  const std::uint32_t other = fluid == kWater ? kLava : kWater;
  const bool water = fluid == kWater;
  // Fixed before the loop, so cells queued during this step wait for a later one and a step always
  // ends.
  const std::size_t budget = std::min(queue.size(), kStepBudget);
  Area& area = context.area();
  const std::int32_t height = area.height();
  for (std::size_t handled = 0; handled < budget && !queue.empty(); ++handled) {
    const CellKey key = queue.front();
    queue.pop_front();
    // Taken out before the cell is worked on, so that its own writes can queue it again.
    state.queued.erase(key);
    const std::int32_t x = column_of(key);
    const std::int32_t y = row_of(key);
    if (area.block_at(x, y) != fluid) {
      state.levels.erase(key);
      continue;
    }
    const float g = state.level(key);
    float f = g;
    bool moved = false;
    Next next = Next::kSettle;
    const bool below = static_cast<std::int64_t>(y) + 1 < height;
    if (!below) {
      next = spread_or_settle(g);
    } else {
      const std::uint32_t b = area.block_at(x, y + 1);
      if (b == 0 || b == fluid) {
        const float h = b == 0 ? 0.0F : state.level(key_of(x, y + 1));
        // What falls is limited by the room below: 0.5 above 0.7 moves 0.3, which fills the lower
        // cell and leaves 0.2 to spread.
        const float o = std::min(g, 1 - h);
        if (o > 0.001F) {
          set_cell(state, context, x, y + 1, fluid, h + o);
          f = g - o;
          moved = true;
          next = spread_or_settle(f);
        } else {
          next = spread_or_settle(g);
        }
      } else if (b == other) {
        // Water above lava turns the lava to Stone and loses 0.3; lava above water becomes Stone
        // itself, so nothing is left to write.
        if (water) {
          set_cell(state, context, x, y + 1, kStone, 0);
          f = std::max(g - 0.3F, 0.0F);
          moved = true;
          next = spread_or_settle(f);
        } else {
          set_cell(state, context, x, y, kStone, 0);
          next = Next::kDone;
        }
      } else {
        next = spread_or_settle(g);
      }
    }
    // Fluid with air under it does not spread. The second test is needed because can_flow_into
    // also accepts the same fluid with room left.
    if (next == Next::kSideways && below && can_flow_into(state, context, x, y + 1, fluid) &&
        area.block_at(x, y + 1) == 0) {
      next = Next::kSettle;
    }
    if (next == Next::kSideways) {
      // The side served first gets more: from 0.3 between two air cells the first takes 0.1 and
      // the second about 0.067. The random choice keeps flows from leaning one way.
      const bool right = state.side_bit();
      const Side first = flow_aside(state, context, x, y, right ? x + 1 : x - 1, fluid, f);
      moved = moved || first == Side::kGave;
      next = Next::kDone;
      if (first != Side::kEnded) {
        const Side second = flow_aside(state, context, x, y, right ? x - 1 : x + 1, fluid, f);
        next = second == Side::kGave ? Next::kWrite : second == Side::kKept ? Next::kSettle : Next::kDone;
      }
    }
    if (next == Next::kDone) continue;
    // Leaving a resting cell without a write or a wake is what lets the queue run empty.
    if (next == Next::kSettle && f == g && !moved) continue;
    // Less than 0.02 dries up: the cell becomes air and the remainder is lost.
    if (f >= 0.02F) {
      set_cell(state, context, x, y, fluid, f);
    } else {
      set_cell(state, context, x, y, 0, f);
    }
    // Neighbours must look again even if only the level changed, which set_cell alone does not
    // tell them.
    wake(state, area, x, y);
  }
}

}  // namespace fluids
}  // namespace dori_world::world_game
