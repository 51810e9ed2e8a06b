#pragma once

#include <cstdint>

namespace dori_ui::layout {

// One column or row of a GridPane, set from code.
struct TrackConstraint {
  double min = -1;      // -1 not set; negative infinity: the preferred size
  double pref = -1;     // -1 not set
  double max = -1;      // -1 not set; negative infinity: the preferred size
  double percent = -1;  // share of the content size; negative: none
  // Columns: grow priority, then horizontal position. Rows: vertical
  // position, then grow priority. 255 not set.
  std::uint8_t first = 255;
  std::uint8_t second = 255;
  std::uint8_t fill = 0;  // columns fill width, rows fill height
};

}  // namespace dori_ui::layout
