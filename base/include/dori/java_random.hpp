#pragma once
// java.util.Random, bit for bit: its 48-bit linear congruential generator,
// the seed scramble and the draws built on it. Whatever mirrors Java code
// (the kill effects, the Store's daily shuffle, the arcade) draws from this
// one generator, so one seed gives the same numbers as the JDK's.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace dori {

class JavaRandom {
 public:
  static constexpr std::int64_t kMultiplier = 0x5DEECE66DLL;
  static constexpr std::int64_t kMask = (std::int64_t{1} << 48) - 1;

  // new Random(seed): the seed XOR the multiplier, 48 bits kept.
  explicit constexpr JavaRandom(std::int64_t seed) : seed_((seed ^ kMultiplier) & kMask) {}

  // The next `bits` (1 to 32) high bits of the state, as Java's int.
  constexpr std::int32_t next(int bits) {
    seed_ = static_cast<std::int64_t>((static_cast<std::uint64_t>(seed_) * kMultiplier + 0xBULL) &
                                      static_cast<std::uint64_t>(kMask));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seed_ >> (48 - bits)));
  }

  // In [0, bound): a power of two takes the high bits of one draw; any other
  // bound draws again while the draw falls into the last, partial run of
  // `bound` values. A bound of 0 or less is the caller's mistake: it gives 0
  // and draws nothing (Java throws).
  constexpr std::int32_t next_int(std::int32_t bound) {
    if (bound <= 0) return 0;
    std::int32_t r = next(31);
    const std::int32_t m = bound - 1;
    if ((bound & m) == 0) return static_cast<std::int32_t>((static_cast<std::int64_t>(bound) * r) >> 31);
    for (std::int32_t u = r;; u = next(31)) {
      r = u % bound;
      // u - r + m in Java's wrapping int arithmetic: negative past the last
      // whole run.
      const auto sum = static_cast<std::uint32_t>(u) - static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(m);
      if (static_cast<std::int32_t>(sum) >= 0) return r;
    }
  }

  // In [0, 1): 24 bits.
  constexpr float next_float() { return static_cast<float>(next(24)) * 0x1.0p-24f; }
  // In [0, 1): 26 and then 27 bits.
  constexpr double next_double() {
    const auto high = static_cast<std::int64_t>(next(26)) << 27;
    return static_cast<double>(high + next(27)) * 0x1.0p-53;
  }

  // Collections.shuffle(list, random): from the last place down to the
  // second, each swapped with a place drawn below it (bounds n down to 2).
  template <class List>
  constexpr void shuffle(List& list) {
    using std::swap;
    for (std::size_t i = list.size(); i > 1; --i) {
      swap(list[i - 1], list[static_cast<std::size_t>(next_int(static_cast<std::int32_t>(i)))]);
    }
  }

  // The 48-bit state.
  constexpr std::int64_t seed() const { return seed_; }

 private:
  std::int64_t seed_;
};

}  // namespace dori
