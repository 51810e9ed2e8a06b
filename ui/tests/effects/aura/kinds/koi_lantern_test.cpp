// Koi and lantern: the pond's colours, ripples, pads, flowers and fish;
// the candles, the lanterns' three commands and their fades, the embers.

#include "effects/aura/kinds/koi_lantern.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// Builds one pond frame for a given time without any tick. Positions in the result matter: the
// tests read the water at 0, the rim at 2 and the first ripple at 3, so a new shape drawn ahead of
// these shifts their indices.
std::vector<Shape> pond(float time, float density, std::int32_t color, float size = 1) {
  return aura_test::kind_draw_at(kKoi, time, aura_test::look(size, density, color), draw_koi);
}

// Filtering keeps the draw order, so match k is the k-th pad, heart or fish drawn. The flower test
// depends on that when it pairs hearts with pads.
std::vector<Shape> styled(const std::vector<Shape>& shapes, std::int64_t style) {
  std::vector<Shape> out;
  for (const Shape& s : shapes)
    if (s.style == style) out.push_back(s);
  return out;
}

TEST(AuraKoi, ThePondsOwnColours) {
  const auto shapes = pond(1.2f, 2, 0);
  // 33 shapes do not depend on density and a fish adds two. Density 2 gives six fish, hence 45.
  ASSERT_EQ(shapes.size(), 33 + 2 * 6u);
  EXPECT_EQ(shapes[0].color, 0x2BB8C9u) << "the water";
  EXPECT_EQ(shapes[1].color, lift_color(0x2BB8C9, 0.3f));
  EXPECT_EQ(shapes[2].color, lift_color(0x2BB8C9, 0.4f)) << "the rim";
  // This loop would also pass on an empty list. The number of pads is held by the flower test,
  // which expects five.
  for (const Shape& pad : styled(shapes, 0x111)) EXPECT_EQ(pad.color, 0x56C26Au);
  const auto petals = styled(shapes, 0x108);
  ASSERT_EQ(petals.size(), 18u);
  for (const Shape& petal : petals) EXPECT_EQ(petal.color, 0xFF9ECFu);
  for (const Shape& heart : styled(shapes, 0x10B)) EXPECT_EQ(heart.color, 0xFFF4A0u);
  const auto fish = styled(shapes, 0x10D);
  ASSERT_EQ(fish.size(), 6u);
  // Fish 1 and 4 are pale and fish 0, 2, 3 and 5 are orange.
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_EQ(fish[k].color, k == 1 || k == 4 ? 0xFFF4EAu : 0xFF7A2Eu) << "fish " << k;
  // A custom colour reaches all but the flowers' hearts.
  const auto tinted = pond(1.2f, 2, 3);
  // particle_color takes an aura, so the expected colours need one of the same kind, set to the
  // same 1.2 seconds as the drawn pond.
  const AuraRef aura = seeded(kKoi, 1);
  aura->time = 1.2f;
  // The water takes the chosen colour at three quarters of its strength, unlike the pads below,
  // which take theirs unscaled.
  EXPECT_EQ(tinted[0].color, scale_color(particle_color(*aura, 3, 1, 0), 0.75f));
  for (const Shape& heart : styled(tinted, 0x10B)) EXPECT_EQ(heart.color, 0xFFF4A0u);
  EXPECT_EQ(styled(tinted, 0x111)[1].color, particle_color(*aura, 3, 1, 0.2f));
}

TEST(AuraKoi, FlowersSitOnEveryOtherPad) {
  const auto shapes = pond(4.4f, 1, 0, 1.3f);
  const auto pads = styled(shapes, 0x111);
  const auto hearts = styled(shapes, 0x10B);
  ASSERT_EQ(pads.size(), 5u);
  ASSERT_EQ(hearts.size(), 3u);
  // Hearts 0, 1 and 2 belong to pads 0, 2 and 4. The comparison is exact, so heart and pad must
  // get their position from the same arithmetic, not just from nearly equal formulas.
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(hearts[k].x(), pads[k * 2].x()) << "on pad " << k * 2;
    EXPECT_EQ(hearts[k].z(), pads[k * 2].z());
  }
}

TEST(AuraKoi, TheFishCountFollowsTheDensity) {
  // The count stays between 3 and 6. From density 0.5 to 2 every further half adds a fish, so 1.5
  // gives 5, while 5 still gives 6.
  const struct {
    float density;
    std::int32_t fish;
  } cases[] = {{0, 3}, {0.5f, 3}, {1, 4}, {1.5f, 5}, {2, 6}, {5, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(koi_fish(c.density), c.fish) << c.density;
    const auto shapes = pond(0.3f, c.density, 0);
    // Checks that the drawing uses the same count as koi_fish: at density 1, four fish make 33 + 8
    // = 41 shapes.
    EXPECT_EQ(shapes.size(), 33 + 2 * static_cast<std::size_t>(c.fish)) << c.density;
    EXPECT_EQ(styled(shapes, 0x10D).size(), static_cast<std::size_t>(c.fish));
  }
}

TEST(AuraKoi, TheFirstRippleMovesWhenTimePasses24) {
  // A ripple lives for 2.4 seconds and its item number goes up by 7 with every new cycle. At 4.9
  // two cycles (4.8) are over, so the item is 14 and the phase is 0.1 / 2.4.
  const struct {
    float time;
    std::int32_t item;
    float phase;
  } cases[] = {{0, 0, 0}, {1.2f, 0, 0.5f}, {2.41f, 7, 0.01f / 2.4f}, {4.9f, 14, 0.1f / 2.4f}};
  for (const auto& c : cases) {
    const Shape ripple = pond(c.time, 1, 0)[3];
    EXPECT_EQ(ripple.style, 0x105);
    // Angle and distance depend on the item alone, so a ripple stays in place while it grows and
    // moves only when the item changes.
    const float angle = fixed_value(c.item, 15) * 6.2831855f;
    const float d = fixed_value(c.item, 16) * 0.7f + 0.3f;
    EXPECT_NEAR(ripple.x(), std::cos(angle) * d, 1e-5) << c.time;
    EXPECT_NEAR(ripple.z(), std::sin(angle) * d, 1e-5) << c.time;
    // The ring widens while it fades: at phase 0.5 the size is 0.18 / 0.74, about 0.243, and the
    // alpha is 0.3.
    EXPECT_NEAR(ripple.v[3], (c.phase * 0.3f + 0.03f) / 0.74f, 1e-4);
    EXPECT_NEAR(ripple.alpha(), (1 - c.phase) * 0.6f, 1e-4);
  }
}

TEST(AuraKoi, SparklesTwinkleOnTheWater) {
  const AuraRef aura = seeded(kKoi, 5);
  // Ten steps of 0.1 make one second at size 1.5 and density 1. A step is worth 0.6 of a sparkle,
  // so six come out only if the fraction is carried from step to step.
  for (int i = 0; i < 10; ++i) tick_koi(*aura, 0.1f, 1.5f, 1);
  EXPECT_EQ(aura->spawned, 6) << "six a second";
  for (const ParticleRef& p : aura->particles) {
    EXPECT_EQ(p->variant, 11);
    // The radius scales with the size: 1.2 x 1.5 = 1.8. The small margin covers float rounding.
    EXPECT_LE(std::hypot(p->x, p->z), 1.2 * 1.5 + 1e-5);
    // The position is a double filled from a float, so the expected value takes the same route.
    // The double literal 0.07 would not compare equal.
    EXPECT_EQ(p->y, static_cast<double>(0.07f));
    EXPECT_GE(p->life, 0.6f);
    EXPECT_LE(p->life, 1.0f);
  }
  aura_test::ShapeSink sink;
  const AuraParticle& p = *aura->particles[0];
  draw_particle(*aura, p, 1.5f, 0, 0, 0.07f, 0, 0.5f, sink);
  ASSERT_EQ(sink.shapes.size(), 1u);
  EXPECT_EQ(sink.shapes[0].color, 0xFFFFFFu);
  EXPECT_EQ(sink.shapes[0].style, 0x10B);
  // The fade follows the particle's own age and life, not the 0.5 passed to the draw call. The
  // comparison is exact, so the factors are multiplied in the order the drawing uses.
  EXPECT_EQ(sink.shapes[0].alpha(), fade_alpha(p, 6, 3) * twinkle(p, 12) * 0.8f);
}

TEST(AuraLantern, CandlesRingTheFigureWhateverTheDensity) {
  for (const float density : {0.0f, 1.0f}) {
    const AuraRef aura = seeded(kLantern, 1);
    aura->time = 0.8f;
    aura_test::ShapeSink sink;
    draw_lantern(*aura, aura_test::look(1.5f, density), sink);
    // One flat glow on the ground, then a halo and a flame for twelve candles: 1 + 2 x 12 = 25, at
    // density 0 as well as at 1.
    ASSERT_EQ(sink.shapes.size(), 25u);
    EXPECT_EQ(sink.shapes[0].style, kGlowFlat);
    for (std::size_t i = 0; i < 12; ++i) {
      const Shape& halo = sink.shapes[1 + 2 * i];
      const Shape& flame = sink.shapes[2 + 2 * i];
      EXPECT_NEAR(std::hypot(halo.x(), halo.z()), 0.7f * 1.5f, 1e-5);
      EXPECT_EQ(flame.style, 0x20A);
      EXPECT_EQ(flame.x(), halo.x());
      // The flame's size swings between 0.7 and 1 times 0.045 x size, which is 0.04725 to 0.0675
      // at size 1.5.
      EXPECT_GE(flame.v[3], 0.7f * 0.045f * 1.5f - 1e-6f) << "a flicker, never out";
      EXPECT_LE(flame.v[3], 0.045f * 1.5f + 1e-6f);
    }
  }
}

TEST(AuraLantern, ALanternPushesThreeCommandsAndFadesInAndOut) {
  // The lantern fades in at 1 a second and out at 0.6 a second before its life of 8 ends. Fading
  // out starts at 8 - 1 / 0.6, about 6.33, and at 7.5 the half second left gives 0.3.
  const struct {
    float age;
    float shown;
  } cases[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {4, 1}, {8 - 1 / 0.6f, 1}, {7.5f, 0.3f}, {8, 0}};
  for (const std::int32_t color : {0, 6}) {
    for (const auto& c : cases) {
      const AuraRef aura = seeded(kLantern, 1);
      const ParticleRef p = aura_test::put(*aura, 15, 0.4, 1.5, 0, c.age, 8, 0.3f);
      // Size and tilt are set by hand because the expected sizes below are multiples of 0.14 and
      // the body must show exactly this tilt.
      p->size = 0.14f;
      p->rot = 0.05f;
      aura_test::ShapeSink sink;
      draw_particle(*aura, *p, 1, color, 0.4f, 1.5f, 0, c.age / 8, sink);
      // All three commands are pushed even at ages 0 and 8, where the alpha is 0, so the indices
      // below hold for every row.
      ASSERT_EQ(sink.shapes.size(), 3u);
      EXPECT_NEAR(fade_alpha(*p, 1, 0.6f), c.shown, 1e-5) << c.age;
      const Shape& body = sink.shapes[1];
      EXPECT_EQ(body.op, Op::Sprite);
      EXPECT_EQ(body.style, 0x20F);
      EXPECT_NEAR(body.alpha(), 0.95f * c.shown, 1e-5);
      EXPECT_EQ(body.v[5], 0.05f) << "swaying";
      const Shape& inner = sink.shapes[2];
      EXPECT_EQ(inner.color, 0xFFF2C0u) << "whatever the colour";
      EXPECT_NEAR(inner.y(), 1.5f - 0.07f, 1e-6) << "half its size below the centre";
      // The inner light measures 0.35 x 0.14 = 0.049, and the first shape, drawn before the body,
      // 2.4 x 0.14 = 0.336.
      EXPECT_NEAR(inner.v[3], 0.35f * 0.14f, 1e-7);
      EXPECT_NEAR(sink.shapes[0].v[3], 2.4f * 0.14f, 1e-6);
    }
  }
}

TEST(AuraLantern, EmbersShrinkToHalfAndFadeOut) {
  // The size factor is 1 - t / 2, so 0.04 becomes 0.03 halfway and 0.02 at the end. The alpha does
  // reach 0, yet the shape is still pushed.
  const struct {
    float t;
    float size;
  } cases[] = {{0, 0.04f}, {0.5f, 0.03f}, {1, 0.02f}};
  for (const auto& c : cases) {
    const AuraRef aura = seeded(kLantern, 1);
    // With a life of 1 the age equals t, so the age stored in the particle and the t given to the
    // draw call agree.
    const ParticleRef p = aura_test::put(*aura, 0, 0, 0.5, 0, c.t, 1);
    p->size = 0.04f;
    aura_test::ShapeSink sink;
    draw_particle(*aura, *p, 1, 0, 0, 0.5f, 0, c.t, sink);
    ASSERT_EQ(sink.shapes.size(), 1u);
    EXPECT_NEAR(sink.shapes[0].v[3], c.size, 1e-7);
    EXPECT_NEAR(sink.shapes[0].alpha(), (1 - c.t) * twinkle(*p, 14), 1e-6);
  }
}

TEST(AuraLantern, LanternsAndEmbersComeOfTwoEmitters) {
  const AuraRef aura = seeded(kLantern, 2);
  // Fifty steps of 0.1 make five seconds: 2.2 x 5 = 11 lanterns and 5 x 5 = 25 embers. A step is
  // worth just 0.22 of a lantern, so its fraction must survive between steps.
  for (int i = 0; i < 50; ++i) tick_lantern(*aura, 0.1f, 1, 1);
  EXPECT_EQ(aura_test::count_variant(*aura, 15), 11u) << "2.2 a second";
  EXPECT_EQ(aura_test::count_variant(*aura, 0), 25u) << "5 a second";
  for (const ParticleRef& p : aura->particles) {
    if (p->variant == 15) {
      EXPECT_GE(p->life, 6.0f);
      EXPECT_GE(p->vy, 0.3f);
      EXPECT_GE(p->spin, 0.8f);
      const double r = std::hypot(p->x, p->z);
      EXPECT_GE(r, 0.45 - 1e-5);
      EXPECT_LE(r, 1.1 + 1e-5);
    } else {
      // Embers start on the circle of the candles, 0.7 times the size, whereas lanterns are spread
      // over a band from 0.45 to 1.1.
      EXPECT_NEAR(std::hypot(p->x, p->z), 0.7, 1e-5);
      EXPECT_EQ(p->y, static_cast<double>(0.1f));
    }
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
