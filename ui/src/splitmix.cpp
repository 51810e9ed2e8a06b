#include "dori/ui/splitmix.hpp"

namespace dori_ui {

double SplitMix64::next_double() { return static_cast<double>(mix(next_state()) >> 11) * 0x1.0p-53; }

std::int32_t SplitMix64::next_int() {
  std::uint64_t z = next_state();
  z = (z ^ (z >> 33)) * 0x62a9d9ed799705f5ULL;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(((z ^ (z >> 28)) * 0xcb24d0a5c88c35b3ULL) >> 32));
}

std::int32_t SplitMix64::next_int(std::int32_t bound) {
  const std::int32_t r = next_int();
  // A power of two keeps the low bits of one draw.
  if ((bound & (bound - 1)) == 0) return r & (bound - 1);
  // Draws again while the draw falls into the last, incomplete run of the bound.
  std::int32_t u = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) >> 1);
  for (;;) {
    const std::int32_t m = u % bound;
    if (static_cast<std::int32_t>(static_cast<std::uint32_t>(u) + static_cast<std::uint32_t>(bound - 1) -
                                  static_cast<std::uint32_t>(m)) >= 0) {
      return m;
    }
    u = static_cast<std::int32_t>(static_cast<std::uint32_t>(next_int()) >> 1);
  }
}

}  // namespace dori_ui
