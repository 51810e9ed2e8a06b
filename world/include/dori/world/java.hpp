#pragma once
// The arcade's random generators, equal draw for draw to Java's
// java.util.SplittableRandom and java.util.Random: a world is rebuilt from
// nothing but its seed, on every machine and by every party member. Small
// values without allocation; the games embed them and draw inline.

#include <cstdint>
#include <functional>
#include <vector>

#include "dori/java_random.hpp"
#include "dori/splitmix64.hpp"

namespace dori_world::java {

// java.util.SplittableRandom: a seed advanced by an odd gamma before every
// output, mixed by SplitMix64's finaliser.
class SplittableRandom {
 public:
  static constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;

  // new SplittableRandom(seed): the golden gamma.
  explicit constexpr SplittableRandom(std::int64_t seed)
      : seed_(static_cast<std::uint64_t>(seed)), gamma_(kGoldenGamma) {}
  // new SplittableRandom(): split from the process-wide default seed, which
  // the wall clock sets on first use and each call advances by two gammas.
  static SplittableRandom new_unseeded();

  constexpr std::int32_t next_int() { return mix32(next_seed()); }
  // In [0, bound): a power of two keeps the LOW bits of the mixed value;
  // any other bound draws again (one step each) while the draw falls into
  // the last, partial run of `bound` values. A bound of 0 or less stops the
  // program.
  std::int32_t next_int_bounded(std::int32_t bound);
  constexpr std::int64_t next_long() { return static_cast<std::int64_t>(dori::splitmix64_mix(next_seed())); }
  // In [0, 1): the high 53 bits of a long.
  constexpr double next_double() { return static_cast<double>(dori::splitmix64_mix(next_seed()) >> 11) * 0x1.0p-53; }
  constexpr bool next_boolean() { return next_int() < 0; }
  // A new generator: this one's next long as its seed and a gamma mixed
  // from its next seed; this one advances twice.
  constexpr SplittableRandom split() {
    const auto seed = static_cast<std::uint64_t>(next_long());
    return SplittableRandom(seed, mix_gamma(next_seed()));
  }

  constexpr std::uint64_t seed() const { return seed_; }
  constexpr std::uint64_t gamma() const { return gamma_; }

  // mix32: the high word of a second 64-bit mix, as Java's int.
  static constexpr std::int32_t mix32(std::uint64_t z) {
    z = (z ^ (z >> 33)) * 0x62A9D9ED799705F5ULL;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(((z ^ (z >> 28)) * 0xCB24D0A5C88C35B3ULL) >> 32));
  }
  // An odd gamma with at least 24 bit transitions (fewer are flipped by
  // alternating bits).
  static constexpr std::uint64_t mix_gamma(std::uint64_t z) {
    z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDULL;
    z = (z ^ (z >> 33)) * 0xC4CEB9FE1A85EC53ULL;
    z = (z ^ (z >> 33)) | 1;
    return __builtin_popcountll(z ^ (z >> 1)) < 24 ? z ^ 0xAAAAAAAAAAAAAAAAULL : z;
  }

 private:
  constexpr SplittableRandom(std::uint64_t seed, std::uint64_t gamma) : seed_(seed), gamma_(gamma) {}
  constexpr std::uint64_t next_seed() { return seed_ += gamma_; }

  std::uint64_t seed_;
  std::uint64_t gamma_;
};

// java.util.Random: the launcher's one LCG (dori::JavaRandom) with the
// arcade's unseeded constructor and bound check.
class Random : public dori::JavaRandom {
 public:
  // new Random(seed): the seed XOR the multiplier, 48 bits kept.
  using dori::JavaRandom::JavaRandom;
  // new Random(): a process-wide uniquifier times a constant, XOR the wall
  // clock's nanoseconds.
  static Random new_unseeded();
  // The seed the uniquifier value `v` gives at `nanos`, before the scramble.
  static constexpr std::int64_t unseeded_seed(std::uint64_t v, std::int64_t nanos) {
    return static_cast<std::int64_t>((v * kUniquifierMultiplier) ^ static_cast<std::uint64_t>(nanos));
  }
  static constexpr std::uint64_t kUniquifierStart = 8682522807148012ULL;
  static constexpr std::uint64_t kUniquifierStep = 0x9E3779B9ULL;
  static constexpr std::uint64_t kUniquifierMultiplier = 1181783497276652981ULL;

  // In [0, bound): a power of two takes the HIGH bits of the state. A bound
  // of 0 or less stops the program.
  std::int32_t next_int_bounded(std::int32_t bound);

  // Runs `f` with the calling thread's own generator, made unseeded on the
  // thread's first call and kept for its life. Not re-entrant.
  static void with_thread_random(const std::function<void(Random&)>& f);
};

}  // namespace dori_world::java
