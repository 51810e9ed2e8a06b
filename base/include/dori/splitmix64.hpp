#pragma once
// SplitMix64's finaliser (SplittableRandom's mix64): spreads the bits of one
// word over all of them. The seeded generators and the hashes of positions
// and steps are built on this one function.

#include <cstdint>

namespace dori {

constexpr std::uint64_t splitmix64_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace dori
