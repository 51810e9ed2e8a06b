#pragma once
// The seeded SplitMix64 generator, bit for bit, which the animated scenes
// draw from so that one seed always gives the same picture.

#include <cstdint>

#include "dori/splitmix64.hpp"

namespace dori_ui {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  // The finaliser: spreads the bits of one word over all.
  static std::uint64_t mix(std::uint64_t z) { return dori::splitmix64_mix(z); }

  // In [0, 1).
  double next_double();
  std::int32_t next_int();
  // In [0, bound), without bias; the bound is above 0. A power of two
  // keeps the low bits of a single draw.
  std::int32_t next_int(std::int32_t bound);

 private:
  std::uint64_t next_state() { return state_ += 0x9e3779b97f4a7c15ULL; }

  std::uint64_t state_;
};

}  // namespace dori_ui
