// sin and cos with fdlibm's kernels (k_sin, k_cos) and the medium range of
// its reduction by pi/2 (e_rem_pio2).

#include <array>
#include <cmath>

#include "dori/java_cast.hpp"
#include "dori/world/fdlibm.hpp"
#include "fdlibm/words.hpp"

namespace dori_world::fdlibm {

namespace {

// The high words of n * pi/2 for n = 1 to 32.
constexpr std::array<std::int32_t, 32> kHalfPiMultiples = {
    0x3FF921FB, 0x400921FB, 0x4012D97C, 0x401921FB, 0x401F6A7A, 0x4022D97C, 0x4025FDBB, 0x402921FB,
    0x402C463A, 0x402F6A7A, 0x4031475C, 0x4032D97C, 0x40346B9C, 0x4035FDBB, 0x40378FDB, 0x403921FB,
    0x403AB41B, 0x403C463A, 0x403DD85A, 0x403F6A7A, 0x40407E4C, 0x4041475C, 0x4042106C, 0x4042D97C,
    0x4043A28C, 0x40446B9C, 0x404534AC, 0x4045FDBB, 0x4046C6CB, 0x40478FDB, 0x404858EB, 0x404921FB,
};

constexpr double kInvPio2 = 0x1.45f306dc9c883p-1;
// pi/2 in three pieces of 33 bits, each with the tail after it.
constexpr double kPio2_1 = 0x1.921fb544p+0;
constexpr double kPio2_1t = 0x1.0b4611a626331p-34;
constexpr double kPio2_2 = 0x1.0b4611a6p-34;
constexpr double kPio2_2t = 0x1.3198a2e037073p-69;
constexpr double kPio2_3 = 0x1.3198a2ep-69;
constexpr double kPio2_3t = 0x1.b839a252049c1p-104;

// sin(x + y) for |x| <= pi/4, y the tail of x; iy = 0 when y is 0.
double k_sin(double x, double y, int iy) {
  constexpr double S1 = -0x1.5555555555549p-3;
  constexpr double S2 = 0x1.111111110f8a6p-7;
  constexpr double S3 = -0x1.a01a019c161d5p-13;
  constexpr double S4 = 0x1.71de357b1fe7dp-19;
  constexpr double S5 = -0x1.ae5e68a2b9cebp-26;
  constexpr double S6 = 0x1.5d93a5acfd57cp-33;
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix < 0x3e400000) return x;  // |x| < 2^-27
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (iy == 0) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4, y the tail of x.
double k_cos(double x, double y) {
  constexpr double C1 = 0x1.555555555554cp-5;
  constexpr double C2 = -0x1.6c16c16c15177p-10;
  constexpr double C3 = 0x1.a01a019cb159p-16;
  constexpr double C4 = -0x1.27e4f809c52adp-22;
  constexpr double C5 = 0x1.1ee9ebdb4b1c4p-29;
  constexpr double C6 = -0x1.8fae9be8838d4p-37;
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix < 0x3e400000) return 1.0;  // |x| < 2^-27
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  if (ix < 0x3FD33333) return 1.0 - (0.5 * z - (z * r - x * y));  // |x| < 0.3
  // qx = |x|/4, or 0.28125 above 0.78125.
  const double qx = ix > 0x3fe90000 ? 0.28125 : from_words(ix - 0x00200000, 0);
  const double hz = 0.5 * z - qx;
  const double a = 1.0 - qx;
  return a - (hz - (z * r - x * y));
}

// The first kernel call for sin's quadrant n; cos is sin's one quadrant on.
double sin_quadrant(std::int32_t n, const Reduction& r) {
  switch (n & 3) {
    case 0: return k_sin(r.y0, r.y1, 1);
    case 1: return k_cos(r.y0, r.y1);
    case 2: return -k_sin(r.y0, r.y1, 1);
    default: return -k_cos(r.y0, r.y1);
  }
}

}  // namespace

std::optional<Reduction> rem_pio2(double x) {
  const std::int32_t hx = high_word(x);
  const std::int32_t ix = hx & 0x7fffffff;
  if (ix <= 0x3fe921fb) return Reduction{0, x, 0};  // |x| <= pi/4
  if (ix < 0x4002d97c) {                             // |x| < 3pi/4: n is 1 or -1
    Reduction r;
    if (hx > 0) {
      double z = x - kPio2_1;
      if (ix != 0x3ff921fb) {
        r.y0 = z - kPio2_1t;
        r.y1 = (z - r.y0) - kPio2_1t;
      } else {  // near pi/2: 33 + 33 + 53 bits of pi
        z -= kPio2_2;
        r.y0 = z - kPio2_2t;
        r.y1 = (z - r.y0) - kPio2_2t;
      }
      r.n = 1;
    } else {
      double z = x + kPio2_1;
      if (ix != 0x3ff921fb) {
        r.y0 = z + kPio2_1t;
        r.y1 = (z - r.y0) + kPio2_1t;
      } else {
        z += kPio2_2;
        r.y0 = z + kPio2_2t;
        r.y1 = (z - r.y0) + kPio2_2t;
      }
      r.n = -1;
    }
    return r;
  }
  // The medium range ends at 2^19 * pi/2, about 823,550 (fdlibm's own
  // reduction goes on to 2^20 * pi/2 before its large-argument one).
  if (ix > 0x412921fb) return std::nullopt;
  double t = std::fabs(x);
  const std::int32_t n = dori::java::to_int(t * kInvPio2 + 0.5);
  const auto fn = static_cast<double>(n);
  double r = t - fn * kPio2_1;
  double w = fn * kPio2_1t;  // the first round is good to 85 bits
  double y0 = r - w;
  if (n >= 32 || ix == kHalfPiMultiples[static_cast<std::size_t>(n - 1)]) {
    // Cancellation: refine while the remainder lost more than 16, then 49,
    // bits of exponent against x.
    const std::int32_t j = ix >> 20;
    std::int32_t i = j - ((high_word(y0) >> 20) & 0x7ff);
    if (i > 16) {
      t = r;
      w = fn * kPio2_2;
      r = t - w;
      w = fn * kPio2_2t - ((t - r) - w);
      y0 = r - w;
      i = j - ((high_word(y0) >> 20) & 0x7ff);
      if (i > 49) {
        t = r;
        w = fn * kPio2_3;
        r = t - w;
        w = fn * kPio2_3t - ((t - r) - w);
        y0 = r - w;
      }
    }
  }
  const double y1 = (r - y0) - w;
  if (hx < 0) return Reduction{-n, -y0, -y1};
  return Reduction{n, y0, y1};
}

double sin(double x) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) return k_sin(x, 0.0, 0);
  if (ix >= 0x7ff00000) return x - x;  // infinite or NaN
  const std::optional<Reduction> r = rem_pio2(x);
  if (!r) return std::sin(x);
  return sin_quadrant(r->n, *r);
}

double cos(double x) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) return k_cos(x, 0.0);
  if (ix >= 0x7ff00000) return x - x;
  const std::optional<Reduction> r = rem_pio2(x);
  if (!r) return std::cos(x);
  return sin_quadrant(r->n + 1, *r);
}

}  // namespace dori_world::fdlibm
