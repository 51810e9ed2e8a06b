// Void and inferno: their emission, the void's rings and orbs, inferno's
// glows.

#include "effects/aura/kinds/void_inferno.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// The generator is copied before the ticks, and the copy takes one float per tick by hand. If the
// next long of both agrees, the five ticks drew exactly five values. One draw more or fewer would
// shift the sequence and change what later particles get from the same seed.
TEST(AuraVoidInferno, InfernoAtDensityZeroStillDrawsOneValueATick) {
  const AuraRef aura = seeded(kInferno, 3);
  EffectRandom expected = aura->rng;
  for (int i = 0; i < 5; ++i) {
    tick_inferno(*aura, aura_test::kFrame, 1, 0);
    (void)expected.next_float();
  }
  EXPECT_EQ(aura->rng.next_long(), expected.next_long());
  EXPECT_TRUE(aura->particles.empty());
}

TEST(AuraVoidInferno, MotesStartOnAWideCircleAndFlamesRoundTheFeet) {
  const AuraRef motes = seeded(kVoid, 4);
  // The last three arguments are the step, the look's size and the density. A step of 1 at density
  // 4 gives 88 motes, 22 per unit of density, on a circle of 1.7 x 1.5 = 2.55.
  tick_void(*motes, 1, 1.5f, 4);
  ASSERT_EQ(motes->particles.size(), 88u);
  for (const ParticleRef& p : motes->particles) {
    EXPECT_NEAR(std::hypot(p->x, p->z), 1.7 * 1.5, 1e-5);
    EXPECT_GE(p->y, 0.15);
    EXPECT_LT(p->y, 1.8);
    EXPECT_EQ(p->variant, 0);
    EXPECT_EQ(p->vx, 0.0f);
  }
  const AuraRef flames = seeded(kInferno, 4);
  tick_inferno(*flames, 1, 1, 1);
  ASSERT_GE(flames->particles.size(), 95u);
  for (const ParticleRef& p : flames->particles) {
    // Other variants can be mixed in, and the bounds on radius and lift are meant for variant 0.
    if (p->variant != 0) continue;
    const double r = std::hypot(p->x, p->z);
    EXPECT_GE(r, 0.4 - 1e-6);
    EXPECT_LT(r, 0.62 + 1e-6);
    EXPECT_GE(p->vy, 1.6f);
  }
}

TEST(AuraVoidInferno, TheVoidRingsTurnApartAtTheirHeights) {
  const float time = 1.7f;
  const float size = 1.2f;
  const AuraRef aura = seeded(kVoid, 1);
  aura->time = time;
  aura_test::ShapeSink sink;
  draw_void(*aura, aura_test::look(size, 1), sink);
  const std::vector<Shape> lines = sink.of(Op::Line);
  ASSERT_EQ(lines.size(), 46u);
  // The lines arrive ring by ring, so first is the offset of a ring's first dash, and 28 + 18 make
  // the 46 above. The opposite signs of turn make the rings counter-rotate.
  const struct {
    std::size_t first;
    int dashes;
    float radius;
    float turn;
    float height;
  } rings[] = {{0, 28, 0.95f, 0.35f, 0.05f}, {28, 18, 0.62f, -0.55f, 0.07f}};
  for (const auto& ring : rings) {
    const double seg = 2 * std::numbers::pi / ring.dashes;
    for (int i = 0; i < ring.dashes; ++i) {
      const Shape& dash = lines[ring.first + static_cast<std::size_t>(i)];
      const double start = std::atan2(dash.v[2], dash.v[0]);
      const double end = std::atan2(dash.v[5], dash.v[3]);
      // The remainder folds the difference into -pi to pi, because atan2 wraps while the expected
      // angle keeps growing. The last dash of the first ring is expected at 0.595 + 6.059 = 6.654,
      // but atan2 reports 0.371, one whole turn less.
      EXPECT_NEAR(std::remainder(start - (ring.turn * time + i * seg), 2 * std::numbers::pi), 0, 1e-5);
      EXPECT_NEAR(std::remainder(end - start, 2 * std::numbers::pi), 0.62 * seg, 1e-5);
      EXPECT_NEAR(std::hypot(dash.v[0], dash.v[2]), ring.radius * size, 1e-5);
      EXPECT_EQ(dash.v[1], ring.height);
      EXPECT_EQ(dash.v[4], ring.height);
      EXPECT_GE(dash.alpha(), 0.35f);
      EXPECT_LE(dash.alpha(), 1.0f);
    }
  }
  const std::vector<Shape> glows = sink.of(Op::Glow);
  ASSERT_EQ(glows.size(), 7u);
  EXPECT_EQ(glows[0].style, kGlowFlat);
  for (std::size_t k = 1; k < 7; ++k) {
    EXPECT_EQ(glows[k].style, kGlowSparkle);
    // The orbs run between the two rings, whose radii are 0.62 and 0.95, and at a height between
    // theirs.
    EXPECT_NEAR(std::hypot(glows[k].x(), glows[k].z()), 0.79 * size, 1e-5);
    EXPECT_EQ(glows[k].y(), 0.06f);
  }
}

TEST(AuraVoidInferno, InfernoLightsTheGroundAndTheBody) {
  const AuraRef aura = seeded(kInferno, 1);
  aura_test::ShapeSink sink;
  draw_inferno(*aura, aura_test::look(2, 1), sink);
  ASSERT_EQ(sink.shapes.size(), 2u);
  EXPECT_EQ(sink.shapes[0].style, kGlowFlat);
  EXPECT_EQ(sink.shapes[0].v[3], 2.0f);
  EXPECT_NEAR(sink.shapes[0].alpha(), 0.4f, 1e-6) << "at time 0";
  EXPECT_EQ(sink.shapes[1].style, kGlowRound);
  EXPECT_EQ(sink.shapes[1].y(), 0.9f);
  EXPECT_EQ(sink.shapes[1].alpha(), 0.08f);
}

}  // namespace
}  // namespace dori_ui::effects::aura
