#pragma once
// The overworld's noise: pure functions of the world seed and a position,
// so that every party member and every reload rebuilds the same terrain.
// All integer arithmetic wraps; conversions of doubles to integers
// saturate (NaN 0).

#include <cstdint>

namespace dori_world::world {

inline constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;
inline constexpr std::uint64_t kMixMultiplier = 0xBF58476D1CE4E5B9ULL;
inline constexpr std::int32_t kWorldHeight = 128;
inline constexpr std::int32_t kRegionWidth = 320;
inline constexpr std::int32_t kChunkWidth = 16;

// Climates.
inline constexpr std::uint8_t kForest = 0;
inline constexpr std::uint8_t kAsh = 1;
inline constexpr std::uint8_t kFrost = 2;

// In [0, 1): (mix64((s + n) * G + k * K) >>> 11) * 2^-53.
double unit_hash(std::int64_t seed, std::int64_t n, std::int64_t k);
// (3 - 2t) t^2.
double smoothstep(double t);
// The value-noise samples this thread has taken so far (1-D and 2-D): what
// the terrain's caches save is counted in them.
std::uint64_t noise_samples();
// 1-D value noise of `period` with salt n at column x.
double value_noise(std::int64_t seed, std::int64_t n, double period, double x);
// 2-D value noise in [0, 1); `salted` is the seed plus a salt.
double noise2(std::int64_t salted, double x, double y);
// The smooth climate value of column x, pulled to 0.2 near the origin.
double biome_value(std::int64_t seed, double x);
// The climate value with its per-column jitter: what classifies a column.
double climate_value(std::int64_t seed, std::int64_t x);
// 0 forest below 0.42, 1 ash below 0.6, else 2 frost.
std::uint8_t climate_class(double v);
std::uint8_t biome_at(std::int64_t seed, std::int64_t x);
// The surface row before villages and camps flatten it.
std::int64_t natural_height(std::int64_t seed, std::int64_t x);
// The column of dungeon k's entrance on the overworld.
std::int32_t dungeon_column(std::int64_t seed, std::int32_t k);
// Floor, plus one when the fraction is at least 0.5, saturated.
std::int64_t round_half_up(double v);
// Floor division.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace dori_world::world
