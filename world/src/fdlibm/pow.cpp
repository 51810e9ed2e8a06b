// pow in the form of Java's fdlibm port (e_pow): the special cases first,
// then log2 |x| in extra precision, y times it, and 2 to that power.

#include <cmath>
#include <limits>

#include "dori/world/fdlibm.hpp"
#include "fdlibm/words.hpp"

namespace dori_world::fdlibm {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// log2 |x| as a high part t1 (low word zero) and a low part t2.
struct Log2 {
  double t1;
  double t2;
};

// |x| within 2^-20 of 1: the series x - x^2/2 + x^3/3 - x^4/4 in t = |x| - 1.
Log2 log2_near_one(double x_abs) {
  constexpr double kInvLn2 = 0x1.71547652b82fep0;
  constexpr double kInvLn2H = 0x1.715476p0;  // 24 bits of 1/ln2
  constexpr double kInvLn2L = 0x1.4ae0bf85ddf44p-26;
  const double t = x_abs - 1.0;
  const double w = (t * t) * (0.5 - t * (0.3333333333333333333333 - t * 0.25));
  const double u = kInvLn2H * t;
  const double v = t * kInvLn2L - w * kInvLn2;
  const double t1 = with_low_word(u + v, 0);
  return {t1, v - (t1 - u)};
}

Log2 log2_extra(double x_abs) {
  constexpr double kCp = 0x1.ec709dc3a03fdp-1;  // 2/(3 ln2)
  constexpr double kCpH = 0x1.ec709ep-1;
  constexpr double kCpL = -0x1.e2fe0145b01f5p-28;
  constexpr double kBp[] = {1.0, 1.5};
  constexpr double kDpH[] = {0.0, 0x1.2b8034p-1};
  constexpr double kDpL[] = {0.0, 0x1.cfdeb43cfd006p-27};
  constexpr double L1 = 0x1.3333333333303p-1;
  constexpr double L2 = 0x1.b6db6db6fabffp-2;
  constexpr double L3 = 0x1.55555518f264dp-2;
  constexpr double L4 = 0x1.17460a91d4101p-2;
  constexpr double L5 = 0x1.d864a93c9db65p-3;
  constexpr double L6 = 0x1.a7e284a454eefp-3;

  std::int32_t ix = high_word(x_abs);
  std::int32_t n = 0;
  if (ix < 0x00100000) {  // subnormal
    x_abs *= 0x1.0p53;
    n -= 53;
    ix = high_word(x_abs);
  }
  n += (ix >> 20) - 0x3ff;
  const std::int32_t j = ix & 0x000fffff;
  // The mantissa brought to [sqrt(3/2)/2, sqrt(3)).
  ix = j | 0x3ff00000;
  int k = 0;
  if (j <= 0x3988E) {
    k = 0;  // below sqrt(3/2)
  } else if (j < 0xBB67A) {
    k = 1;  // below sqrt(3)
  } else {
    k = 0;
    n += 1;
    ix -= 0x00100000;
  }
  x_abs = with_high_word(x_abs, ix);

  // ss = s_h + s_l = (x - 1)/(x + 1) or (x - 1.5)/(x + 1.5).
  const double u = x_abs - kBp[k];
  const double v = 1.0 / (x_abs + kBp[k]);
  const double ss = u * v;
  const double s_h = with_low_word(ss, 0);
  double t_h = from_words(((ix >> 1) | 0x20000000) + 0x00080000 + (k << 18), 0);
  double t_l = x_abs - (t_h - kBp[k]);
  const double s_l = v * ((u - s_h * t_h) - s_h * t_l);
  // log(x_abs)
  double s2 = ss * ss;
  double r = s2 * s2 * (L1 + s2 * (L2 + s2 * (L3 + s2 * (L4 + s2 * (L5 + s2 * L6)))));
  r += s_l * (s_h + ss);
  s2 = s_h * s_h;
  t_h = with_low_word(3.0 + s2 + r, 0);
  t_l = r - ((t_h - 3.0) - s2);
  // u + v = ss * (1 + ...)
  const double uu = s_h * t_h;
  const double vv = s_l * t_h + t_l * ss;
  // 2/(3 log2) * (ss + ...)
  const double p_h = with_low_word(uu + vv, 0);
  const double p_l = vv - (p_h - uu);
  const double z_h = kCpH * p_h;
  const double z_l = kCpL * p_h + p_l * kCp + kDpL[k];
  // log2(x_abs) = (ss + ...) * 2/(3 log2) = n + dp_h + z_h + z_l
  const auto t = static_cast<double>(n);
  const double t1 = with_low_word(((z_h + z_l) + kDpH[k]) + t, 0);
  return {t1, z_l - (((t1 - t) - kDpH[k]) - z_h)};
}

}  // namespace

double pow(double x, double y) {
  if (y == 0.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double y_abs = std::fabs(y);
  double x_abs = std::fabs(x);
  if (y == 2.0) return x * x;
  if (y == 0.5) {
    if (x >= -std::numeric_limits<double>::max()) return std::sqrt(x + 0.0);  // -0 gives +0; -inf later
  } else if (y_abs == 1.0) {
    return y == 1.0 ? x : 1.0 / x;
  } else if (y_abs == kInf) {
    if (x_abs == 1.0) return y - y;
    if (x_abs > 1.0) return y >= 0 ? y : 0.0;
    return y < 0 ? -y : 0.0;
  }

  const std::int32_t hx = high_word(x);
  const std::int32_t ix = hx & 0x7fffffff;
  // For negative x: 0 when y is no integer, 1 when it is odd, 2 when even.
  int y_is_int = 0;
  if (hx < 0) {
    if (y_abs >= 0x1.0p53) {
      y_is_int = 2;
    } else if (y_abs >= 1.0) {
      const auto whole = static_cast<std::int64_t>(y_abs);
      if (static_cast<double>(whole) == y_abs) y_is_int = 2 - static_cast<int>(whole & 1);
    }
  }

  if (x_abs == 0.0 || x_abs == kInf || x_abs == 1.0) {
    double z = x_abs;
    if (y < 0.0) z = 1.0 / z;
    if (hx < 0) {
      if (((ix - 0x3ff00000) | y_is_int) == 0) {
        z = (z - z) / (z - z);  // (-1) to a non-integer
      } else if (y_is_int == 1) {
        z = -1.0 * z;
      }
    }
    return z;
  }

  const std::int32_t n_sign = (hx >> 31) + 1;  // 0 for negative x
  if ((n_sign | y_is_int) == 0) return (x - x) / (x - x);
  const double s = (n_sign | (y_is_int - 1)) == 0 ? -1.0 : 1.0;  // negative x, odd y

  Log2 log2;
  if (y_abs > 0x1.00000ffffffffp31) {
    if (x_abs < 0x1.fffffp-1) return y < 0.0 ? s * kInf : s * 0.0;
    if (x_abs > 0x1.00000ffffffffp0) return y > 0.0 ? s * kInf : s * 0.0;
    log2 = log2_near_one(x_abs);
  } else {
    log2 = log2_extra(x_abs);
  }

  // (y1 + y2) * (t1 + t2) as p_h + p_l.
  const double y1 = with_low_word(y, 0);
  const double p_l = (y - y1) * log2.t1 + y * log2.t2;
  double p_h = y1 * log2.t1;
  double z = p_l + p_h;
  std::int32_t j = high_word(z);
  const auto i_low = static_cast<std::int32_t>(low_word(z));
  if (j >= 0x40900000) {  // z >= 1024
    if (((j - 0x40900000) | i_low) != 0) return s * kInf;
    constexpr double kOvt = 8.0085662595372944372e-17;  // -(1024 - log2(ovfl + .5ulp))
    if (p_l + kOvt > z - p_h) return s * kInf;
  } else if ((j & 0x7fffffff) >= 0x4090cc00) {  // z <= -1075
    if (((j - static_cast<std::int32_t>(0xc090cc00)) | i_low) != 0) return s * 0.0;
    if (p_l <= z - p_h) return s * 0.0;
  }

  // 2^(p_h + p_l)
  constexpr double P1 = 0x1.555555555553ep-3;
  constexpr double P2 = -0x1.6c16c16bebd93p-9;
  constexpr double P3 = 0x1.1566aaf25de2cp-14;
  constexpr double P4 = -0x1.bbd41c5d26bf1p-20;
  constexpr double P5 = 0x1.6376972bea4d0p-25;
  constexpr double kLg2 = 0x1.62e42fefa39efp-1;
  constexpr double kLg2H = 0x1.62e43p-1;
  constexpr double kLg2L = -0x1.05c610ca86c39p-29;
  const std::int32_t i = j & 0x7fffffff;
  std::int32_t k = (i >> 20) - 0x3ff;
  std::int32_t n = 0;
  if (i > 0x3fe00000) {  // |z| > 0.5: n = [z + 0.5]
    n = j + (0x00100000 >> (k + 1));
    k = ((n & 0x7fffffff) >> 20) - 0x3ff;
    const double t = from_words(n & ~(0x000fffff >> k), 0);
    n = ((n & 0x000fffff) | 0x00100000) >> (20 - k);
    if (j < 0) n = -n;
    p_h -= t;
  }
  const double t = with_low_word(p_l + p_h, 0);
  const double u = t * kLg2H;
  const double v = (p_l - (t - p_h)) * kLg2 + t * kLg2L;
  z = u + v;
  const double w = v - (z - u);
  const double tt = z * z;
  const double t1 = z - tt * (P1 + tt * (P2 + tt * (P3 + tt * (P4 + tt * P5))));
  const double r = (z * t1) / (t1 - 2.0) - (w + z * w);
  z = 1.0 - (r - z);
  j = high_word(z) + (n << 20);
  if ((j >> 20) <= 0) {
    z = std::ldexp(z, n);  // a subnormal result, rounded once
  } else {
    z = with_high_word(z, j);
  }
  return s * z;
}

}  // namespace dori_world::fdlibm
