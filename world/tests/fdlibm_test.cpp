// Strict maths against StrictMath's results (tools/javavectors/), compared
// as bit patterns, and the edge cases of each function.

#include "dori/world/fdlibm.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "dori/testsupport/java_vectors.hpp"

namespace {

using dori::testsupport::java_bits;
using dori::testsupport::java_vectors;
namespace fdlibm = dori_world::fdlibm;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest positive double, 2 to the power -1074, which pow must reach without falling to
// zero.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Equal bits, or both NaN (whose payload Java does not keep).
bool same(double a, double b) {
  // NaN compares unequal even to itself, so it needs its own rule before the bits are compared.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // Comparing bits also tells +0 from -0, which == would treat as equal.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

::testing::AssertionResult same_result(const std::string& what, double got, double want) {
  if (same(got, want)) return ::testing::AssertionSuccess();
  // Hexadecimal floats show each bit, so results that differ only in the last place do not print
  // alike.
  return ::testing::AssertionFailure() << what << ": got " << std::hexfloat << got << ", Java " << want;
}

std::string args_text(double x) {
  std::ostringstream s;
  s << std::hexfloat << x;
  return s.str();
}

TEST(StrictMath, EveryResultOfTheReferenceBitForBit) {
  std::map<std::string, int> counts;
  // A row holds the function's name, one or two arguments and the expected result, the numbers as
  // bit patterns.
  for (const auto& row : java_vectors("strict_math.txt")) {
    const std::string& f = row[0];
    const double x = java_bits(row[1]);
    // Counted so that a short or empty reference file cannot pass unnoticed; the totals are
    // checked at the end.
    ++counts[f];
    // Three columns mean a function of one argument; the others have four.
    if (row.size() == 3) {
      const double want = java_bits(row[2]);
      double got = 0;
      if (f == "sin") got = fdlibm::sin(x);
      else if (f == "cos") got = fdlibm::cos(x);
      else if (f == "exp") got = fdlibm::exp(x);
      else ADD_FAILURE() << f;
      EXPECT_TRUE(same_result(f + "(" + args_text(x) + ")", got, want));
      continue;
    }
    const double y = java_bits(row[2]);
    const double want = java_bits(row[3]);
    // An unknown name reports a failure of its own, and got stays 0.
    double got = 0;
    // The arguments go in the order of the columns, so for atan2 the first one is the ordinate.
    if (f == "pow") got = fdlibm::pow(x, y);
    else if (f == "atan2") got = fdlibm::atan2(x, y);
    else if (f == "hypot") got = fdlibm::hypot(x, y);
    else ADD_FAILURE() << f;
    EXPECT_TRUE(same_result(f + "(" + args_text(x) + ", " + args_text(y) + ")", got, want));
  }
  // About 2,000 spread arguments and the special ones.
  EXPECT_EQ(counts["sin"], 622);
  EXPECT_EQ(counts["cos"], 622);
  EXPECT_GT(counts["exp"], 300);
  EXPECT_GT(counts["pow"], 400);
  EXPECT_GT(counts["atan2"], 300);
  EXPECT_GT(counts["hypot"], 300);
}

// The text names the call in a failure message. The values are compared by bits, so -0.0 and NaN
// can be expected results.
struct Edge {
  const char* what;
  double got;
  double want;
};

TEST(StrictMath, EdgeCasesOfEachFunction) {
  // Some rows follow Java where C differs: pow(1, inf) is NaN here, while C's pow gives 1. An
  // argument of 1e6 lies beyond what rem_pio2 reduces, so sin and cos must agree with the
  // platform's there.
  const Edge edges[] = {
      {"sin(+0)", fdlibm::sin(0.0), 0.0},
      {"sin(-0)", fdlibm::sin(-0.0), -0.0},
      {"sin(1e-9) is its argument", fdlibm::sin(1e-9), 1e-9},
      {"cos(1e-9) is 1", fdlibm::cos(1e-9), 1.0},
      {"sin(1e6) is the platform's", fdlibm::sin(1e6), std::sin(1e6)},
      {"cos(1e6) is the platform's", fdlibm::cos(1e6), std::cos(1e6)},
      {"sin(inf)", fdlibm::sin(kInf), kNaN},
      {"cos(NaN)", fdlibm::cos(kNaN), kNaN},
      {"pow(NaN, 0)", fdlibm::pow(kNaN, 0.0), 1.0},
      {"pow(NaN, 1)", fdlibm::pow(kNaN, 1.0), kNaN},
      {"pow(-8, 1/3)", fdlibm::pow(-8.0, 1.0 / 3), kNaN},
      {"pow(-2, 3)", fdlibm::pow(-2.0, 3.0), -8.0},
      {"pow(-0, -1)", fdlibm::pow(-0.0, -1.0), -kInf},
      {"pow(-inf, 0.5)", fdlibm::pow(-kInf, 0.5), kInf},
      {"pow(-0, 0.5)", fdlibm::pow(-0.0, 0.5), 0.0},
      {"pow(1, inf)", fdlibm::pow(1.0, kInf), kNaN},
      {"pow(0.5, -inf)", fdlibm::pow(0.5, -kInf), kInf},
      {"pow(2, -1074)", fdlibm::pow(2.0, -1074.0), kTiny},
      {"pow(2, 1024)", fdlibm::pow(2.0, 1024.0), kInf},
      {"exp(0)", fdlibm::exp(0.0), 1.0},
      {"exp(709.79)", fdlibm::exp(709.79), kInf},
      {"exp(-745.14)", fdlibm::exp(-745.14), 0.0},
      {"exp(-inf)", fdlibm::exp(-kInf), 0.0},
      {"hypot(3, 4)", fdlibm::hypot(3.0, 4.0), 5.0},
      {"hypot(inf, NaN)", fdlibm::hypot(kInf, kNaN), kInf},
      {"hypot(NaN, -inf)", fdlibm::hypot(kNaN, -kInf), kInf},
      {"hypot(NaN, 1)", fdlibm::hypot(kNaN, 1.0), kNaN},
      {"hypot(1e-310, 0)", fdlibm::hypot(1e-310, 0.0), 1e-310},
      {"atan2(+0, -1)", fdlibm::atan2(0.0, -1.0), M_PI},
      {"atan2(-0, 1)", fdlibm::atan2(-0.0, 1.0), -0.0},
  };
  for (const Edge& e : edges) EXPECT_TRUE(same_result(e.what, e.got, e.want));

  // About 4e-322, below the smallest normal double of about 2.2e-308 but not zero, so the scaling
  // of the result must pass through the subnormal range.
  const double subnormal = fdlibm::exp(-740.0);
  EXPECT_GT(subnormal, 0.0);
  EXPECT_LT(subnormal, std::numeric_limits<double>::min()) << "exp(-740) is subnormal";
  // The squares would be 1e600 and overflow, though the result, about 1.4e300, fits; hypot has to
  // scale its arguments first.
  EXPECT_TRUE(std::isfinite(fdlibm::hypot(1e300, 1e300)));
}

TEST(StrictMath, ReductionByHalfPi) {
  const auto small = fdlibm::rem_pio2(0.5);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->n, 0);
  // An argument already within pi/4 comes back unchanged, with n 0.
  EXPECT_EQ(small->y0, 0.5);
  // x = n pi/2 + y0 + y1 with |y0 + y1| <= pi/4, and the sign of x on n.
  for (const double x : {2.0, -2.0, 10.0, -1e5, 823549.0}) {
    // For 10 the nearest multiple is n = 6, leaving about 0.5752; for -2 it is n = -1, leaving
    // about -0.4292.
    const auto r = fdlibm::rem_pio2(x);
    ASSERT_TRUE(r) << x;
    EXPECT_LE(std::fabs(r->y0 + r->y1), M_PI / 4 + 1e-12) << x;
    // The tolerance grows with x, because the rounding error of M_PI / 2 is multiplied by n.
    EXPECT_NEAR(r->n * (M_PI / 2) + r->y0 + r->y1, x, 1e-9 * std::fabs(x)) << x;
  }
  // The reduction gives no value past its limit, which lies between 823549, accepted above, and
  // 823551. The sign does not matter.
  EXPECT_FALSE(fdlibm::rem_pio2(823551.0));
  EXPECT_FALSE(fdlibm::rem_pio2(-1e6));
}

}  // namespace
