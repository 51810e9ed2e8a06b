/*
 * Turns a world seed and coordinates into repeatable terrain values: hashed lattice points are
 * blended into smooth noise, the noise gives a biome value, and that value steers both the climate
 * class and the ground height. Results depend only on the arguments, so columns can be computed in
 * any order. The one piece of changing state is a per-thread count of noise samples.
 */
#include "dori/world/world/terrain.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/java_cast.hpp"
#include "dori/splitmix64.hpp"

namespace dori_world::world {
namespace {

constexpr std::uint64_t kLatticeX = 73856093;
constexpr std::uint64_t kLatticeY = 19349663;
constexpr std::array<std::int32_t, 3> kDungeonBases = {-360, 560, -980};

// Hash arithmetic runs unsigned because it is meant to wrap, and signed overflow is undefined.
std::uint64_t u64(std::int64_t v) { return static_cast<std::uint64_t>(v); }

std::int64_t floor_long(double v) { return dori::java::to_long(std::floor(v)); }

thread_local std::uint64_t t_noise_samples = 0;

}  // namespace

double unit_hash(std::int64_t seed, std::int64_t n, std::int64_t k) {
  const std::uint64_t z = (u64(seed) + u64(n)) * kGoldenGamma + u64(k) * kMixMultiplier;
  // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
  // below 1.
  return static_cast<double>(dori::splitmix64_mix(z) >> 11) * 0x1.0p-53;
}

double smoothstep(double t) { return (3 - 2 * t) * (t * t); }

std::uint64_t noise_samples() { return t_noise_samples; }

double value_noise(std::int64_t seed, std::int64_t n, double period, double x) {
  ++t_noise_samples;
  const double p = x / period;
  // Floor, not truncation, keeps t within 0 to 1 left of the origin: period 52 and x = -13 give p
  // = -0.25, i = -1 and t = 0.75.
  const std::int64_t i = floor_long(p);
  const double t = p - static_cast<double>(i);
  const double s = smoothstep(t);
  const auto next = static_cast<std::int64_t>(u64(i) + 1);
  return unit_hash(seed, n, i) * (1 - s) + unit_hash(seed, n, next) * s;
}

double noise2(std::int64_t salted, double x, double y) {
  ++t_noise_samples;
  const std::int64_t fx = floor_long(x);
  const std::int64_t fy = floor_long(y);
  const auto corner = [&](std::uint64_t a, std::uint64_t b) {
    const std::uint64_t key = ((u64(fx) + a) * kLatticeX) ^ ((u64(fy) + b) * kLatticeY);
    return unit_hash(salted, 0, static_cast<std::int64_t>(key));
  };
  const double u = smoothstep(x - static_cast<double>(fx));
  const double v = smoothstep(y - static_cast<double>(fy));
  return (corner(0, 0) * (1 - u) + corner(1, 0) * u) * (1 - v) + (corner(0, 1) * (1 - u) + corner(1, 1) * u) * v;
}

double biome_value(std::int64_t seed, double x) {
  const double a = value_noise(seed, 77, 300, x);
  const double b = value_noise(seed, 178, 150, x);
  const double n = (a + 0.5 * b) / 1.5;
  // Pulls the value to 0.2 at the origin, which is class 0; the pull fades out by 60 columns
  // either way.
  const double f = std::max(0.0, 1 - std::abs(x) / 60);
  return 0.2 * f + (1 - f) * n;
}

double climate_value(std::int64_t seed, std::int64_t x) {
  // Per-column jitter of up to 0.0175 frays the class borders; natural_height reads the unjittered
  // value, so the ground stays smooth.
  return biome_value(seed, static_cast<double>(x)) + (unit_hash(seed, 79, x) - 0.5) * 0.035;
}

std::uint8_t climate_class(double v) { return v < 0.42 ? 0 : v < 0.6 ? 1 : 2; }

std::uint8_t biome_at(std::int64_t seed, std::int64_t x) { return climate_class(climate_value(seed, x)); }

std::int64_t round_half_up(double v) {
  const double f = std::floor(v);
  return dori::java::to_long(v - f >= 0.5 ? f + 1 : f);
}

std::int64_t natural_height(std::int64_t seed, std::int64_t column) {
  const auto x = static_cast<double>(column);
  const double v = biome_value(seed, x);
  // The three weights cross-fade around the class limits: v = 0.42 gives ash 0.5 and forest 0.5,
  // so amplitude 10.
  const double a = smoothstep(std::clamp((v - 0.39) / 0.06, 0.0, 1.0));
  const double f = smoothstep(std::clamp((v - 0.57) / 0.06000000000000005, 0.0, 1.0));
  const double ash = (1 - f) * a;
  const double frost = f;
  const double forest = std::max(0.0, 1 - ash - frost);
  const double amplitude = 19 * frost + 7 * ash + 13 * forest;
  const double sum =
      value_noise(seed, 0, 52, x) + 0.5 * value_noise(seed, 101, 26, x) + 0.25 * value_noise(seed, 202, 13, x);
  const double w = value_noise(seed, 3, 13, x);
  // The ground is exactly 44 at x = 0 and reaches full relief 12 columns out.
  const double h = 44 + std::min(std::abs(x) / 12, 1.0) * (4 * (w - 0.5) + 2 * amplitude * (sum / 1.75 - 0.5));
  return round_half_up(h);
}

std::int32_t dungeon_column(std::int64_t seed, std::int32_t k) {
  // The offset truncates to -60 to 59, so k = 0 lands between -420 and -301.
  return kDungeonBases[static_cast<std::size_t>(k)] + dori::java::to_int((unit_hash(seed, 91, k) - 0.5) * 120);
}

}  // namespace dori_world::world
