#pragma once
// The water and lava of one area: the cells waiting for a flow step, the
// fill level of every cell that is not full, and the generator that picks
// the side a cell spreads to first.

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace dori_world::world_game {

// A cell key: the column in the high 32 bits, the row in the low 32 bits.
using CellKey = std::uint64_t;

struct FluidState {
  // Empty queues and levels, timers 0, a generator seeded from a
  // process-wide counter and the wall clock.
  FluidState();

  std::deque<CellKey> water;
  std::deque<CellKey> lava;
  std::unordered_map<CellKey, float> levels;  // no entry: full
  std::unordered_set<CellKey> queued;          // in either queue; never twice
  std::uint64_t random = 0;                    // Java's 48-bit generator state
  double water_time = 0;
  double lava_time = 0;
  double rescan_wait = 0;

  // Steps the generator; its bit 47.
  bool side_bit();
  // The cell's level, 1 without an entry.
  float level(CellKey key) const;
};

}  // namespace dori_world::world_game
