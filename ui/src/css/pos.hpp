#pragma once
// The row and column of an alignment (rows of three, baselines last).

#include "dori/ui/css/values.hpp"

namespace dori_ui::css {

// 0 left, 1 centre, 2 right.
inline int column_of(Pos p) { return static_cast<int>(p) % 3; }
// 0 top, 1 centre, 2 bottom, 3 baseline.
inline int row_of(Pos p) { return static_cast<int>(p) / 3; }

}  // namespace dori_ui::css
