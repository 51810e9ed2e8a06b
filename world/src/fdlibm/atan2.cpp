// atan2 (fdlibm's e_atan2) over its atan (s_atan).

#include <cmath>

#include "dori/world/fdlibm.hpp"
#include "fdlibm/words.hpp"

namespace dori_world::fdlibm {

namespace {

// Finds the angle of a point from the ratio of its coordinates. atan2 settles NaN, zeros and
// infinities first, so that only finite nonzero values reach the division, then passes |y / x| to
// atan and uses the two signs to put the angle in its quadrant. atan in turn moves a larger
// argument closer to zero, sums a polynomial there and adds back the angle it moved by. The high
// and low constants together carry digits that one double cannot hold.
constexpr double kTiny = 1.0e-300;
constexpr double kPiO4 = 0x1.921fb54442d18p-1;
constexpr double kPiO2 = 0x1.921fb54442d18p+0;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;

double atan(double x) {
  // atan(0.5), atan(1), atan(1.5) and atan(inf), each as a high and low part.
  constexpr double kAtanHi[] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1,
                                0x1.921fb54442d18p+0};
  constexpr double kAtanLo[] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56,
                                0x1.1a62633145c07p-54};
  constexpr double aT[] = {
      0x1.555555555550dp-2,  -0x1.999999998ebc4p-3, 0x1.24924920083ffp-3,  -0x1.c71c6fe231671p-4,
      0x1.745cdc54c206ep-4,  -0x1.3b0f2af749a6dp-4, 0x1.10d66a0d03d51p-4,  -0x1.dde2d52defd9ap-5,
      0x1.97b4b24760debp-5,  -0x1.2b4442c6a6c2fp-5, 0x1.0ad3ae322da11p-6,
  };
  const std::int32_t hx = high_word(x);
  const std::int32_t ix = hx & 0x7fffffff;
  int id = -1;
  if (ix >= 0x44100000) {  // |x| >= 2^66
    if (ix > 0x7ff00000 || (ix == 0x7ff00000 && low_word(x) != 0)) return x + x;  // NaN
    return hx > 0 ? kAtanHi[3] + kAtanLo[3] : -kAtanHi[3] - kAtanLo[3];
  }
  if (ix < 0x3fdc0000) {                          // |x| < 0.4375
    // x^3 / 3 is too small here to matter to the rounded result.
    if (ix < 0x3e200000) return x;                // |x| < 2^-29
  } else {
    x = std::fabs(x);
    if (ix < 0x3ff30000) {      // |x| < 1.1875
      if (ix < 0x3fe60000) {    // 7/16 <= |x| < 11/16
        id = 0;
        // This is (x - 0.5) / (1 + 0.5 x) with both sides doubled: x = 0.6 leaves 0.2 / 2.6, about
        // 0.077, whose angle is added to atan(0.5).
        x = (2.0 * x - 1.0) / (2.0 + x);
      } else {  // 11/16 <= |x| < 19/16
        id = 1;
        x = (x - 1.0) / (x + 1.0);
      }
    } else if (ix < 0x40038000) {  // |x| < 2.4375
      id = 2;
      x = (x - 1.5) / (1.0 + 1.5 * x);
    } else {  // 2.4375 <= |x| < 2^66
      id = 3;
      x = -1.0 / x;
    }
  }
  const double z = x * x;
  const double w = z * z;
  // The sum of aT[i] z^(i+1) split into its odd and even terms.
  const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
  const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
  if (id < 0) return x - x * (s1 + s2);
  // The low part joins the small terms first; added to the high part straight away it would be
  // rounded off.
  const double r = kAtanHi[id] - ((x * (s1 + s2) - kAtanLo[id]) - x);
  // x was made positive above, so the sign comes from the saved high word.
  return hx < 0 ? -r : r;
}

}  // namespace

double atan2(double y, double x) {
  const std::int32_t hx = high_word(x);
  const std::int32_t ix = hx & 0x7fffffff;
  const std::uint32_t lx = low_word(x);
  const std::int32_t hy = high_word(y);
  const std::int32_t iy = hy & 0x7fffffff;
  const std::uint32_t ly = low_word(y);
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (((static_cast<std::uint32_t>(hx) - 0x3ff00000u) | lx) == 0) return atan(y);  // x = 1
  const int m = ((hy >> 31) & 1) | ((hx >> 30) & 2);  // 2 * sign(x) + sign(y)

  if ((static_cast<std::uint32_t>(iy) | ly) == 0) {  // y = 0
    switch (m) {
      case 0:
      // A y of -0.0 must come back as -0.0, so y itself is returned.
      case 1: return y;
      case 2: return kPi + kTiny;
      default: return -kPi - kTiny;
    }
  }
  if ((static_cast<std::uint32_t>(ix) | lx) == 0) return hy < 0 ? -kPiO2 - kTiny : kPiO2 + kTiny;  // x = 0
  if (ix == 0x7ff00000) {  // x infinite
    if (iy == 0x7ff00000) {
      switch (m) {
        case 0: return kPiO4 + kTiny;
        case 1: return -kPiO4 - kTiny;
        case 2: return 3.0 * kPiO4 + kTiny;
        default: return -3.0 * kPiO4 - kTiny;
      }
    }
    switch (m) {
      case 0: return 0.0;
      case 1: return -0.0;
      case 2: return kPi + kTiny;
      default: return -kPi - kTiny;
    }
  }
  if (iy == 0x7ff00000) return hy < 0 ? -kPiO2 - kTiny : kPiO2 + kTiny;  // y infinite

  const std::int32_t k = (iy - ix) >> 20;
  double z = 0;
  if (k > 60) {
    z = kPiO2 + 0.5 * kPiLo;  // |y/x| > 2^60
  } else if (hx < 0 && k < -60) {
    // Only for negative x, where the result rounds to pi or -pi; for positive x the tiny quotient
    // still matters and goes through atan.
    z = 0.0;  // |y|/x < -2^60
  } else {
    z = atan(std::fabs(y / x));
  }
  // With y = -1 and x = -1, m is 3 and z is pi/4, which gives pi/4 - pi = -3 pi/4.
  switch (m) {
    case 0: return z;
    case 1: return -z;
    case 2: return kPi - (z - kPiLo);
    default: return (z - kPiLo) - kPi;
  }
}

}  // namespace dori_world::fdlibm
