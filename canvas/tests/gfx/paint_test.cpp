// Paints: gradient stop pinning and premultiplied stops, dash lists.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dori/canvas/gfx/paint.hpp"

namespace dori_canvas::gfx {
namespace {

// Offsets are clamped to 0..1, an offset below its predecessor is raised to it, and stops are
// added at 0 and 1 when the list does not reach them. {-2, 3} becomes {0, 1} with nothing added,
// and the repeated 0.5 stays doubled.
TEST(GradientStops, PinnedNotSorted) {
  struct Case {
    std::vector<double> in;
    std::vector<double> out;  // offsets of the opaque stops after pinning
  };
  const Case cases[] = {
      {{0.5}, {0, 0.5, 1}},
      {{0, 1}, {0, 1}},
      {{0.2, 0.8}, {0, 0.2, 0.8, 1}},
      {{0.6, 0.3, 1}, {0, 0.6, 0.6, 1}},  // 0.3 moves up to 0.6
      {{-2, 3}, {0, 1}},
      {{0, 0.5, 0.5, 1}, {0, 0.5, 0.5, 1}},
  };
  for (const Case& k : cases) {
    std::vector<GradientStop> stops;
    float shade = 0;
    // Alpha stays 1 so that premultiplied mixing adds no extra stops, which would upset the
    // expected offsets.
    for (double o : k.in) stops.push_back({o, {shade += 0.1f, 0, 0, 1}});
    const auto got = Shader::cairo_stops(stops);
    std::vector<double> offsets;
    for (const auto& s : got) offsets.push_back(s.offset);
    EXPECT_EQ(offsets, k.out);
  }
  EXPECT_TRUE(Shader::cairo_stops({}).empty());
}

TEST(GradientStops, PremultipliedMixing) {
  // Transparent red to opaque blue: the colour stays blue all the way.
  const GradientStop fade[] = {{0, {1, 0, 0, 0}}, {1, {0, 0, 1, 1}}};
  // Premultiplied red is 0 at alpha 0, so at t both blue and alpha are t and blue / alpha is 1.
  // The stop at offset 0 must therefore be blue too.
  for (const auto& s : Shader::cairo_stops(fade)) {
    EXPECT_EQ(s.color.r, 0.0f);
    EXPECT_EQ(s.color.b, 1.0f);
  }
  // Half-transparent white to opaque black: extra stops follow the
  // premultiplied mix (at t = 0.5: alpha 0.75, grey 0.25 / 0.75).
  const GradientStop grey[] = {{0, {1, 1, 1, 0.5f}}, {1, {0, 0, 0, 1}}};
  const auto got = Shader::cairo_stops(grey);
  bool seen = false;
  for (const auto& s : got) {
    if (std::fabs(s.offset - 0.5) < 1e-9) {
      EXPECT_NEAR(s.color.a, 0.75, 1e-6);
      // Mixing the straight colours would give 0.5 here instead of 1/3.
      EXPECT_NEAR(s.color.r, 1.0 / 3.0, 1e-6);
      seen = true;
    }
  }
  EXPECT_TRUE(seen);
}

// A list needs an even, non-zero number of finite, non-negative intervals with a finite sum above
// 0. {0, 2} passes because only the sum must be positive, while 1e308 + 1e308 overflows to
// infinity.
TEST(Dash, ListsSkiaWouldRefuseGiveNoDash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> intervals;
    double phase;
    bool ok;
  };
  const Case cases[] = {
      {{4, 2}, 0, true},      {{4, 2, 1, 1}, 3, true}, {{0, 2}, 0, true},     {{4}, 0, false},
      {{4, 2, 1}, 0, false},  {{}, 0, false},          {{-1, 2}, 0, false},   {{0, 0}, 0, false},
      {{nan, 1}, 0, false},   {{1, 1}, nan, false},    {{1e308, 1e308}, 0, false},
  };
  for (const Case& k : cases) EXPECT_EQ(Dash::make(k.intervals, k.phase).has_value(), k.ok);
}

TEST(Shaders, RefusedInputs) {
  const GradientStop one[] = {{0, {1, 0, 0, 1}}};
  EXPECT_FALSE(Shader::linear({0, 0}, {1, 0}, {}, TileMode::Clamp));
  EXPECT_FALSE(Shader::linear({0, std::nan("")}, {1, 0}, one, TileMode::Clamp));
  // A y scale of 0 flattens the plane, so the matrix has no inverse.
  EXPECT_FALSE(Shader::linear({0, 0}, {1, 0}, one, TileMode::Clamp, Matrix::scale(1, 0)));
  EXPECT_FALSE(Shader::two_point_conical({0, 0}, -1, {0, 0}, 1, one, TileMode::Clamp));
  EXPECT_FALSE(Shader::image(Image{}, TileMode::Repeat, Sampling::Linear));
  // A zero radius and a shared centre are allowed as long as the radii differ.
  EXPECT_TRUE(Shader::two_point_conical({0, 0}, 0, {0, 0}, 1, one, TileMode::Clamp));
}

}  // namespace
}  // namespace dori_canvas::gfx
