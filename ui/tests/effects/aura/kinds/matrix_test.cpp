// Matrix: its column count, the columns' fall and restart, and the glyphs,
// colours and streaks they draw.

#include "effects/aura/kinds/matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

namespace j = java;
using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// Hand-made columns at angle 0 of those heads and lengths.
AuraRef with_columns(const std::vector<float>& heads, const std::vector<std::int32_t>& lengths) {
  // No tick follows in the tests that use this, so the draw reads exactly these arrays. The
  // lengths must have as many entries as the heads, since the other arrays are sized from the
  // heads.
  const AuraRef aura = seeded(kMatrix, 1);
  const std::size_t n = heads.size();
  aura->column_angle = j::FloatArray::make(n);
  aura->column_head = j::FloatArray::of(heads);
  aura->column_speed = j::FloatArray::of(std::vector<float>(n, 1.0f));
  aura->column_length = j::IntArray::of(lengths);
  aura->column_seed = j::JArray<std::int64_t>::make(n);
  // Fixed seeds that differ by column keep the chosen glyphs the same from run to run.
  for (std::size_t i = 0; i < n; ++i) aura->column_seed[static_cast<std::int64_t>(i)] = 1000 + static_cast<std::int64_t>(i);
  return aura;
}

TEST(AuraMatrix, ColumnsFollowTheDensityWithTenAtLeast) {
  // 36 columns per unit of density with a floor of 10: 0.2 would give 7.2 and is raised to 10, and
  // 2 gives 72. NaN must end at the floor too, because the count becomes an array length.
  const struct {
    float density;
    std::int32_t cols;
  } cases[] = {{0, 10}, {1, 36}, {0.2f, 10}, {2, 72}, {std::numeric_limits<float>::quiet_NaN(), 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(matrix_columns(c.density), c.cols) << c.density;
    const AuraRef aura = seeded(kMatrix, 2);
    tick_matrix(*aura, aura_test::kFrame, c.density);
    EXPECT_EQ(aura->column_angle.length(), static_cast<std::size_t>(c.cols));
    EXPECT_EQ(aura->column_seed.length(), static_cast<std::size_t>(c.cols));
  }
}

TEST(AuraMatrix, ColumnsStartStaggeredFallAndRestartAboveTheHead) {
  const AuraRef aura = seeded(kMatrix, 3);
  // A step of 0 builds the columns without letting them fall, so the heads are still in their
  // starting range.
  tick_matrix(*aura, 0, 1);
  for (std::int32_t i = 0; i < 36; ++i) {
    EXPECT_GE(aura->column_head[i], -0.2f);
    EXPECT_LT(aura->column_head[i], 2.6f);
    EXPECT_GE(aura->column_length[i], 10);
    EXPECT_LE(aura->column_length[i], 23);
    // Columns are 10 degrees apart, about 0.1745 radians. The jitter of 0.08 is less than half
    // that gap, so neighbours cannot swap places.
    EXPECT_NEAR(aura->column_angle[i], i * 2 * 3.14159265 / 36, 0.08 + 1e-6);
  }
  const j::FloatArray angles = aura->column_angle;
  // Head and speed are read out before the tick, which changes the head stored in the aura.
  const float head = aura->column_head[0];
  const float speed = aura->column_speed[0];
  tick_matrix(*aura, 0.1f, 1);
  EXPECT_EQ(aura->column_angle, angles) << "the same count keeps the arrays";
  EXPECT_EQ(aura->column_head[0], head - speed * 0.1f);
  // Column 0 drops out of sight below the ground and starts again on top.
  aura->column_head[0] = -0.1f - static_cast<float>(aura->column_length[0]) * 0.095f + 0.01f;
  // The head was put 0.01 above the limit of -0.1 - length x 0.095, where even the top of the
  // trail is underground. For length 10 the limit is -1.05 and the head -1.04, so a fall of more
  // than 0.01 in this step triggers the restart.
  tick_matrix(*aura, 0.1f, 1);
  EXPECT_GE(aura->column_head[0], 2.4f);
  EXPECT_LT(aura->column_head[0], 3.0f);
  // Half of 36 is 18, which no longer matches the arrays and so forces the rebuild.
  tick_matrix(*aura, 0.1f, 0.5f);
  EXPECT_EQ(aura->column_angle.length(), 18u) << "a new count rebuilds every column";
}

TEST(AuraMatrix, AColumnShowsOnlyTheGlyphsBelowTheTop) {
  const AuraRef aura = with_columns({2.5f}, {10});
  aura_test::ShapeSink sink;
  draw_matrix(*aura, aura_test::look(1, 1), sink);
  const std::vector<Shape> glyphs = sink.of(Op::Glyph);
  // Glyphs stand 0.095 apart, going up from the head. The fourth would be at 2.785, above the 2.7
  // where the streak ends, so three of the ten remain.
  ASSERT_EQ(glyphs.size(), 6u) << "three glyphs, two cards each";
  const float heights[] = {2.5f, 2.595f, 2.69f};
  for (std::size_t g = 0; g < 3; ++g) {
    // Cards come in pairs, with glyph g at 2g and its crossed card at 2g + 1.
    EXPECT_NEAR(glyphs[2 * g].y(), heights[g], 1e-6);
    EXPECT_EQ(glyphs[2 * g + 1].y(), glyphs[2 * g].y());
    EXPECT_FLOAT_EQ(glyphs[2 * g + 1].alpha(), glyphs[2 * g].alpha() * 0.8f) << "the crossed card";
  }
  const std::vector<Shape> lines = sink.of(Op::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].y(), 2.5f);
  EXPECT_EQ(lines[0].v[4], 2.7f);
  EXPECT_EQ(sink.of(Op::Glow).size(), 2u) << "the ground and the head";
}

TEST(AuraMatrix, EvenAndOddColumnsOnTwoCirclesTheHeadInItsOwnColour) {
  // Colour 0 has its own pale green head. A palette colour and a custom one both give a white
  // head, whatever the trail looks like.
  const struct {
    std::int32_t color;
    std::uint32_t head;
  } cases[] = {{0, 0xE8FFEE}, {3, 0xFFFFFF}, {0x01123456, 0xFFFFFF}};
  for (const auto& c : cases) {
    // With heads at 1.0 the tenth glyph is at 1.855, under the top, so nothing is cut. Two columns
    // of ten glyphs with two cards make 40, and column 1 starts at index 20.
    const AuraRef aura = with_columns({1.0f, 1.0f}, {10, 10});
    aura_test::ShapeSink sink;
    draw_matrix(*aura, aura_test::look(2, 1, c.color), sink);
    const std::vector<Shape> glyphs = sink.of(Op::Glyph);
    ASSERT_EQ(glyphs.size(), 40u);
    // At angle 0 the x coordinate is the radius itself: 1.56 for the even column and 1.88 for the
    // odd one at size 2.
    EXPECT_FLOAT_EQ(glyphs[0].x(), 0.78f * 2);
    EXPECT_FLOAT_EQ(glyphs[20].x(), 0.94f * 2);
    EXPECT_EQ(glyphs[0].color, c.head);
    EXPECT_EQ(glyphs[20].color, c.head);
    // Glyph 1 of column 0: f = 0.9.
    EXPECT_EQ(glyphs[2].color, particle_color(*aura, c.color, 0.1f * 0.6f + 0.4f, 0.0f));
    for (const Shape& g : glyphs) {
      EXPECT_GE(g.style, 8);
      EXPECT_LE(g.style, 23);
    }
  }
}

TEST(AuraMatrix, TheHeadChangesEveryTickTheTrailMoreSlowly) {
  // A large negative seed makes the multiplication by 31 wrap around. The expected value is
  // computed in unsigned arithmetic, where wrapping is defined.
  const std::int64_t seed = -4242424242424242LL;
  // The head uses the tick itself. The trail values are whole quotients of 20 by 4, 5, 6 and 3, a
  // divisor of 3 + g % 4, so 20 / 6 gives 3.
  const std::int64_t rates[] = {20, 5, 4, 3, 6};  // at tick 20
  for (std::int32_t g = 0; g < 5; ++g) {
    const std::uint64_t h64 = static_cast<std::uint64_t>(seed) * 31U + static_cast<std::uint64_t>(g * 977) +
                              static_cast<std::uint64_t>(rates[g]);
    // The low 32 bits are kept before the shift by 17, so the upper half of the product cannot
    // leak into the result. The last four bits then choose one of 16 glyphs starting at 8.
    const auto h = static_cast<std::uint32_t>(h64);
    EXPECT_EQ(matrix_glyph(seed, g, 20), 8 + static_cast<std::int32_t>((h ^ (h >> 17)) & 15U)) << g;
  }
  // The extreme and negative ticks check that the range 8 to 23 holds for any sign. Masking with
  // 15 ensures this, while a signed remainder could turn negative.
  for (std::int64_t tick : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-7}, std::int64_t{0},
                            std::numeric_limits<std::int64_t>::max()}) {
    for (std::int32_t g = 0; g < 23; ++g) {
      const std::int32_t glyph = matrix_glyph(seed, g, tick);
      EXPECT_GE(glyph, 8);
      EXPECT_LE(glyph, 23);
    }
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
