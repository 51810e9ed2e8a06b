// The per-particle draws of seraph to raincloud: which pushes one particle
// becomes, with their styles, sizes, alphas and colours.

#include "effects/aura/particle_draws.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dori/ui/effects/kill.hpp"
#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// The particle is held by value beside its aura, so a test can still change its tag before drawing
// it.
struct Drawn {
  AuraRef aura;
  AuraParticle p;
};

// A particle of the kind and variant at (0.5, 1, -0.25) moving by (1, 2, -3).
Drawn particle(AuraKind kind, std::int32_t variant, float age, float life, float size = 0.1f) {
  Drawn d{seeded(kind, 1), {}};
  d.aura->time = 2.5f;
  d.p.x = 0.5;
  d.p.y = 1;
  d.p.z = -0.25;
  d.p.vx = 1;
  d.p.vy = 2;
  d.p.vz = -3;
  d.p.variant = variant;
  d.p.age = age;
  d.p.life = life;
  d.p.size = size;
  d.p.phase = 0.3f;
  d.p.rot = 0.7f;
  return d;
}

// Draws the particle at its own position and returns the pushes in the order they were made. The
// last number handed on is the fraction of life gone, age / life, so life must not be 0.
std::vector<Shape> draw(const Drawn& d, float look_size = 1, std::int32_t color = 0) {
  aura_test::ShapeSink sink;
  draw_particle(*d.aura, d.p, look_size, color, static_cast<float>(d.p.x), static_cast<float>(d.p.y),
                static_cast<float>(d.p.z), d.p.age / d.p.life, sink);
  return sink.shapes;
}

// One expected push. For a line the style is a filler 0 that is not compared.
struct Push {
  Op op;
  std::int64_t style;
};

TEST(AuraParticleDraws, EachParticleBecomesItsPushes) {
  const struct {
    const char* what;
    AuraKind kind;
    std::int32_t variant;
    std::vector<Push> pushes;
  } cases[] = {
      {"a feather", kSeraph, 7, {{Op::Sprite, 519}, {Op::Glow, 512}}},
      {"a seraph sparkle", kSeraph, 11, {{Op::Glow, 11}}},
      {"a petal", kSakura, 8, {{Op::Sprite, 520}}},
      {"a shooting star", kGalaxy, 1004, {{Op::Line, 0}, {Op::Glow, 11}}},
      {"galaxy dust", kGalaxy, 1, {{Op::Glow, 1}}},
      {"a crystal spark", kCrystal, 11, {{Op::Glow, 11}}},
      {"a soul mote", kSoul, 0, {{Op::Glow, 0}}},
      {"butterfly dust", kButterfly, 11, {{Op::Glow, 11}}},
      {"a beat ring", 18, 1005, {{Op::Glow, 261}}},
      {"a bar ring", 18, 1006, {{Op::Glow, 261}}},
      {"a bass spark", 18, 11, {{Op::Glow, 11}}},
      {"a rocket", kFirework, 1000, {{Op::Line, 0}, {Op::Glow, 0}, {Op::Glow, 0}, {Op::Glow, 0}, {Op::Glow, 0}}},
      {"a flash", kFirework, 1003, {{Op::Glow, 0}}},
      {"a spark", kFirework, 1001, {{Op::Line, 0}, {Op::Glow, 0}, {Op::Glow, 11}}},
      {"a willow spark", kFirework, 1002, {{Op::Line, 0}, {Op::Glow, 0}, {Op::Glow, 11}}},
      {"dragon fire", 20, 0, {{Op::Glow, 0}}},
      {"a dragon ember", 20, 3, {{Op::Glow, 11}}},
      {"a ribbon mote takes its variant as its style", 21, 6, {{Op::Glow, 6}}},
      {"a raindrop", kRaincloud, 1007, {{Op::Line, 0}}},
      {"a splash", kRaincloud, 1008, {{Op::Glow, 261}}},
      {"a droplet", kRaincloud, 1009, {{Op::Glow, 0}}},
      {"kinds before seraph draw nothing here", kHologram, 0, {}},
      {"nor kinds past the last", AuraKind{40}, 0, {}},
  };
  for (const auto& c : cases) {
    // Every case is drawn a third of the way through its life (0.4 of 1.2), away from both ends,
    // where a fade could hide a push.
    const std::vector<Shape> shapes = draw(particle(c.kind, c.variant, 0.4f, 1.2f));
    // The count has to match before the loop indexes both lists. For the cases with no pushes this
    // is the whole check.
    ASSERT_EQ(shapes.size(), c.pushes.size()) << c.what;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      EXPECT_EQ(shapes[i].op, c.pushes[i].op) << c.what << " " << i;
      if (shapes[i].op != Op::Line) {
        EXPECT_EQ(shapes[i].style, c.pushes[i].style) << c.what << " " << i;
      }
    }
  }
}

TEST(AuraParticleDraws, AFeatherGlowsLargerAndFainterThanItsSprite) {
  const Drawn d = particle(kSeraph, 7, 0.5f, 6);  // fading in: 0.6 of full
  // With the fade at 0.6, the sprite comes out at 0.6 x 0.9 = 0.54 and its glow at 0.6 x 0.12 =
  // 0.072.
  const auto shapes = draw(d);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_NEAR(shapes[0].alpha(), 0.6f * 0.9f, 1e-6);
  EXPECT_EQ(shapes[0].v[5], 0.7f) << "turned by its rot";
  EXPECT_NEAR(shapes[1].v[3], shapes[0].v[3] * 1.4f, 1e-6);
  // Dividing the alphas cancels the fade, which leaves the fixed ratio between glow and sprite.
  EXPECT_NEAR(shapes[1].alpha() / shapes[0].alpha(), 0.12f / 0.9f, 1e-6);
  EXPECT_EQ(shapes[0].color, shapes[1].color);
}

TEST(AuraParticleDraws, AShootingStarShinesMostHalfwayAndTrailsItsMotion) {
  // Age 0.4 of life 0.8 is exactly half, where the star's own glow reaches full alpha and its
  // trail 0.6.
  const Drawn half = particle(kGalaxy, 1004, 0.4f, 0.8f);
  const auto shapes = draw(half, 2);
  ASSERT_EQ(shapes.size(), 2u);
  const Shape& line = shapes[0];
  EXPECT_NEAR(line.alpha(), 0.6f, 1e-6);
  EXPECT_NEAR(shapes[1].alpha(), 1.0f, 1e-6);
  EXPECT_NEAR(line.v[6], 0.035f * 2, 1e-7) << "its width follows the look's size";
  // The far end of the line is the position less 0.22 times the velocity (1, 2, -3). The z end
  // therefore lies at -0.25 + 0.66 = 0.41, ahead of the particle in z because it moves towards
  // negative z.
  EXPECT_NEAR(line.v[3], 0.5f - 0.22f, 1e-6) << "0.22 s of travel behind";
  EXPECT_NEAR(line.v[4], 1.0f - 0.44f, 1e-6);
  EXPECT_NEAR(line.v[5], -0.25f + 0.66f, 1e-6);
  EXPECT_EQ(shapes[1].color, static_cast<std::uint32_t>(kill::mix_color(static_cast<std::int32_t>(line.color),
                                                                         0xFFFFFF, 0.5f)));
  // At birth and at the end of life both the trail and the glow must have faded out, so the star
  // neither pops in nor vanishes abruptly.
  for (const float age : {0.0f, 0.8f}) {
    for (const Shape& s : draw(particle(kGalaxy, 1004, age, 0.8f))) EXPECT_LT(s.alpha(), 1e-6) << age;
  }
}

TEST(AuraParticleDraws, ShrinkingWithAge) {
  const struct {
    const char* what;
    AuraKind kind;
    std::int32_t variant;
    float age;
    float scale;  // of the particle's size
    float alpha;  // before its twinkle
    float rate;   // of the twinkle
  } cases[] = {
      {"a crystal spark at its end", kCrystal, 11, 2, 0.6f, 0, 11},
      {"a soul mote halfway", kSoul, 0, 1, 0.75f, static_cast<float>(std::pow(0.5, 1.2)), 14},
      {"a soul mote at birth", kSoul, 0, 0, 1, 1, 14},
  };
  // All cases have a life of 2, so ages 0, 1 and 2 are the start, the middle and the end. The soul
  // mote's alpha at half its life is 0.5 to the power 1.2, about 0.435, before the twinkle
  // multiplies it.
  for (const auto& c : cases) {
    const Drawn d = particle(c.kind, c.variant, c.age, 2);
    const auto shapes = draw(d);
    ASSERT_EQ(shapes.size(), 1u) << c.what;
    EXPECT_NEAR(shapes[0].v[3], 0.1f * c.scale, 1e-7) << c.what;
    // The twinkle comes from the shared routine with this particle's age and phase, so the
    // comparison covers the rate each kind passes and not the wave itself.
    EXPECT_NEAR(shapes[0].alpha(), c.alpha * twinkle(d.p, c.rate), 1e-6) << c.what;
  }
}

TEST(AuraParticleDraws, ACrystalSparkTakesItsShardsColourInEighths) {
  const AuraRef aura = seeded(kCrystal, 1);
  aura->time = 1;
  // The tag picks the hue offset in steps of 0.125: tag 3 gives 0.375 and tag 7 gives 0.875, still
  // short of a whole turn.
  for (const std::int32_t tag : {0, 3, 7}) {
    Drawn d = particle(kCrystal, 11, 0.5f, 1.5f);
    d.p.tag = tag;
    const auto shapes = draw(d, 1, aura_fx::kCyclingHue);
    // The colour must be computed on the drawn particle's own aura, because the cycling hue moves
    // with the aura's time.
    const std::uint32_t expected =
        lift_color(particle_color(*d.aura, aura_fx::kCyclingHue, 0.3f, static_cast<float>(tag) * 0.125f), 0.35f);
    EXPECT_EQ(shapes[0].color, expected) << tag;
  }
}

TEST(AuraParticleDraws, ALateSparkFlickers) {
  // Past 55 % of its life the spark drops to 0.15 in frames where
  // sin(age x 55 + phase x 80) is below 0; before, never.
  int dimmed = 0, bright = 0;
  // The flicker repeats every 2 pi / 55, about 0.114 of age, so a step of 0.0137 takes some eight
  // samples of each period. That yields enough dark and bright frames for the counts after the
  // loop.
  for (float age = 0.05f; age < 1.0f; age += 0.0137f) {
    const Drawn d = particle(kFirework, 1001, age, 1);
    const auto shapes = draw(d);
    ASSERT_EQ(shapes.size(), 3u);
    const float t = age / 1.0f;
    const auto full = static_cast<float>(std::pow(1.0 - t, 1.1));
    const bool dark = t > 0.55f && java::sin(age * 55.0f + 0.3f * 80.0f) < 0.0f;
    // The last glow carries the spark's full alpha. The line and the wide glow follow it at 0.55
    // and 0.3, so a dark frame dims all three together.
    EXPECT_NEAR(shapes[2].alpha(), dark ? full * 0.15f : full, 1e-6) << age;
    EXPECT_NEAR(shapes[0].alpha(), 0.55f * shapes[2].alpha(), 1e-6);
    EXPECT_NEAR(shapes[1].alpha(), 0.3f * shapes[2].alpha(), 1e-6);
    (dark ? dimmed : bright) += 1;
  }
  EXPECT_GT(dimmed, 5);
  EXPECT_GT(bright, 5);
  // White-hot at birth, its own colour from a fifth of a second on.
  Drawn young = particle(kFirework, 1001, 0, 1);
  // For a spark the tag holds its colour as packed RGB, not an index.
  young.p.tag = 0x3366CC;
  EXPECT_EQ(draw(young)[2].color, 0xFFFFFFu);
  Drawn older = particle(kFirework, 1002, 0.3f, 1);
  older.p.tag = 0x3366CC;
  const auto shapes = draw(older);
  EXPECT_EQ(shapes[2].color, 0x3366CCu);
  // The particle moves at 1 along x, so the trail ends 0.12 behind the start at 0.5, at 0.38.
  EXPECT_NEAR(shapes[0].v[3], 0.5f - 0.12f, 1e-6) << "a willow spark trails longer";
}

// The streak is as long as the particle's size, 0.2 here, at any look size, while its width is
// 0.022 times the look size. It also stays vertical: x and z of the far end equal the particle's
// although its velocity has sideways parts.
TEST(AuraParticleDraws, ARaindropIsAsLongAsItsOwnSize) {
  for (const float look_size : {0.5f, 1.0f, 3.0f}) {
    const auto shapes = draw(particle(kRaincloud, 1007, 0.1f, 1, 0.2f), look_size);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].v[3], 0.5f);
    EXPECT_NEAR(shapes[0].v[4] - shapes[0].v[1], 0.2f, 1e-6) << look_size;
    EXPECT_EQ(shapes[0].v[5], -0.25f);
    EXPECT_NEAR(shapes[0].v[6], 0.022f * look_size, 1e-7);
  }
}

// The phase is the same for all three tags, so any difference in colour can come only from the
// tag. With colour 0 the tag must not matter; with the cycling hue it must.
TEST(AuraParticleDraws, ButterflyDustOfTheOwnColoursDependsOnlyOnItsPhase) {
  std::vector<std::uint32_t> own, cycling;
  for (const std::int32_t tag : {0, 2, 5}) {
    Drawn d = particle(kButterfly, 11, 0.5f, 1.5f);
    d.p.tag = tag;
    own.push_back(draw(d)[0].color);
    cycling.push_back(draw(d, 1, aura_fx::kCyclingHue)[0].color);
  }
  EXPECT_EQ(own[0], own[1]);
  EXPECT_EQ(own[0], own[2]);
  EXPECT_NE(cycling[0], cycling[1]) << "a hue per butterfly";
  EXPECT_NE(cycling[1], cycling[2]);
}

TEST(AuraParticleDraws, BassRingsGrowFromTheLooksSize) {
  const auto beat = draw(particle(18, 1005, 0.5f, 1), 2);
  EXPECT_NEAR(beat[0].v[3], 2 * (0.5f * 3.4f + 0.35f) / 0.74f, 1e-5);
  EXPECT_NEAR(beat[0].alpha(), std::pow(0.5, 1.5) * 0.9, 1e-6);
  const auto bar = draw(particle(18, 1006, 0.5f, 1), 2);
  EXPECT_NEAR(bar[0].v[3], (0.1f + 0.05f) / 0.74f, 1e-6) << "its own size";
  EXPECT_NEAR(bar[0].alpha(), 0.95f, 1e-6);
}

}  // namespace
}  // namespace dori_ui::effects::aura
