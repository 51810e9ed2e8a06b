// Orbit, ember and frost: their emission and their shapes.

#include "effects/aura/kinds/orbit_ember_frost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "effects/aura/aura_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::drawn;
using aura_test::look_of;
using aura_test::seeded;

TEST(AuraFirstKinds, OrbsPerRingFollowTheDensity) {
  // There is at least one orb per ring, for density 0 and for NaN alike, so the rings never
  // vanish.
  const struct {
    float density;
    std::int32_t orbs;
  } cases[] = {{0, 1}, {0.3f, 1}, {1, 2}, {2, 3}, {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const auto& c : cases) EXPECT_EQ(orbs_per_ring(c.density), c.orbs) << c.density;
  // Each orb pushes itself, its core and 14 glows of tail.
  EXPECT_EQ(drawn(*seeded(kOrbit, 1), look_of(1)).glows.size(), 3u * 2 * 16);
  // Three rings of one orb make 48 glows, against 96 at density 1. The same 48 is expected at
  // density 0 in the next test.
  EXPECT_EQ(drawn(*seeded(kOrbit, 1), look_of(0.3f)).glows.size(), 3u * 1 * 16);
}

TEST(AuraFirstKinds, DensityZeroEmitsNothingButTheShapesStay) {
  // These counts come from the fixed shapes alone: three rings of one orb for orbit, the ground
  // glow for ember, and a crown of 14 plus two glows for frost.
  const struct {
    AuraKind kind;
    std::size_t glows;
  } cases[] = {{kOrbit, 48}, {kEmber, 1}, {kFrost, 16}};
  for (const auto& c : cases) {
    const AuraRef aura = seeded(c.kind, 2);
    for (int i = 0; i < 60; ++i) aura->tick(look_of(0), aura_test::kFrame);
    EXPECT_EQ(aura->spawned, 0) << int{c.kind};
    EXPECT_EQ(drawn(*aura, look_of(0)).glows.size(), c.glows) << int{c.kind};
  }
}

TEST(AuraFirstKinds, OrbitEmitsOnThreeFramesOfTenAndKeepsTheFraction) {
  const AuraRef aura = seeded(kOrbit, 4);
  int emitting = 0;
  for (int frame = 0; frame < 100; ++frame) {
    const std::int32_t before = aura->spawned;
    // Orbit emits 18 a second at density 1, so a frame of 1/60 adds 0.3 to the carry. A frame can
    // therefore release one spark at most.
    aura->tick(look_of(1), 1.0f / 60.0f);
    EXPECT_LE(aura->spawned - before, 1);
    emitting += aura->spawned > before ? 1 : 0;
  }
  EXPECT_NEAR(emitting, 30, 1);
  // Rounding may leave the last spark waiting in the carry, which is why the count above may be
  // off by one. The sum of emitted and carried must still be 30.
  EXPECT_NEAR(static_cast<float>(aura->spawned) + aura->spawn_carry, 30.0f, 1e-3) << "nothing lost";
  for (const ParticleRef& p : aura->particles) EXPECT_EQ(p->variant, 1);
}

TEST(AuraFirstKinds, OrbitSparksLeaveFromAnOrb) {
  const AuraRef aura = seeded(kOrbit, 8);
  aura->time = 0.7f;
  // A copy of the generator taken before the tick replays the same draws without disturbing the
  // aura.
  EffectRandom copy = aura->rng;
  tick_orbit(*aura, 0.06f, 1.2f, 1);  // 1.08 particles a step: one
  ASSERT_EQ(aura->particles.size(), 1u);
  // The ring is drawn first and the orb second. The order and the bounds must match the emission,
  // where 2 is the number of orbs per ring at density 1.
  const std::int32_t k = copy.next_int(3);
  const std::int32_t s = copy.next_int(2);
  // Orbs of a ring are half a turn apart, ring 1 turns the other way, and ring k adds k as an
  // offset. For k = 1 and s = 0 the angle is -0.7 x 1.85 + 1 = -0.295.
  const float angle = static_cast<float>(s) * 3.1415927f + ((k == 1 ? -1.0f : 1.0f) * 0.7f) *
                                                             (static_cast<float>(k) * 0.35f + 1.5f) +
                                                             static_cast<float>(k);
  const auto at = orbit_point(k, angle, 1.2f, 0.7f);
  const AuraParticle& p = *aura->particles[0];
  EXPECT_EQ(p.x, static_cast<double>(at[0]));
  EXPECT_EQ(p.y, static_cast<double>(at[1]));
  EXPECT_EQ(p.z, static_cast<double>(at[2]));
  EXPECT_GE(p.life, 0.6f);
  EXPECT_LT(p.life, 1.0f);
  EXPECT_GE(p.size, 0.035f * 1.2f);
  EXPECT_LT(p.size, 0.06f * 1.2f);
  const float r = 0.85f * 1.2f;
  // The ring is centred at height 1 whatever the size, so 1 is taken off before measuring the
  // distance of 0.85 x 1.2 = 1.02.
  EXPECT_NEAR(std::hypot(at[0], at[1] - 1.0f, at[2]), r, 1e-5) << "on the ring's circle";
}

TEST(AuraFirstKinds, TwoEmbersOfOneTickStartHalfATurnApart) {
  const AuraRef aura = seeded(kEmber, 5);
  aura->time = 0.4f;
  EffectRandom copy = aura->rng;
  // At 42 embers a second this step is worth 2.1, so two leave in the same tick.
  tick_ember(*aura, 0.05f, 1, 1);  // 2.1 embers
  ASSERT_EQ(aura->particles.size(), 2u);
  // Each ember draws its angle, rise, life, size and phase in turn.
  const float jitter0 = copy.next_float() * 0.5f - 0.25f;
  // Skips the other four draws of the first ember to reach the second one's angle. An extra draw
  // per ember in the emission would put this replay out of step.
  for (int i = 0; i < 4; ++i) (void)copy.next_float();
  const float jitter1 = copy.next_float() * 0.5f - 0.25f;
  const auto angle_of = [](const AuraParticle& p) { return std::atan2(p.z, p.x); };
  double apart = angle_of(*aura->particles[1]) - angle_of(*aura->particles[0]) - (jitter1 - jitter0);
  // Folds the difference into the range from -pi to pi. Half a turn can come out with either sign,
  // hence the absolute value below.
  apart = std::remainder(apart, 2 * std::numbers::pi);
  EXPECT_NEAR(std::abs(apart), std::numbers::pi, 1e-5);
  for (const ParticleRef& p : aura->particles) {
    EXPECT_NEAR(std::hypot(p->x, p->z), 0.42, 1e-6);
    EXPECT_EQ(p->y, static_cast<double>(0.05f));
    // A zero dot product of velocity and position means the ember moves at right angles to its
    // radius.
    EXPECT_NEAR(p->vx * p->x + p->vz * p->z, 0, 1e-6) << "along the circle's tangent";
    EXPECT_GE(p->vy, 0.7f);
  }
}

TEST(AuraFirstKinds, AboutFourFlakesInTenAreSparkles) {
  const AuraRef aura = seeded(kFrost, 6);
  // Density 20 over four seconds gives a sample large enough for a share to mean something.
  for (int i = 0; i < 40; ++i) aura->tick(look_of(20), 0.1f);
  ASSERT_GT(aura->particles.size(), 300u);
  int sparkles = 0;
  for (const ParticleRef& p : aura->particles) {
    // Adding up the variants counts the sparkles as long as frost uses just 0 and 1.
    sparkles += p->variant;
    EXPECT_LE(p->y, 2.85);
  }
  const double share = sparkles / static_cast<double>(aura->particles.size());
  // With 300 flakes and a true share of 0.4 the spread is about 0.028, so the band allows roughly
  // two and a half times that. The fixed seed makes the result repeatable.
  EXPECT_GT(share, 0.33);
  EXPECT_LT(share, 0.47);
}

TEST(AuraFirstKinds, ANaNCarryStopsEmissionForGoodButNotTheDraw) {
  for (const AuraKind kind : {kOrbit, kEmber, kFrost}) {
    const AuraRef aura = seeded(kind, 7);
    // One tick with NaN density is enough. Anything added to a NaN carry stays NaN, so the 30
    // normal ticks that follow cannot bring emission back.
    aura->tick(look_of(std::numeric_limits<float>::quiet_NaN()), aura_test::kFrame);
    for (int i = 0; i < 30; ++i) aura->tick(look_of(1), aura_test::kFrame);
    EXPECT_EQ(aura->spawned, 0) << int{kind};
    EXPECT_TRUE(std::isnan(aura->spawn_carry));
    EXPECT_FALSE(drawn(*aura, look_of(1)).glows.empty());
  }
}

TEST(AuraFirstKinds, FrostCrownAndGlowsSitAboveTheHeadAndOnTheGround) {
  const AuraRef aura = seeded(kFrost, 1);
  aura->time = 1.3f;
  const auto sink = drawn(*aura, look_of(0));
  ASSERT_EQ(sink.glows.size(), 16u);
  for (std::size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(sink.glows[i].style, kGlowSparkle);
    // The crown sways by 0.03 around 2.15, and the margin is a little wider for rounding.
    EXPECT_NEAR(sink.glows[i].y, 2.15, 0.031);
    EXPECT_NEAR(std::hypot(sink.glows[i].x, sink.glows[i].z), 0.34, 1e-6);
  }
  EXPECT_EQ(sink.glows[14].style, kGlowFlat);
  EXPECT_EQ(sink.glows[14].y, 2.15f);
  EXPECT_EQ(sink.glows[15].y, 0.03f);
  // The palette's first colour at mix 0, pale blue at 0.8.
  EXPECT_EQ(sink.glows[0].color, 0xDFF4FFu);
  const auto ember = drawn(*seeded(kEmber, 1), look_of(1));
  ASSERT_EQ(ember.glows.size(), 1u);
  EXPECT_EQ(ember.glows[0].style, kGlowFlat);
  EXPECT_NEAR(ember.glows[0].alpha, 0.32f, 1e-6) << "at time 0";
}

}  // namespace
}  // namespace dori_ui::effects::aura
