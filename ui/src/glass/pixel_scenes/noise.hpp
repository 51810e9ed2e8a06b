#pragma once
// The scenes' texture: value noise over a 64 x 64 lattice of draws, its
// fractal sums, and the 4 x 4 ordered dither that turns the boundaries
// between materials into checkered transitions.

#include <array>
#include <cstdint>

#include "glass/pixel_scenes/random.hpp"

namespace dori_ui::glass::pixel_scenes {

// 4096 consecutive draws, row after row; the generator goes on from there.
class NoiseTable {
 public:
  explicit NoiseTable(SceneRandom& random);
  double at(std::int32_t row, std::int32_t column) const { return values_[std::size_t(row & 63) * 64 + (column & 63)]; }

 private:
  std::array<double, 4096> values_;
};

// t * t * (3 - 2t), the easing between lattice values.
double smoothstep(double t);
// a + w * (b - a).
double lerp(double a, double b, double w);

// Smooth interpolation of the lattice around (x, y), wrapping every 64
// units; from 0 to 1.
double noise(const NoiseTable& table, double x, double y);
// Three and four octaves of noise, weighted and normalised to 0 to 1.
double fbm(const NoiseTable& table, double x, double y);
double fbm4(const NoiseTable& table, double x, double y);

// The entry of the 4 x 4 ordered-dither (Bayer) matrix at column x & 3 and
// row y & 3, from 0 to 15.
std::int32_t bayer(std::int32_t x, std::int32_t y);
// The dither term of the 8-pixel cell at pixel (x, y): a Bayer matrix entry
// / 16 - 0.47, from -0.47 to 0.4675; dither4 for 4-pixel dots.
double dither(std::int32_t x, std::int32_t y);
double dither4(std::int32_t x, std::int32_t y);

}  // namespace dori_ui::glass::pixel_scenes
