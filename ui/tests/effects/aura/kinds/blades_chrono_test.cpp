// Blades and chrono: the strike cycle and where it lands, the blade count
// of the density, the flash, the impact ring's size; the chrono hands and
// rings at time 0, the command count and the spiralling sparks.

#include "effects/aura/kinds/blades_chrono.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// A cycle lasts 1.4 s and strikes 0.49 s into it. At 1.5 s the second cycle has begun but not
// struck, so mark_b stays 0 until 1.89 s. All rows share one aura and must stay in time order, as
// each starts from the mark the last one left. The jump from 3.4 s to 14.6 s passes over several
// strikes but makes one set, for cycle 10, so the total goes from 33 to 44.
TEST(AuraBlades, StrikesOncePerCycleInIndexOrder) {
  const AuraRef aura = seeded(kBlades, 3);
  const struct {
    float time;
    std::int32_t cycle;  // mark_b after the tick
    std::int32_t spawned;
  } cases[] = {{0.2f, -1, 0},  {0.48f, -1, 0},      {0.49f, 0, 11},     {0.6f, 0, 11},      {1.3f, 0, 11},
               {1.5f, 0, 11},  {1.4f + 0.5f, 1, 22}, {2.7f, 1, 22},      {2.8f + 0.6f, 2, 33}, {14.6f, 10, 44}};
  std::int32_t strikes = 0;
  for (const auto& c : cases) {
    aura->time = c.time;
    tick_blades(*aura, 1.2f, 1);
    EXPECT_EQ(aura->mark_b, c.cycle) << c.time;
    EXPECT_EQ(aura->spawned, c.spawned) << c.time;
    // At density 1 a strike makes eleven particles, one ring and ten sparks. An unchanged quotient
    // means no strike in this row, and the newest particles then belong to an earlier time and
    // would not match c.time.
    if (aura->spawned / 11 == strikes) continue;
    strikes = aura->spawned / 11;
    // The impact lands under the blade the cycle picks: blade cycle mod 8.
    const AuraParticle& ring = *aura->particles[aura->particles.size() - 11];
    // The blade is found at the time of the tick, with the same size as the tick. For the last row
    // cycle 10 picks blade 10 mod 8 = 2.
    const auto at = blade_pos(c.cycle % 8, 8, c.time, 1.2f);
    EXPECT_EQ(ring.variant, 1005);
    EXPECT_EQ(ring.x, static_cast<double>(at[0])) << c.time;
    EXPECT_EQ(ring.z, static_cast<double>(at[2])) << c.time;
    EXPECT_EQ(ring.y, static_cast<double>(0.04f));
    EXPECT_FLOAT_EQ(ring.size, 0.12f);
    EXPECT_FLOAT_EQ(ring.life, 0.55f);
    for (std::size_t k = aura->particles.size() - 10; k < aura->particles.size(); ++k) {
      const AuraParticle& spark = *aura->particles[k];
      EXPECT_EQ(spark.variant, 11);
      EXPECT_GE(spark.vy, 1.0f);
      EXPECT_LE(spark.vy, 2.2f);
      EXPECT_GE(std::hypot(spark.vx, spark.vz), 0.6f - 1e-5f);
    }
  }
}

// The dive speeds up on its way down: halfway to the strike, at 0.245 s, the blade has covered
// only 0.5 squared = 0.25 of the way. It stays down from 0.49 s to 0.77 s and then rises evenly,
// so 1.085 s, the middle of the return, gives 0.5. The last row stops just short of 1.4 s, because
// from there on the next blade is the one that dives.
TEST(AuraBlades, TheStrikingBladeDivesAndReturns) {
  const struct {
    float time;
    float dive;  // how far down the striking blade is, 0 to 1
  } cases[] = {{0, 0}, {0.245f, 0.25f}, {0.49f, 1}, {0.7f, 1}, {0.77f, 1}, {1.085f, 0.5f}, {1.3999f, 0}};
  for (const auto& c : cases) {
    const auto blade = blade_pos(0, 8, c.time, 1);
    const float bob = std::sin(c.time * 1.6f) * 0.06f;
    EXPECT_NEAR(blade[1], 1.25f + bob - 0.92f * c.dive, 2e-3f) << c.time;
    // The blade swings outwards as it dives, from radius 0.85 to 1.12 x 0.85 = 0.952, which puts
    // its strike close to the ground circle of radius 0.95.
    EXPECT_NEAR(std::hypot(blade[0], blade[2]), (1 + 0.12f * c.dive) * 0.85f, 2e-3f) << c.time;
    // The others keep their orbit.
    const auto other = blade_pos(3, 8, c.time, 1);
    EXPECT_NEAR(std::hypot(other[0], other[2]), 0.85f, 1e-5f);
  }
  // In the second cycle blade 1 dives.
  EXPECT_NEAR(blade_pos(1, 8, 1.4f + 0.6f, 1)[1], 1.25f + std::sin(2.0f * 1.6f + 1) * 0.06f - 0.92f, 1e-4f);
  // Blade 0 is back to its bob alone. The bob of blade i is shifted by i radians, hence the + 1
  // for blade 1 above and nothing here.
  EXPECT_NEAR(blade_pos(0, 8, 1.4f + 0.6f, 1)[1], 1.25f + std::sin(2.0f * 1.6f) * 0.06f, 1e-4f);
}

// The blade counts fit 4 + 4 x density, rounded and held within 5 to 12: 0.4 gives 5.6 and so 6, 0
// is raised to 5, and 4 is cut to 12. The sparks are 10 x density without that upper limit, so
// density 4 gives 40.
TEST(AuraBlades, CountsOfTheDensity) {
  const struct {
    float density;
    std::int32_t blades;
    std::int32_t sparks;
  } cases[] = {{0, 5, 0}, {0.4f, 6, 4}, {1, 8, 10}, {1.5f, 10, 15}, {2, 12, 20}, {4, 12, 40}};
  for (const auto& c : cases) {
    EXPECT_EQ(blade_count(c.density), c.blades) << c.density;
    const auto shapes = aura_test::kind_draw_at(kBlades, 0.3f, aura_test::look(1, c.density), draw_blades);
    // The ground takes eleven shapes, eight lines and three more, and each blade takes five. At
    // density 1 that makes 11 + 5 x 8 = 51.
    EXPECT_EQ(shapes.size(), 11 + 5 * static_cast<std::size_t>(c.blades)) << c.density;
    const AuraRef aura = seeded(kBlades, 1);
    aura->time = 0.5f;
    tick_blades(*aura, 1, c.density);
    ASSERT_EQ(aura->spawned, 1 + c.sparks) << "the impact ring always, sparks by the density";
    EXPECT_EQ(aura->particles[0]->variant, 1005);
  }
}

// The flash is 0 before the strike, jumps to 1 and decays as exp(-9u), where u is the part of the
// cycle gone since the strike. At 0.7 s into a cycle u is 0.5 - 0.35 = 0.15 and the flash about
// 0.26, so the lines have an alpha near 0.48. By the cycle's end u is 0.65 and about 0.003 is
// left, so the drop to 0 at the new cycle does not show.
TEST(AuraBlades, TheGroundFlashesAtTheStrike) {
  const struct {
    float time;
    float flash;
  } cases[] = {{0.1f, 0}, {0.48f, 0}, {0.49f, 1}, {1.3999f, 0.0028f}, {1.4f + 0.7f, std::exp(-0.15f * 9)}};
  for (const auto& c : cases) {
    const auto shapes = aura_test::kind_draw_at(kBlades, c.time, aura_test::look(1, 1), draw_blades);
    for (std::size_t k = 0; k < 8; ++k) {
      EXPECT_EQ(shapes[k].op, Op::Line);
      EXPECT_NEAR(shapes[k].alpha(), c.flash * 0.5f + 0.35f, 1e-3f) << c.time;
      EXPECT_NEAR(std::hypot(shapes[k].x(), shapes[k].z()), 0.95f, 1e-5f) << "a corner on the circle";
    }
    EXPECT_NEAR(shapes[8].alpha(), c.flash * 0.4f + 0.3f, 1e-3f) << c.time;
    EXPECT_NEAR(shapes[9].alpha(), c.flash * 0.3f + 0.2f, 1e-3f) << c.time;
    EXPECT_NEAR(shapes[10].alpha(), c.flash * 0.25f + 0.1f, 1e-3f) << c.time;
    // Each blade: three fading images behind it, its glow and the blade.
    const Shape& blade = shapes[11 + 4];
    EXPECT_EQ(blade.op, Op::Sprite);
    EXPECT_EQ(blade.style, 0x20E);
    EXPECT_EQ(blade.alpha(), 0.95f);
    EXPECT_EQ(shapes[11].alpha(), 0.055f);
  }
}

TEST(AuraBlades, TheImpactRingWidensWithTheLooksSize) {
  const AuraRef aura = seeded(kBlades, 1);
  const ParticleRef p = aura_test::put(*aura, 1005, 0.5, 0.04, 0, 0.275f, 0.55f);
  p->size = 9;  // never used
  for (const float size : {1.0f, 2.0f}) {
    aura_test::ShapeSink sink;
    // The drawn radius comes from the age in seconds, not from the particle's own size: 0.275 x
    // 2.4 + 0.1 = 0.76 at size 1, divided by 0.74 to give the glow's size, about 1.03. The fade
    // uses the share of life passed in as the last number, 0.275 / 0.55 = 0.5, which makes the
    // alpha about 0.34.
    draw_particle(*aura, *p, size, 0, 0.5f, 0.04f, 0, 0.5f, sink);
    ASSERT_EQ(sink.shapes.size(), 1u);
    EXPECT_EQ(sink.shapes[0].style, 0x105);
    EXPECT_FLOAT_EQ(sink.shapes[0].v[3], size * (0.275f * 2.4f + 0.1f) / 0.74f);
    EXPECT_FLOAT_EQ(sink.shapes[0].alpha(), static_cast<float>(std::pow(0.5, static_cast<double>(1.4f))) * 0.9f);
    EXPECT_EQ(sink.shapes[0].color, lift_color(particle_color(*aura, 0, 0.5f, 0), 0.3f));
  }
}

// The places in the list are fixed: the dial at 1, the minute hand and its tip at 2 and 3, the
// hour hand at 4, two rings of 40 lines and 12 beads from 5 and 57, and three gears of two shapes
// from 109. That adds up to 115, and a shape added anywhere shifts all the indices after it.
TEST(AuraChrono, AtTimeZeroTheHandsPointAlongX) {
  const float size = 1.5f;
  const auto shapes = aura_test::kind_draw_at(kChrono, 0, aura_test::look(size, 1), draw_chrono);
  ASSERT_EQ(shapes.size(), 115u);
  EXPECT_EQ(shapes[1].style, 0x112) << "the dial";
  const Shape& minute = shapes[2];
  const Shape& hour = shapes[4];
  EXPECT_FLOAT_EQ(minute.v[3], 0.82f * size);
  EXPECT_FLOAT_EQ(minute.v[5], 0);
  EXPECT_FLOAT_EQ(hour.v[3], 0.55f * size);
  EXPECT_FLOAT_EQ(hour.v[5], 0);
  EXPECT_EQ(shapes[3].x(), minute.v[3]) << "the glowing tip";
  // Each ring's first point: at angle 0 it lies on the turned x axis.
  const float r = 1.08f * size;
  const struct {
    std::size_t first;
    float turn;
  } rings[] = {{5, 0}, {5 + 52, 1.3f}};
  for (const auto& ring : rings) {
    EXPECT_NEAR(shapes[ring.first].x(), r * std::cos(ring.turn), 1e-5f);
    EXPECT_NEAR(shapes[ring.first].y(), 1.05f, 1e-6f);
    EXPECT_NEAR(shapes[ring.first].z(), r * std::sin(ring.turn), 1e-5f);
    for (std::size_t k = 0; k < 40; ++k) {
      const Shape& s = shapes[ring.first + k];
      EXPECT_EQ(s.op, Op::Line);
      // The rings stand upright about a centre at height 1.05, which does not grow with the size;
      // only the radius does. The height must be measured from that centre for the distance to be
      // constant.
      EXPECT_NEAR(std::hypot(s.x(), s.y() - 1.05f, s.z()), r, 1e-4f) << "on the circle about the chest";
    }
    const Shape& last = shapes[ring.first + 39];
    EXPECT_NEAR(last.v[3], shapes[ring.first].x(), 1e-5f) << "the ring closes";
    EXPECT_NEAR(last.v[5], shapes[ring.first].z(), 1e-5f);
    for (std::size_t k = 0; k < 12; ++k) {
      const Shape& bead = shapes[ring.first + 40 + k];
      EXPECT_EQ(bead.style, 11);
      EXPECT_FLOAT_EQ(bead.v[3], (k % 3 == 0 ? 0.06f : 0.035f) * size);
    }
  }
  for (std::size_t g = 0; g < 3; ++g) EXPECT_EQ(shapes[109 + 2 * g + 1].style, 0x210) << "gear " << g;
}

// Thirty frames make one second at ten sparks a second. Rounding in the carried fraction can leave
// the tenth spark for the next frame, so 9 is accepted too. The sparks have already been moved by
// the ticks, so the radius limits, 0.42 to 1.4 at this size, hold for the whole flight and not
// just at the start.
TEST(AuraChrono, SparksSpiralUpKeepingTheirRadius) {
  const AuraRef aura = seeded(kChrono, 4);
  const Settings look = aura_test::look(1.4f, 1);
  for (int i = 0; i < 30; ++i) aura->tick(look, aura_test::kFrame);
  ASSERT_GE(aura->spawned, 9) << "ten a second";
  ASSERT_LE(aura->spawned, 10);
  std::size_t lit = 0;
  for (const ParticleRef& p : aura->particles) {
    ASSERT_TRUE(p->variant == 0 || p->variant == 11) << p->variant;
    lit += p->variant == 11 ? 1 : 0;
    const double d = std::hypot(p->x, p->z);
    EXPECT_GE(d, 0.3 * 1.4 - 1e-4);
    EXPECT_LE(d, 1.0 * 1.4 + 1e-4);
    aura_test::ShapeSink sink;
    draw_particle(*aura, *p, 1.4f, 0, 0, 0, 0, p->age / p->life, sink);
    ASSERT_EQ(sink.shapes.size(), 1u);
    EXPECT_EQ(sink.shapes[0].style, p->variant) << "the variant is the glow style";
  }
  // Both variants must turn up, otherwise the style check in the loop would have covered only one
  // of them.
  EXPECT_GT(lit, 0u);
  EXPECT_LT(lit, aura->particles.size());
  // A turn keeps the distance from the axis.
  AuraParticle p;
  p.x = 0.6;
  p.z = -0.8;
  // The turn is 0.8 radians a second, so half a second adds 0.4 to the angle. Starting at (0.6,
  // -0.8) gives a radius of exactly 1; turning z with an x that was already turned would change
  // it.
  update_particle(*aura, p, 0.5f);
  EXPECT_NEAR(std::hypot(p.x, p.z), 1.0, 1e-6);
  EXPECT_NEAR(std::atan2(p.z, p.x), std::atan2(-0.8, 0.6) + 0.4, 1e-6);
}

}  // namespace
}  // namespace dori_ui::effects::aura
