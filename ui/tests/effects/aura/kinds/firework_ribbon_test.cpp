// Firework and ribbon: the rockets' launch and the ground glow; the
// ribbons' count, bands, glints and colours, and where sparkles are born.

#include "effects/aura/kinds/firework_ribbon.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// Calls tick_firework directly. Nothing here moves the rockets after that, so the loop below reads
// them as they were at birth.
TEST(AuraFirework, RocketsClimbFromARingLeaningInward) {
  const AuraRef aura = seeded(kFirework, 4);
  const float size = 1.4f;
  for (int i = 0; i < 100; ++i) tick_firework(*aura, 0.1f, size, 1);
  // A hundred steps of 0.1 s make 10 s, and 10 x 1.1 is 11. The total lies right on a whole
  // number, so a different step or count can move it by one.
  EXPECT_EQ(aura->spawned, 11) << "1.1 a second";
  for (const ParticleRef& p : aura->particles) {
    EXPECT_EQ(p->variant, kRocket);
    const double r = std::hypot(p->x, p->z);
    // At size 1.4 the ring runs from 0.77 to 1.26. The slack covers rounding in the float
    // coordinates.
    EXPECT_GE(r, 0.55 * size - 1e-5);
    EXPECT_LE(r, 0.9 * size + 1e-5);
    // The start height does not scale with the size. The cast matters: the double literal 0.1 is
    // not the value of 0.1f, and this comparison is exact.
    EXPECT_EQ(p->y, static_cast<double>(0.1f));
    EXPECT_GE(p->vy, 4.2f);
    EXPECT_LE(p->vy, 4.6f + 1e-6f);
    // A negative dot product of the horizontal place and velocity means the rocket is closing on
    // the axis: at (1, 0), a velocity of (-0.2, 0) gives -0.2.
    EXPECT_LT(p->x * static_cast<double>(p->vx) + p->z * static_cast<double>(p->vz), 0.0) << "toward the figure";
    EXPECT_GE(p->life, 0.55f);
    EXPECT_LE(p->life, 0.62f);
    EXPECT_NEAR(p->size, 0.07f * size, 1e-7);
  }
}

TEST(AuraFirework, TheGroundGlowTakesTheLooksColour) {
  for (const std::int32_t color : {0, 4, 10}) {
    const AuraRef aura = seeded(kFirework, 1);
    aura->time = 0.7f;
    // Thirty full frame steps at density 0 add no rockets, so the glow is the only shape left and
    // index 0 is sure to be it.
    for (int i = 0; i < 30; ++i) aura->tick(aura_test::look(1, 0, color), aura_test::kFrame);
    const auto shapes = aura_test::shapes_of(*aura, aura_test::look(1, 0, color));
    ASSERT_EQ(shapes.size(), 1u) << "no rockets at density 0";
    EXPECT_EQ(shapes[0].style, kGlowFlat);
    // The expected colour is asked of the same aura after its ticks, so both sides see the same
    // state even where a colour depends on it.
    EXPECT_EQ(shapes[0].color, particle_color(*aura, color, 0.5f, 0));
    EXPECT_NEAR(shapes[0].v[3], 1.1f, 1e-6);
    EXPECT_NEAR(shapes[0].alpha(), 0.1f, 1e-6);
  }
}

TEST(AuraRibbon, TheDensityGivesTwoToFiveRibbonsOfFortyBands) {
  // The rows bracket the steps: 0.74 still gives 2 where 1 gives 3, and 1.74 still gives 4 where
  // 1.75 gives 5. Densities 0 and 9 pin the limits of 2 and 5.
  const struct {
    float density;
    std::int32_t ribbons;
  } cases[] = {{0, 2}, {0.5f, 2}, {0.74f, 2}, {1, 3}, {1.5f, 4}, {1.74f, 4}, {1.75f, 5}, {2, 5}, {9, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(ribbons(c.density), c.ribbons) << c.density;
    const AuraRef aura = seeded(kRibbon, 1);
    aura->time = 2.3f;
    aura_test::ShapeSink sink;
    draw_ribbon(*aura, aura_test::look(1, c.density), sink);
    const auto quads = sink.of(Op::Quad);
    const auto glints = sink.of(Op::Glow);
    // Three ribbons at density 1 make 120 bands and 30 glints, one glint for four bands.
    ASSERT_EQ(quads.size(), 40u * static_cast<std::size_t>(c.ribbons)) << c.density;
    EXPECT_EQ(glints.size(), 10u * static_cast<std::size_t>(c.ribbons));
    for (const Shape& q : quads) EXPECT_EQ(q.style, 30);
    for (const Shape& g : glints) {
      EXPECT_EQ(g.style, kGlowRound);
      EXPECT_NEAR(g.alpha(), 0.12f, 1e-6);
    }
  }
}

TEST(AuraRibbon, BandsTaperToAPointAtBothEndsAndRunThroughThePalette) {
  const AuraRef aura = seeded(kRibbon, 1);
  aura->time = 0.9f;
  const float size = 1.2f;
  for (const std::int32_t color : {0, 10}) {
    aura_test::ShapeSink sink;
    draw_ribbon(*aura, aura_test::look(size, 1, color), sink);
    const auto quads = sink.of(Op::Quad);
    // Must hold before the indexing below, which reaches 2 * 40 + 39 = 119.
    ASSERT_EQ(quads.size(), 120u);
    for (std::int32_t i = 0; i < 3; ++i) {
      // The ribbon's share of the whole, 0, 1/3 or 2/3, which particle_color takes as its last
      // argument.
      const float fi = static_cast<float>(i) / 3;
      // Bands are drawn ribbon by ribbon from the bottom up, so ribbon 1 owns quads 40 to 79.
      const Shape& first = quads[static_cast<std::size_t>(i) * 40];
      const Shape& last = quads[static_cast<std::size_t>(i) * 40 + 39];
      const auto bottom = ribbon_point(*aura, i, 3, 0, size);
      const auto top = ribbon_point(*aura, i, 3, 1, size);
      // A corner is three floats, so offsets 0 and 9 are the two sides of a band's lower end, 3
      // and 6 those of its upper end. Both sides meeting the ribbon's own point means the width
      // there is zero.
      for (int a = 0; a < 3; ++a) {
        // Corners: the previous low edge, the low edge, the high edge, the previous high edge.
        EXPECT_NEAR(first.corners[static_cast<std::size_t>(a)], bottom[static_cast<std::size_t>(a)], 1e-6);
        EXPECT_NEAR(first.corners[static_cast<std::size_t>(9 + a)], bottom[static_cast<std::size_t>(a)], 1e-6);
        EXPECT_NEAR(last.corners[static_cast<std::size_t>(3 + a)], top[static_cast<std::size_t>(a)], 1e-5);
        EXPECT_NEAR(last.corners[static_cast<std::size_t>(6 + a)], top[static_cast<std::size_t>(a)], 1e-5);
      }
      // A band takes the colour of its upper end: the first of forty is coloured at 1/40, not 0,
      // and the last at exactly 1.
      EXPECT_EQ(first.color, particle_color(*aura, color, 1.0f / 40, fi));
      EXPECT_EQ(last.color, particle_color(*aura, color, 1, fi));
      // The foot bobs by 0.1 around 0.12, whatever the size. For ribbon 0 at 0.9 s, sin(-1.62) is
      // about -0.999, which puts it near 0.02.
      EXPECT_NEAR(bottom[1], 0.12f + std::sin(2.0f * i - 1.8f * 0.9f) * 0.1f, 1e-5);
    }
    // Quads 39 and 79 are the top bands of ribbons 0 and 1, so they differ only in the ribbon's
    // share. Colour 0 ignores that share, colour 10 does not.
    if (color == 0) {
      EXPECT_EQ(quads[39].color, static_cast<std::uint32_t>(palette(kRibbon)[1])) << "the second colour at the top";
      EXPECT_EQ(quads[39].color, quads[79].color) << "the index only moves the rainbow";
    } else {
      EXPECT_NE(quads[39].color, quads[79].color);
    }
  }
}

TEST(AuraRibbon, SparklesAreBornInsideTheRibbonsEnds) {
  const AuraRef aura = seeded(kRibbon, 8);
  for (int i = 0; i < 12; ++i) tick_ribbon(*aura, 0.5f, 1, 2);
  // Twelve steps of 0.5 s are 6 s, and 6 x 14 x 2 = 168.
  EXPECT_EQ(aura->spawned, 168) << "14 a second at density 1, twice that at 2";
  std::size_t sprites = 0;
  for (const ParticleRef& p : aura->particles) {
    // rot holds the sparkle's place along its ribbon from 0 to 1, as the last check of this test
    // shows, and not a free angle.
    EXPECT_GE(p->rot, 0.1f);
    EXPECT_LT(p->rot, 0.9f);
    EXPECT_TRUE(p->variant == 0 || p->variant == 11);
    sprites += p->variant == 11 ? 1 : 0;
    EXPECT_GE(p->life, 1.0f);
    EXPECT_LE(p->life, 1.6f);
    EXPECT_LE(std::abs(p->vx), 0.06f);
  }
  // A third of 168 is 56, and the tolerance admits 36 to 76, wide enough for random draws yet far
  // from a half or none.
  EXPECT_NEAR(static_cast<double>(sprites) / 168, 1.0 / 3, 0.12) << "one in three a sprite";
  // Born on a ribbon: one draw picks the ribbon, the next its place.
  const AuraRef one = seeded(kRibbon, 2);
  one->time = 1.1f;
  // Copied before the tick so that the same draws can be replayed afterwards. Copying later would
  // start the replay past them.
  EffectRandom copy = one->rng;
  tick_ribbon(*one, 0.1f, 1.3f, 1);
  // 0.1 s at 14 a second is 1.4 sparkles, so one is born and the replay has just one to follow.
  ASSERT_EQ(one->particles.size(), 1u);
  // Density 1 gives three ribbons, hence the bound of 3. The int must be drawn before the float,
  // or the replay reads the sequence out of step.
  const std::int32_t i = copy.next_int(3);
  // The factor just under 0.8 keeps the place below 0.9. The checks below compare exactly, so an
  // equivalent formula that rounds otherwise could fail them.
  const float u = copy.next_float() * 0.79999995f + 0.1f;
  const auto at = ribbon_point(*one, i, 3, u, 1.3f);
  EXPECT_EQ(one->particles[0]->x, static_cast<double>(at[0]));
  EXPECT_EQ(one->particles[0]->y, static_cast<double>(at[1]));
  EXPECT_EQ(one->particles[0]->rot, u);
}

}  // namespace
}  // namespace dori_ui::effects::aura
