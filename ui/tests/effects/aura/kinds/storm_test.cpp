// Storm: its bolts' count and carry, their sparks, shape and jitter, and
// what a bolt draws.

#include "effects/aura/kinds/storm.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// At density 1 the rate is 14 bolts a second, so a quarter second earns 3.5 times the density. The
// fraction left over must be carried between ticks, or low densities would lose bolts.
TEST(AuraStorm, BoltsComeFromTheCarry) {
  const struct {
    float dt;
    float density;
    std::size_t bolts;  // in all, after this tick
    float carry;
  } ticks[] = {
      {0.25f, 2.5f / 3.5f, 2, 0.5f},    // 2.5 bolts
      {0.25f, 0.75f / 3.5f, 3, 0.25f},  // the half kept, and 0.75 more
      {0.25f, 0, 3, 0.25f},             // density 0 makes none
  };
  // One aura serves all rows, since each depends on the carry before it: 0.5 + 0.75 = 1.25 makes
  // one bolt and leaves 0.25.
  const AuraRef aura = seeded(kStorm, 5);
  for (const auto& t : ticks) {
    tick_storm(*aura, t.dt, 1, t.density);
    EXPECT_EQ(aura->bolts.size(), t.bolts) << t.density;
    EXPECT_NEAR(aura->spawn_carry2, t.carry, 1e-6) << t.density;
    // This tick neither ages nor removes anything, so bolts and sparks add up over the rows.
    EXPECT_EQ(aura->particles.size(), 4 * t.bolts) << "four sparks a bolt";
  }
  aura_test::ShapeSink sink;
  // A fresh aura is needed here because the one above still holds three bolts.
  draw_storm(*seeded(kStorm, 5), aura_test::look(1, 0), sink);
  ASSERT_EQ(sink.shapes.size(), 1u) << "without bolts only the body's flicker";
  EXPECT_EQ(sink.shapes[0].style, kGlowRound);
}

TEST(AuraStorm, ABoltRunsFromItsStartToItsStrikeWhereItsSparksWereBorn) {
  const float size = 1.3f;
  const AuraRef aura = seeded(kStorm, 6);
  tick_storm(*aura, 1, size, 20);  // 280 bolts, the newest 85 keeping their sparks
  ASSERT_EQ(aura->bolts.size(), 280u);
  for (const BoltRef& bolt : aura->bolts) {
    EXPECT_GE(bolt->height1, 0.05f);
    EXPECT_LE(bolt->height1, 2.0f);
    const float span = std::abs(bolt->angle1 - bolt->angle0);
    EXPECT_GE(span, 0.6f);
    // The span is a difference of two rounded angles, so it may exceed 1.7 by a rounding error.
    EXPECT_LT(span, 1.7f + 1e-6f);
    const BoltShape shape = bolt_shape(*bolt, size);
    const auto& start = shape.points[0];
    // The start lies on a circle of 0.42 sizes, 0.546 here, while its height is used as it is, not
    // scaled.
    EXPECT_NEAR(start[0], std::cos(bolt->angle0) * 0.42 * size, 1e-5);
    EXPECT_FLOAT_EQ(start[1], bolt->height0);
    EXPECT_NEAR(start[2], std::sin(bolt->angle0) * 0.42 * size, 1e-5);
    EXPECT_GE(shape.flicker, 0.7f);
    EXPECT_LT(shape.flicker, 1.0f);
  }
  const BoltRef& last = aura->bolts.back();
  // A bolt has seven points, 0 the start and 6 the strike.
  const auto strike = bolt_shape(*last, size).points[6];
  // Older sparks have been dropped from the list, so a bolt's index no longer gives its sparks'
  // place; only counting back from the end finds the newest bolt's four.
  for (std::size_t k = aura->particles.size() - 4; k < aura->particles.size(); ++k) {
    const AuraParticle& spark = *aura->particles[k];
    EXPECT_EQ(spark.variant, 1);
    EXPECT_NEAR(spark.x, strike[0], 1e-5);
    EXPECT_NEAR(spark.y, strike[1], 1e-5);
    EXPECT_NEAR(spark.z, strike[2], 1e-5);
    EXPECT_GT(spark.vy, 0.2f);
  }
}

// The jitter depends on the seed and the whole number of thirtieths in the age. Ages 0.11 and
// 0.125 give 3.3 and 3.75, both step 3, while 0.14 gives 4.2, step 4.
TEST(AuraStorm, TheShapeChangesThirtyTimesASecondOfAge) {
  StormBolt bolt{.angle0 = 0.4f, .height0 = 0.6f, .angle1 = 1.5f, .height1 = 1.2f, .age = 0.11f, .life = 0.3f,
                 .seed = 987654321987LL};
  const BoltShape at_110 = bolt_shape(bolt, 1);
  bolt.age = 0.125f;
  const BoltShape at_125 = bolt_shape(bolt, 1);
  bolt.age = 0.14f;
  const BoltShape at_140 = bolt_shape(bolt, 1);
  EXPECT_EQ(at_110.points, at_125.points);
  EXPECT_EQ(at_110.flicker, at_125.flicker);
  EXPECT_NE(at_110.points, at_140.points);
  // The end points take no jitter; otherwise the bolt would jump away from its sparks.
  EXPECT_EQ(at_110.points[0], at_140.points[0]) << "the ends stay";
  EXPECT_EQ(at_110.points[6], at_140.points[6]);
}

TEST(AuraStorm, ABoltDrawsColouredStrokesWithWhiteCoresAndAFlash) {
  const struct {
    std::int64_t seed;
    // The even seed takes one end of the palette and the odd seed the other.
    float mix;
  } bolts[] = {{0x1234, 0}, {0x1235, 1}};
  for (const auto& b : bolts) {
    const AuraRef aura = seeded(kStorm, 1);
    // Adding the bolt by hand fixes its ends, age and seed, so the expected values can be worked
    // out without the aura's generator.
    aura->bolts.push_back(std::make_shared<StormBolt>(
        StormBolt{.angle0 = 1, .height0 = 1, .angle1 = 2, .height1 = 0.5f, .age = 0.1f, .life = 0.2f, .seed = b.seed}));
    aura_test::ShapeSink sink;
    draw_storm(*aura, aura_test::look(1, 1), sink);
    // The body's flicker comes first, then six pairs of stroke and core, then the flash: 1 + 12 +
    // 1 = 14.
    ASSERT_EQ(sink.shapes.size(), 1u + 12 + 1);
    // The seed's low byte also sets the shade: 0x34 is 52, so 52 / 255 is about 0.2.
    const std::uint32_t tint = particle_color(*aura, 0, b.mix, static_cast<float>(b.seed & 0xFF) / 255.0f);
    const BoltShape shape = bolt_shape(*aura->bolts[0], 1);
    // Age 0.1 of a life of 0.2 leaves the bolt at half strength, which the flicker then scales.
    const float fade = 0.5f * shape.flicker;
    for (std::size_t k = 0; k < 6; ++k) {
      const Shape& stroke = sink.shapes[1 + 2 * k];
      const Shape& core = sink.shapes[2 + 2 * k];
      EXPECT_EQ(stroke.color, tint);
      EXPECT_EQ(core.color, 0xFFFFFFu);
      EXPECT_FLOAT_EQ(stroke.alpha(), fade * 0.65f);
      EXPECT_FLOAT_EQ(core.alpha(), fade);
      EXPECT_EQ(stroke.v[6], 0.17f);
      EXPECT_EQ(core.v[6], 0.05f);
      // Exact equality is possible because the drawing yields the very points that bolt_shape
      // returns for the same bolt and size.
      EXPECT_EQ(stroke.x(), shape.points[k][0]);
      EXPECT_EQ(stroke.v[3], shape.points[k + 1][0]);
    }
    const Shape& flash = sink.shapes.back();
    EXPECT_EQ(flash.op, Op::Glow);
    EXPECT_EQ(flash.color, tint);
    EXPECT_EQ(flash.y(), shape.points[6][1]);
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
