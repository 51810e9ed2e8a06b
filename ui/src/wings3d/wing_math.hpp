#pragma once
// Small numbers shared by the wing build and its frame step.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dori/ui/scene3d/scene.hpp"

namespace dori_ui::wings3d::math {

// x clamped to 0 ... 1, then x^2 (3 - 2x).
inline double smooth01(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}
inline double fract(double x) { return x - std::floor(x); }
// An 0xRRGGBB colour, opaque.
constexpr scene3d::Rgba rgb(std::uint32_t c) {
  return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1};
}

// The transform of a particle that is not shown.
inline constexpr scene3d::Affine kHidden{1e-4, 0, 0, 0, 0, 1e-4, 0, 0, 0, 0, 1e-4, 0};

}  // namespace dori_ui::wings3d::math
