/*
 * Checks the easing curves of Interpolator at chosen points through ease(). A table pins each
 * curve below, inside and above the 0..1 range and where its pieces meet. A second test checks
 * splines by shape instead, as their inner values have no short formula to compare with.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dori/ui/anim/animation.hpp"

namespace dori_ui::anim {
namespace {

struct CurveCase {
  const char* name;
  Interpolator interpolator;
  double t;
  double expected;
};

TEST(Interpolator, CurvesGiveTheirExactValues) {
  // Each expected value repeats the formula of the piece that t falls in. The ends of ease-both
  // mirror each other: 0.1 gives 0.03125 and 0.9 gives 0.96875, which add up to 1.
  const CurveCase cases[] = {
      {"linear below 0", Interpolator::linear(), -0.5, 0},
      {"linear above 1", Interpolator::linear(), 1.5, 1},
      {"discrete before the end", Interpolator::discrete(), 0.999, 0},
      {"discrete at the end", Interpolator::discrete(), 1, 1},
      {"ease-in start", Interpolator::ease_in(), 0.1, (2.7777777777777777 * 0.1) * 0.1},
      {"ease-in join", Interpolator::ease_in(), 0.2, 1.1111111111111112 * 0.2 - 0.1111111111111111},
      {"ease-in end", Interpolator::ease_in(), 1, 1},
      {"ease-out middle", Interpolator::ease_out(), 0.5, 1.1111111111111112 * 0.5},
      {"ease-out join", Interpolator::ease_out(), 0.8, 1.1111111111111112 * 0.8},
      {"ease-out end piece", Interpolator::ease_out(), 0.9,
       -2.7777777777777777 * 0.9 * 0.9 + 5.555555555555555 * 0.9 - 1.7777777777777777},
      {"ease-both start", Interpolator::ease_both(), 0.1, 3.125 * 0.1 * 0.1},
      {"ease-both middle", Interpolator::ease_both(), 0.5, 0.5},
      {"ease-both end piece", Interpolator::ease_both(), 0.9, -3.125 * 0.9 * 0.9 + 6.25 * 0.9 - 2.125},
      {"spline at 0", Interpolator::spline_of(0.2, 0.8, 0.25, 1.0), 0, 0},
      {"spline at 1", Interpolator::spline_of(0.2, 0.8, 0.25, 1.0), 1, 1},
      {"custom sees the clamped fraction", Interpolator::custom_of([](double x) { return x * 3; }), 2, 3},
  };
  for (const CurveCase& c : cases) EXPECT_DOUBLE_EQ(c.interpolator.ease(c.t), c.expected) << c.name;
  // The table reaches both joins by the linear piece. These two lines compare with the quadratic
  // side or the exact fraction: at 0.2 both pieces give 1/9, so the curve doesn't jump there.
  EXPECT_NEAR(Interpolator::ease_in().ease(0.2), 25.0 / 9 * 0.04, 1e-15);
  EXPECT_NEAR(Interpolator::ease_out().ease(0.8), 8.0 / 9, 1e-15);
}

TEST(Interpolator, StraightSplineFollowsTheFractionAndAFastSplineStaysBelowOne) {
  const Interpolator straight = Interpolator::spline_of(0, 0, 1, 1);
  for (double t : {0.1, 0.3, 0.5, 0.77}) EXPECT_NEAR(straight.ease(t), t, 1e-8);
  const Interpolator fast = Interpolator::spline_of(0.2, 0.8, 0.25, 1.0);
  // Starting from 0 makes the first sample prove itself above 0 too.
  double last = 0;
  for (double t = 0.05; t < 1; t += 0.05) {
    const double v = fast.ease(t);
    EXPECT_GT(v, last);
    EXPECT_LT(v, 1.0);
    last = v;
  }
  EXPECT_GT(fast.ease(0.2), 0.5);  // rises quickly
}

}  // namespace
}  // namespace dori_ui::anim
