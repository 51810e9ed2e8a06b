// exp (fdlibm's e_exp) and hypot (e_hypot, in the order of Java's port:
// infinities and NaN first).

#include <cmath>
#include <limits>

#include "dori/java_cast.hpp"
#include "dori/world/fdlibm.hpp"
#include "fdlibm/words.hpp"

namespace dori_world::fdlibm {

double exp(double x) {
  constexpr double kHalf[] = {0.5, -0.5};
  constexpr double kHuge = 1.0e+300;
  constexpr double kTwoM1000 = 0x1.0p-1000;
  constexpr double kOverflow = 0x1.62e42fefa39efp+9;    // 709.782712893384
  constexpr double kUnderflow = -0x1.74910d52d3051p+9;  // -745.1332191019411
  constexpr double kLn2Hi[] = {0x1.62e42feep-1, -0x1.62e42feep-1};
  constexpr double kLn2Lo[] = {0x1.a39ef35793c76p-33, -0x1.a39ef35793c76p-33};
  constexpr double kInvLn2 = 0x1.71547652b82fep+0;
  constexpr double P1 = 0x1.555555555553ep-3;
  constexpr double P2 = -0x1.6c16c16bebd93p-9;
  constexpr double P3 = 0x1.1566aaf25de2cp-14;
  constexpr double P4 = -0x1.bbd41c5d26bf1p-20;
  constexpr double P5 = 0x1.6376972bea4d0p-25;

  const auto hx_signed = high_word(x);
  const int xsb = (hx_signed >> 31) & 1;
  const std::int32_t hx = hx_signed & 0x7fffffff;

  if (hx >= 0x40862E42) {  // |x| >= 709.78...
    if (hx >= 0x7ff00000) {
      if (std::isnan(x)) return x + x;
      return xsb == 0 ? x : 0.0;  // exp(+-inf) = inf, 0
    }
    if (x > kOverflow) return kHuge * kHuge;
    if (x < kUnderflow) return kTwoM1000 * kTwoM1000;
  }

  // x = k ln2 + r, |r| <= 0.5 ln2, r as hi - lo.
  double hi = 0;
  double lo = 0;
  std::int32_t k = 0;
  if (hx > 0x3fd62e42) {    // |x| > 0.5 ln2
    if (hx < 0x3FF0A2B2) {  // and |x| < 1.5 ln2
      hi = x - kLn2Hi[xsb];
      lo = kLn2Lo[xsb];
      k = 1 - xsb - xsb;
    } else {
      k = dori::java::to_int(kInvLn2 * x + kHalf[xsb]);
      const auto t = static_cast<double>(k);
      hi = x - t * kLn2Hi[0];  // exact here
      lo = t * kLn2Lo[0];
    }
    x = hi - lo;
  } else if (hx < 0x3e300000) {  // |x| < 2^-28
    return 1.0 + x;
  }

  const double t = x * x;
  const double c = x - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
  if (k == 0) return 1.0 - ((x * c) / (c - 2.0) - x);
  const double y = 1.0 - ((lo - (x * c) / (2.0 - c)) - hi);
  if (k >= -1021) return with_high_word(y, high_word(y) + (k << 20));
  return with_high_word(y, high_word(y) + ((k + 1000) << 20)) * kTwoM1000;
}

double hypot(double x, double y) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double a = std::fabs(x);
  double b = std::fabs(y);
  if (!std::isfinite(a) || !std::isfinite(b)) {
    if (a == kInf || b == kInf) return kInf;
    return a + b;  // NaN
  }
  if (b > a) std::swap(a, b);
  std::int32_t ha = high_word(a);
  std::int32_t hb = high_word(b);
  if ((ha - hb) > 0x3c00000) return a + b;  // a / b > 2^60
  std::int32_t k = 0;
  if (ha > 0x5f300000) {  // a > 2^500: scale both by 2^-600
    ha -= 0x25800000;
    hb -= 0x25800000;
    k += 600;
    a = with_high_word(a, ha);
    b = with_high_word(b, hb);
  }
  if (hb < 0x20b00000) {      // b < 2^-500
    if (hb <= 0x000fffff) {   // subnormal b or 0
      if (b == 0.0) return a;
      constexpr double kTwo1022 = 0x1.0p1022;
      b *= kTwo1022;
      a *= kTwo1022;
      k -= 1022;
      // ha and hb keep their words from before this scaling, as fdlibm's
      // do: Java's results differ in the last bit otherwise.
    } else {  // scale both by 2^600
      ha += 0x25800000;
      hb += 0x25800000;
      k -= 600;
      a = with_high_word(a, ha);
      b = with_high_word(b, hb);
    }
  }
  double w = a - b;
  if (w > b) {
    const double t1 = from_words(ha, 0);
    const double t2 = a - t1;
    w = std::sqrt(t1 * t1 - (b * (-b) - t2 * (a + t1)));
  } else {
    a = a + a;
    const double y1 = from_words(hb, 0);
    const double y2 = b - y1;
    const double t1 = from_words(ha + 0x00100000, 0);
    const double t2 = a - t1;
    w = std::sqrt(t1 * y1 - (w * (-w) - (t1 * y2 + t2 * b)));
  }
  if (k != 0) return from_words(0x3ff00000 + (k << 20), 0) * w;
  return w;
}

}  // namespace dori_world::fdlibm
