#pragma once
// The rows or columns of a GridPane while they are sized.

#include <cstdint>
#include <vector>

namespace dori_ui::layout {

// The constraints of each track of one direction; -1 where none is set.
struct GridTracks {
  std::vector<double> mins;
  std::vector<double> prefs;
  std::vector<double> maxes;
  std::vector<double> percents;
  std::vector<std::uint8_t> grows;  // 0 when nothing sets one
  std::vector<bool> grow_set;       // the constraint itself sets the priority
  double gap = 0;
};

// The largest need of the children spanning exactly [first, end).
struct SpanNeed {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  double need = 0;
};

struct GridTrackSizes {
  std::vector<double> sizes;
  std::vector<bool> fixed;  // a constraint alone sets the size
  std::vector<SpanNeed> spanning;  // ordered by first, then end
  double gap = 0;
};

}  // namespace dori_ui::layout
