#pragma once
// The high and low 32-bit words of a double, as fdlibm reads and writes
// them.

#include <bit>
#include <cstdint>

namespace dori_world::fdlibm {

inline std::int32_t high_word(double x) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32));
}
inline std::uint32_t low_word(double x) { return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x)); }
inline double from_words(std::int32_t high, std::uint32_t low) {
  return std::bit_cast<double>((std::uint64_t{static_cast<std::uint32_t>(high)} << 32) | low);
}
inline double with_high_word(double x, std::int32_t high) { return from_words(high, low_word(x)); }
inline double with_low_word(double x, std::uint32_t low) { return from_words(high_word(x), low); }

}  // namespace dori_world::fdlibm
