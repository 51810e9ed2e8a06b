/*
 * Turns a table of random draws into smooth textures: noise eases between the four lattice values
 * around a point, and the fractal sums add finer, weaker copies of it. The dither functions need
 * no table and depend on position alone.
 */
#include "glass/pixel_scenes/noise.hpp"

#include <cmath>

#include "dori/ui/effects/java.hpp"

namespace dori_ui::glass::pixel_scenes {

namespace {

constexpr std::array<std::array<int, 4>, 4> kBayer{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

}  // namespace

double smoothstep(double t) { return t * t * (3 - 2 * t); }
double lerp(double a, double b, double w) { return a + w * (b - a); }

NoiseTable::NoiseTable(SceneRandom& random) {
  for (double& v : values_) v = random.next();
}

double noise(const NoiseTable& table, double x, double y) {
  const double fx0 = std::floor(x);
  const double fy0 = std::floor(y);
  // Floor keeps the fractions within 0 to 1 for negative coordinates too, and masking wraps the
  // index: -1 becomes 63.
  const std::int32_t ix = effects::java::to_int(fx0);
  const std::int32_t iy = effects::java::to_int(fy0);
  // (i + 1) & 63 without overflow at the top of the range.
  const std::int32_t ix1 = (ix & 63) + 1;
  const std::int32_t iy1 = (iy & 63) + 1;
  const double sx = smoothstep(x - fx0);
  const double sy = smoothstep(y - fy0);
  const double top = lerp(table.at(iy, ix), table.at(iy, ix1), sx);
  const double bottom = lerp(table.at(iy1, ix), table.at(iy1, ix1), sx);
  return lerp(top, bottom, sy);
}

// Dividing by the sum of the weights, 1 + 0.5 + 0.25, keeps the range; the offsets make the
// octaves read different parts of the table.
double fbm(const NoiseTable& table, double x, double y) {
  return (noise(table, x, y) + 0.5 * noise(table, 2.1 * x + 17, 2.1 * y + 9) +
          0.25 * noise(table, 4.3 * x + 5, 4.3 * y + 31)) /
         1.75;
}

double fbm4(const NoiseTable& table, double x, double y) {
  return (noise(table, x, y) + 0.5 * noise(table, 2.1 * x + 17, 2.1 * y + 9) +
          0.25 * noise(table, 4.3 * x + 5, 4.3 * y + 31) + 0.125 * noise(table, 8.7 * x, 8.7 * y)) /
         1.875;
}

std::int32_t bayer(std::int32_t x, std::int32_t y) { return kBayer[std::size_t(y & 3)][std::size_t(x & 3)]; }
// Pixels 8 to 15 share column 1: dither(8, 0) is 8 / 16 - 0.47 = 0.03.
double dither(std::int32_t x, std::int32_t y) { return bayer(x / 8, y / 8) / 16.0 - 0.47; }
double dither4(std::int32_t x, std::int32_t y) { return bayer(x / 4, y / 4) / 16.0 - 0.47; }

}  // namespace dori_ui::glass::pixel_scenes
