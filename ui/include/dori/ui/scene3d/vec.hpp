#pragma once
// Small vector arithmetic of the 3-D renderer, in doubles.

#include <cmath>
#include <cstdint>
#include <limits>

#include "dori/ui/scene3d/mesh.hpp"

namespace dori_ui::scene3d {

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline Vec3 operator/(const Vec3& a, double s) { return {a[0] / s, a[1] / s, a[2] / s}; }
inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
// The unit vector along a; zero when a is shorter than 1e-300.
inline Vec3 normalized(const Vec3& a) {
  const double len = length(a);
  return len < 1e-300 ? Vec3{0, 0, 0} : a / len;
}

// The whole part of x as a signed 64-bit number, saturating at the ends of
// the range; NaN gives 0.
inline std::int64_t saturate_i64(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

}  // namespace dori_ui::scene3d
