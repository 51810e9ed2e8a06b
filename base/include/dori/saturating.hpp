#pragma once
// Sums of outside figures held within their type's range: signed overflow
// is undefined, wrapping would turn a large total negative.

#include <limits>
#include <type_traits>

namespace dori {

template <class Int>
constexpr Int saturating_add(Int a, Int b) {
  static_assert(std::is_integral_v<Int>);
  Int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
}

}  // namespace dori
