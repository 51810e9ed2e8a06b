#pragma once
// What a container hands a child: an area, positions inside it, and the
// size rule that keeps a preferred size between a minimum and a maximum.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "dori/ui/css/values.hpp"

namespace dori_ui::layout {

// The largest finite double: an unbounded maximum.
inline constexpr double kUnbounded = std::numeric_limits<double>::max();
// A minimum or maximum that follows the preferred size.
inline constexpr double kUsePref = -std::numeric_limits<double>::infinity();
// The grow priority "always", as the grow setters take it.
inline constexpr std::uint8_t kGrowAlways = static_cast<std::uint8_t>(css::Priority::Always);

// Horizontal positions.
inline constexpr std::uint8_t kLeft = 0;
inline constexpr std::uint8_t kCenter = 1;
inline constexpr std::uint8_t kRight = 2;
// Vertical positions.
inline constexpr std::uint8_t kTop = 0;
inline constexpr std::uint8_t kMiddle = 1;
inline constexpr std::uint8_t kBaseline = 2;
inline constexpr std::uint8_t kBottom = 3;

// A rectangle in the container's coordinates.
struct Area {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The larger of min and pref, limited by the larger of min and max: the
// minimum wins over the maximum. Written with plain comparisons, so that a
// NaN preferred size gives the minimum and a NaN maximum gives NaN.
constexpr double bounded(double min, double pref, double max) {
  const double a = min <= pref ? pref : min;
  const double b = max <= min ? min : max;
  return a <= b ? a : b;
}

constexpr bool is_baseline(css::Pos p) { return p >= css::Pos::BaselineLeft; }
// Left, center or right.
constexpr std::uint8_t hpos(css::Pos p) { return static_cast<std::uint8_t>(static_cast<std::uint8_t>(p) % 3); }
// Top, middle, baseline or bottom.
constexpr std::uint8_t vpos(css::Pos p) {
  constexpr std::uint8_t rows[] = {kTop, kMiddle, kBottom, kBaseline};
  return rows[static_cast<std::uint8_t>(p) / 3];
}

// Where a block with `free` room left over starts inside its box, by the
// alignment's column (left, center, right) or row (top, center, bottom;
// the baseline row counts as top).
constexpr double horizontal_offset(css::Pos p, double free) {
  const std::uint8_t h = hpos(p);
  return h == kCenter ? free * 0.5 : h == kRight ? free : 0;
}
constexpr double vertical_offset(css::Pos p, double free) {
  const std::uint8_t row = static_cast<std::uint8_t>(static_cast<std::uint8_t>(p) / 3);
  return row == 2 ? free : row == 1 ? free * 0.5 : 0;
}

// The width a baseline computation gives child i: one stored per child,
// or one value for all.
struct WidthFor {
  const std::vector<double>* per_child = nullptr;
  double all = -1;

  double operator()(std::size_t i) const { return per_child ? (*per_child)[i] : all; }
};

}  // namespace dori_ui::layout
