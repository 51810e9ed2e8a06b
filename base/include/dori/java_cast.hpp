#pragma once
// Java's (int) and (long) of a double: truncation toward zero, NaN gives 0,
// values beyond the range saturate. Code that mirrors Java arithmetic (the
// kill effects, the arcade's strict maths and JSON numbers) converts
// through these.

#include <cmath>
#include <cstdint>
#include <limits>

namespace dori::java {

inline std::int32_t to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Java's (int) of a float: the same, without an implicit widening.
inline std::int32_t to_int(float v) { return to_int(static_cast<double>(v)); }

inline std::int64_t to_long(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace dori::java
