// Bass: the beats and their rings and bursts, the bars' attack and decay
// with their caps, and the bars' shapes and colours.

#include "effects/aura/kinds/bass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::count_variant;
using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// The aura starts with no beat counted, so the first tick moves mark_a to 0. Beat 0 is a multiple
// of four, yet it makes neither the rising ring nor the burst, whatever the density: a new aura
// must not open with the full set.
TEST(AuraBass, TheFirstBeatSeenMakesOnlyASmallRing) {
  for (const float density : {0.0f, 1.0f, 2.0f}) {
    const AuraRef aura = seeded(kBass, 3);
    aura->tick(aura_test::look(1.5f, density), 0.1f);
    EXPECT_EQ(aura->mark_a, 0);
    ASSERT_EQ(aura->particles.size(), 1u) << density;
    const AuraParticle& ring = *aura->particles[0];
    EXPECT_EQ(ring.variant, 1005);
    // The particle's y is a double set from the float 0.04f. The expected value is widened in the
    // same way, because the double 0.04 is a slightly different number and would fail the exact
    // comparison.
    EXPECT_EQ(ring.y, static_cast<double>(0.04f));
    EXPECT_EQ(ring.size, 0.3f * 1.5f);
    EXPECT_EQ(ring.life, 0.65f);
    aura->tick(aura_test::look(1.5f, density), 0.1f);
    EXPECT_EQ(aura->particles.size(), 1u) << "the same beat makes nothing more";
  }
}

// The time is set by hand and tick_bass called directly, so each row fixes the beat before and the
// beat reached. Beats are 0.47 s apart: 1.89 s is beat 4, 2.40 s is beat 5 and 3.77 s is beat 8.
// The large ring needs a new beat divisible by four and an earlier beat already seen, so the row
// starting at -1 gets only the small ring although it also lands on beat 4.
TEST(AuraBass, EveryFourthBeatAddsARisingRingAndABurst) {
  const struct {
    std::int32_t before;
    float time;
    float density;
    std::size_t large, burst;
  } cases[] = {
      {3, 1.89f, 1, 1, 12},      {3, 1.89f, 2, 1, 24},         {3, 1.89f, 0.5f, 1, 6},
      {3, 1.89f, 1.0f / 24, 1, 1}, {3, 1.89f, 0.04f, 1, 0},     {3, 1.89f, 0, 1, 0},
      {4, 2.40f, 1, 0, 0},       {7, 3.77f, 1, 1, 12},         {-1, 1.89f, 1, 0, 0},
      {0, 4.0f, 1, 1, 12},  // a long step still makes one set, for the beat reached (8)
  };
  for (const auto& c : cases) {
    const AuraRef aura = seeded(kBass, 9);
    aura->mark_a = c.before;
    aura->time = c.time;
    tick_bass(*aura, 0.02f, 1, c.density);
    EXPECT_EQ(aura->mark_a, bass_beat(aura->time));
    EXPECT_EQ(count_variant(*aura, 1005), 1u) << c.time;
    EXPECT_EQ(count_variant(*aura, 1006), c.large) << c.before << " at density " << c.density;
    // The burst is 12 x density, rounded: 1/24 gives 0.5 and so one spark, 0.04 gives 0.48 and so
    // none. The rings do not depend on the density, so at 0 both still come.
    EXPECT_EQ(count_variant(*aura, 11), c.burst) << c.before << " at density " << c.density;
    for (const ParticleRef& p : aura->particles) {
      if (p->variant == 1006) {
        EXPECT_EQ(p->vy, 2.3f) << "it rises";
      }
      if (p->variant != 11) continue;
      EXPECT_NEAR(std::hypot(p->x, p->z), 0.8, 1e-5) << "from the bars' ring";
      // The dot product of the place and the velocity in the ground plane is positive exactly when
      // the spark moves away from the axis.
      EXPECT_GT(p->x * static_cast<double>(p->vx) + p->z * static_cast<double>(p->vz), 0.0) << "outward";
      EXPECT_GE(p->vy, 1.0f);
      EXPECT_GE(p->y, 0.3);
      EXPECT_LT(p->y, 0.7);
    }
  }
  EXPECT_EQ(bass_burst(1.0f / 24 - 0.001f), 0);
}

// A bar may drop by no more than 2.2 x dt in a step, here 0.11. Eight steps take 0.88 off the
// whole unit added, so the bar is still above its target at the end and every step shows the full
// rate, not a last partial one.
TEST(AuraBass, ABarFallsAtMost22ASecondAndItsCapNeverBelowIt) {
  const AuraRef aura = seeded(kBass, 1);
  aura->tick(aura_test::look(1, 1), 0.01f);
  // Bar 5 a whole unit above where it wants to be.
  const float start = aura->band_a[5] + 1.0f;
  aura->band_a[5] = start;
  aura->band_b[5] = start;
  const float dt = 0.05f;
  float fall = 0.0f;
  for (int k = 1; k <= 8; ++k) {
    const float bar = aura->band_a[5];
    const float cap = aura->band_b[5];
    const float speed = aura->band_c[5];
    aura->tick(aura_test::look(1, 1), dt);
    EXPECT_NEAR(aura->band_a[5], bar - 2.2f * dt, 1e-5) << "still above its target after " << k << " steps";
    EXPECT_GE(aura->band_b[5], aura->band_a[5]);
    // The speed is checked only while the cap hangs clear of the bar, since a cap that is carried
    // has its speed set back to 0. In free fall band_c gains 2.5 x 0.05 = 0.125 a step.
    if (cap > aura->band_a[5] + 1e-4f) {
      EXPECT_NEAR(aura->band_c[5], speed + 2.5f * dt, 1e-6) << "the cap falls ever faster";
      EXPECT_LT(aura->band_b[5], cap);
    }
    fall = start - aura->band_a[5];
  }
  EXPECT_NEAR(fall, 8 * 2.2f * dt, 1e-4) << "not at once";
  for (int k = 0; k < 200; ++k) {
    // The caps from before the tick tell the two cases apart. A bar that ends at or above the old
    // cap takes it along and stops its fall; otherwise the cap only has to stay at or above the
    // bar.
    const auto caps = aura->band_b;
    aura->tick(aura_test::look(1, 1), 0.01f);
    for (std::size_t i = 0; i < kBands; ++i) {
      ASSERT_GE(aura->band_b[i], aura->band_a[i]) << i;
      if (aura->band_a[i] >= caps[i]) {
        ASSERT_EQ(aura->band_b[i], aura->band_a[i]) << "a bar reaching its cap carries it";
        ASSERT_EQ(aura->band_c[i], 0.0f);
      }
      ASSERT_LE(aura->band_a[i], 1.19f + 1e-5f);
    }
  }
}

// The sink holds one ground glow, then four lines for each of the 32 bars: three stacked segments
// and the cap. Part k of bar i is therefore shape 1 + 4i + k. In a line, v[0] to v[2] are the
// start, v[3] to v[5] the end and v[6] the width.
TEST(AuraBass, BarsAndCapsStandOnTheRingInTheirColours) {
  const AuraRef aura = seeded(kBass, 1);
  aura->time = 0.47f * 2;
  const float heights[] = {1.0f, 0.5f, 0.0f, 0.2f};
  for (std::size_t i = 0; i < kBands; ++i) {
    aura->band_a[i] = heights[i % 4];
    aura->band_b[i] = heights[i % 4] + 0.25f;
  }
  for (const std::int32_t color : {0, 3}) {
    aura_test::ShapeSink sink;
    const float size = 1.5f;
    draw_bass(*aura, aura_test::look(size, 1, color), sink);
    ASSERT_EQ(sink.shapes.size(), 1 + 128u);
    EXPECT_EQ(sink.shapes[0].style, kGlowFlat);
    EXPECT_NEAR(sink.shapes[0].alpha(), 0.42f, 1e-6) << "on the beat";
    for (std::size_t i = 0; i < kBands; ++i) {
      const float hue = static_cast<float>(i) / 32;
      // The colour rises with the height and is full from about 0.77 upwards: height 0.5 gives
      // 0.65, height 1 is held at 1. The three mixes, 1/6, 1/2 and 5/6, are the middles of the
      // bar's thirds.
      const float m = std::min(1.0f, heights[i % 4] * 1.3f);
      const float mixes[] = {0.16666667f, 0.5f, 0.8333333f};
      // A bar of height 0 still reaches from 0.03 to 0.05, so it shows as a thin slab. At height
      // 0.5 and size 1.5 the top is 0.8, and the cap, 0.25 higher before scaling, starts at 1.215.
      const float top = heights[i % 4] * size + 0.05f;
      for (std::size_t k = 0; k < 3; ++k) {
        const Shape& seg = sink.shapes[1 + i * 4 + k];
        ASSERT_EQ(seg.op, Op::Line);
        EXPECT_EQ(seg.color, particle_color(*aura, color, m * mixes[k], hue)) << i << " " << k;
        EXPECT_NEAR(seg.v[6], 0.09f * size, 1e-6);
        EXPECT_NEAR(std::hypot(seg.x(), seg.z()), 0.8f * size, 1e-5);
      }
      EXPECT_NEAR(sink.shapes[1 + i * 4].y(), 0.03f, 1e-6) << "the foot";
      EXPECT_NEAR(sink.shapes[1 + i * 4 + 2].v[4], top, 1e-5) << "the top";
      const Shape& cap = sink.shapes[1 + i * 4 + 3];
      EXPECT_EQ(cap.color, lift_color(particle_color(*aura, color, 1, hue), 0.5f));
      EXPECT_NEAR(cap.y(), (heights[i % 4] + 0.25f) * size + 0.09f, 1e-5);
      EXPECT_NEAR(cap.v[4] - cap.y(), 0.03f, 1e-5);
      EXPECT_NEAR(cap.v[6], 0.1f * size, 1e-6);
    }
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
