// Cell arithmetic and the ground lines of the holiday scene.

#include <algorithm>
#include <cmath>

#include "christmas_scene/draw.hpp"
#include "glass/pixel_scenes/noise.hpp"

namespace dori_ui::christmas_scene {

// The half step keeps the result off both ends: a bayer value of 0 gives 0.03125 and 15 gives
// 0.96875.
double threshold(std::int32_t x, std::int32_t y) { return (glass::pixel_scenes::bayer(x, y) + 0.5) / 16; }

std::uint32_t mix(std::uint32_t c0, std::uint32_t c1, double t) {
  return 0xFF000000u | glass::pixel_scenes::mix_colors(c0, 1 - t, c1, t);
}

std::uint32_t scale(std::uint32_t colour, double k) {
  return 0xFF000000u | glass::pixel_scenes::mix_colors(colour, k, 0, 0);
}

std::int32_t village_ground(const Scene& scene, std::int32_t x) {
  // At height 200 the ground waves around row 151, by at most 5 rows either way.
  return to_int(0.755 * scene.height + 2 * std::sin(0.045 * x) + 3 * std::sin(0.013 * x + 1));
}

double bank_curve(const Scene& scene, double x) {
  return 0.865 * scene.height + 2.2 * std::sin(0.03 * x + 0.5) + 2 * std::sin(0.011 * x);
}

std::int32_t figure_column(const Scene& scene) { return to_int(0.735 * scene.width); }

std::int32_t bank(const Scene& scene, std::int32_t x) {
  const std::int32_t x0 = figure_column(scene);
  // k is 1 close to the figure and 0 from 0.06 of the width away. At width 400 the bank is level
  // for about 9 columns on each side and is back on its curve after 24.
  const double k = std::min(1.0, 1.6 * std::max(0.0, 1 - std::abs(x - x0) / (0.06 * scene.width)));
  const double at = bank_curve(scene, x);
  return round_half_up(k * (bank_curve(scene, x0) - at) + at);
}

}  // namespace dori_ui::christmas_scene
