#pragma once
// The kill effects' number rules, as in the Java game code they mirror:
// 32-bit floats, saturating float-to-int conversions, transcendental
// functions taken in double from the float and rounded back, shared
// array references that may be absent, and java.util.Random with its
// unseeded constructor. Everything here must be bit-exact: a kind, look and
// size always give the same frames, and stills are cached by those alone.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dori/java_cast.hpp"
#include "dori/java_random.hpp"

namespace dori_ui::effects::java {

// A null or out-of-range array use inside effect code: a defect of that
// code, never an input condition. Cards log it once and stop; a still is
// then not cached.
class EffectFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Java's (int) and (long): truncation toward zero, NaN gives 0, values
// beyond the range saturate.
using dori::java::to_int;
using dori::java::to_long;

// sin, cos, exp, pow, atan2 and sqrt in double of float arguments, rounded
// back to float (std::sin(float) would compute in float).
inline float sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float exp(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
inline float pow(float x, float y) {
  return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}
inline float atan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }
// Math.floor of a float, in double, then (int).
inline std::int32_t floor_int(float x) { return to_int(std::floor(static_cast<double>(x))); }

// Java's Math.min and Math.max of floats: NaN when either is NaN, and -0
// below +0.
inline float min(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<float>::quiet_NaN();
  if (a == 0.0f && b == 0.0f) return std::signbit(a) ? a : b;
  return a <= b ? a : b;
}
inline float max(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<float>::quiet_NaN();
  if (a == 0.0f && b == 0.0f) return std::signbit(a) ? b : a;
  return a >= b ? a : b;
}

// A key whose integer order is the IEEE total order of doubles
// (-NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN).
inline std::int64_t total_order_key(double v) {
  const auto bits = std::bit_cast<std::int64_t>(v);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

// A colour channel computed in float: +0.5 in double, floored, saturated.
inline std::int32_t round_channel(float v) { return to_int(std::floor(static_cast<double>(v) + 0.5)); }

// java.util.Random (dori::JavaRandom) with the unseeded constructor of the
// kill effects: a process-wide uniquifier and the wall clock.
class JavaRandom : public dori::JavaRandom {
 public:
  using dori::JavaRandom::JavaRandom;

  // Seeded from the process-wide uniquifier and the wall clock, as an
  // unseeded java.util.Random is.
  static JavaRandom unseeded();
  // What an unseeded generator is made from: a uniquifier value XOR the
  // wall-clock nanoseconds, then the usual scramble.
  static JavaRandom from_uniquifier(std::uint64_t uniquifier, std::int64_t nanos) {
    return JavaRandom(static_cast<std::int64_t>(uniquifier ^ static_cast<std::uint64_t>(nanos)));
  }
  // The uniquifier starts here and grows by kUniquifierStep (wrapping) per
  // unseeded generator; peek reads the value the next one takes.
  static constexpr std::uint64_t kUniquifierStart = 8682522807148012ULL;
  static constexpr std::uint64_t kUniquifierStep = 0x9E3779B97F4A7C15ULL;
  static std::uint64_t peek_uniquifier();
};

// A Java array reference of 32-bit elements: absent (null) or a shared,
// zero-filled buffer of fixed length; every use is checked.
template <class T>
class JArray {
 public:
  JArray() = default;  // null
  static JArray make(std::size_t n) { return JArray(std::make_shared<std::vector<T>>(n, T{})); }
  static JArray of(std::vector<T> values) { return JArray(std::make_shared<std::vector<T>>(std::move(values))); }

  bool is_null() const { return !data_; }
  std::size_t length() const { return checked().size(); }
  T& operator[](std::int64_t i) const {
    auto& v = checked();
    if (i < 0 || static_cast<std::size_t>(i) >= v.size())
      throw EffectFault("index " + std::to_string(i) + " out of bounds for length " + std::to_string(v.size()));
    return v[static_cast<std::size_t>(i)];
  }
  // The same buffer: Java's reference equality.
  friend bool operator==(const JArray& a, const JArray& b) { return a.data_ == b.data_; }

 private:
  explicit JArray(std::shared_ptr<std::vector<T>> data) : data_(std::move(data)) {}
  std::vector<T>& checked() const {
    if (!data_) throw EffectFault("array is null");
    return *data_;
  }
  std::shared_ptr<std::vector<T>> data_;
};

using FloatArray = JArray<float>;
using IntArray = JArray<std::int32_t>;
// An array of arrays (Java's two-dimensional arrays): the rows may be null.
template <class T>
using JArray2 = JArray<JArray<T>>;

}  // namespace dori_ui::effects::java
