#pragma once
// A grid cell, or a step between cells: x to the right, y downward.

#include <cstdint>

namespace dori_world::shared {

struct Cell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
  friend Cell operator+(Cell a, Cell b) { return {a.x + b.x, a.y + b.y}; }
};

}  // namespace dori_world::shared
