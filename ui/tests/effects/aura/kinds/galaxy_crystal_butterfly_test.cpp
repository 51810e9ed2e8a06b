// Galaxy, crystal and butterfly: the star field and its shooting stars,
// the shards with their glints and sparks, the butterflies with their
// wings and dust.

#include "effects/aura/kinds/galaxy_crystal_butterfly.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// Draws one kind at a time set by hand and returns the raw shapes. The aura is never ticked, so no
// particles mix in and the indices depend on the kind, time and look alone. A kind other than
// galaxy or crystal is drawn as a butterfly.
std::vector<Shape> kind_shapes(AuraKind kind, float time, const Settings& look) {
  const AuraRef aura = seeded(kind, 1);
  aura->time = time;
  aura_test::ShapeSink sink;
  switch (kind) {
    case kGalaxy: draw_galaxy(*aura, look, sink); break;
    case kCrystal: draw_crystal(*aura, look, sink); break;
    default: draw_butterfly(*aura, look, sink); break;
  }
  return sink.shapes;
}

TEST(AuraGalaxyCrystalButterfly, EveryNinthStarIsAStarSprite) {
  const auto shapes = kind_shapes(kGalaxy, 2.5f, aura_test::look(1, 1));
  // Two shapes come first, then 14 clouds at 2 to 15, then 110 stars at 16 to 125. The offsets
  // below rest on this order.
  ASSERT_EQ(shapes.size(), 2 + 14 + 110u);
  for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(shapes[2 + i].style, 0x106) << "the arm clouds";
  for (std::size_t i = 0; i < 110; ++i) {
    const Shape& star = shapes[16 + i];
    // Stars 0, 9, 18 and so on up to 108 are sprites, 13 of the 110.
    EXPECT_EQ(star.style, i % 9 == 0 ? 11 : 1) << i;
    const double r = std::hypot(star.x(), star.z());
    // The field leaves a hole in the middle: stars lie between 0.162 and 1.35 from the axis.
    EXPECT_GE(r, 1.35 * 0.12 - 1e-5);
    EXPECT_LE(r, 1.35 + 1e-5);
    EXPECT_NEAR(star.y(), 0.05, 0.04 + 1e-6);
  }
  EXPECT_EQ(kind_shapes(kGalaxy, 2.5f, aura_test::look(1, 1)), shapes) << "the same field in every aura";
}

TEST(AuraGalaxyCrystalButterfly, ShootingStarsFlyAlongTheirCircleAndDustLiesOnTheDisc) {
  const AuraRef aura = seeded(kGalaxy, 8);
  // 3000 frames are 100 s. tick_galaxy is called without the aura's own step, so the checks below
  // see places and speeds as given at birth.
  for (int i = 0; i < 3000; ++i) tick_galaxy(*aura, aura_test::kFrame, 1, 1);
  std::size_t shooting = 0;
  for (const ParticleRef& p : aura->particles) {
    if (p->variant == 1004) {
      ++shooting;
      EXPECT_NEAR(std::hypot(p->x, p->z), 1.3, 1e-5);
      EXPECT_NEAR(std::hypot(p->vx, p->vz), 2.2, 1e-5);
      // A zero dot product of place and velocity means the star starts at right angles to its
      // radius. With the two lengths checked above, this fixes its flat motion up to the sense of
      // turning.
      EXPECT_NEAR(p->x * p->vx + p->z * p->vz, 0, 1e-5) << "along the tangent";
      EXPECT_LE(p->vy, -1.0f);
      EXPECT_GE(p->vy, -1.5f);
    } else {
      EXPECT_EQ(p->variant, 1);
      EXPECT_LE(std::hypot(p->x, p->z), 1.3 + 1e-5);
      EXPECT_EQ(p->y, static_cast<double>(0.06f));
    }
  }
  EXPECT_GT(shooting, 0u) << "at 0.7 a second, some in 100 s";
  // 0.7 shooting stars and 10 specks of dust a second come to 1070 in 100 s. The slack of 2 leaves
  // room for a fraction still waiting in either stream.
  EXPECT_NEAR(aura->spawned, 100 * 10.7, 2);
}

TEST(AuraGalaxyCrystalButterfly, AShardGlintsOnlyAtTheTopOfItsWave) {
  const Settings look = aura_test::look(1, 1);
  const std::int32_t n = crystal_shards(1);
  ASSERT_EQ(n, 7);
  int glints = 0;
  // A step turns the wave by 1.7 x 0.021, about 0.036 radians, so some thirty samples land on one
  // crest above 0.86. Twelve seconds take a shard through about three waves.
  for (float time = 0; time < 12; time += 0.021f) {
    const auto shapes = kind_shapes(kCrystal, time, look);
    // A cursor rather than a fixed stride, because a glint is optional and shifts all that
    // follows: if shard 0 glints, shard 1 starts at index 3 instead of 2.
    std::size_t at = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      const double wave = std::sin(static_cast<double>(time * 1.7f + static_cast<float>(i) * 2.4f));
      at += 2;  // the glow and the shard
      const bool glinting = at < shapes.size() && shapes[at].op == Op::Glow && shapes[at].style == 11;
      // Waves between 0.84 and 0.86 are left unchecked, as rounding may tip a shard either way
      // close to the threshold. A wave of 0.85 passes with or without a glint.
      if (wave > 0.86) {
        EXPECT_TRUE(glinting) << time << " shard " << i;
      }
      if (wave < 0.84) {
        EXPECT_FALSE(glinting) << time << " shard " << i;
      }
      if (glinting) {
        ++at;
        ++glints;
      }
    }
    // Checks that the cursor accounted for the whole list: 14 + 14 = 28 shapes when no shard
    // glints, 30 when two do.
    ASSERT_EQ(shapes.size(), at + 2 + 12) << "the floor glow, the ring and twelve ground crystals";
  }
  EXPECT_GT(glints, 50);
}

TEST(AuraGalaxyCrystalButterfly, SparksAndDustStartAtTheirShardOrButterfly) {
  const AuraRef crystal = seeded(kCrystal, 3);
  crystal->time = 5;
  tick_crystal(*crystal, 1, 1.4f, 2);
  // One second at 12 sparks a second and density 2. That density also gives ten shards, the bound
  // on the tags below.
  ASSERT_EQ(crystal->particles.size(), 24u);
  for (const ParticleRef& p : crystal->particles) {
    ASSERT_GE(p->tag, 0);
    ASSERT_LT(p->tag, 10);
    // The tag names the shard a spark came from, so its birthplace can be worked out again. The
    // spread around it is not scaled by the size of 1.4.
    const auto at = shard_point(*crystal, p->tag, 10, 1.4f);
    EXPECT_NEAR(p->x, at[0], 0.06 + 1e-5);
    EXPECT_NEAR(p->y, at[1], 0.12 + 1e-5);
    EXPECT_NEAR(p->z, at[2], 0.06 + 1e-5);
  }
  const AuraRef butterfly = seeded(kButterfly, 3);
  butterfly->time = 5;
  // The density 0 step comes first on the same aura: it must emit nothing and also leave no
  // fraction behind, or the next step could give more than 10.
  tick_butterfly(*butterfly, 1, 1.4f, 0);
  EXPECT_TRUE(butterfly->particles.empty());
  tick_butterfly(*butterfly, 1, 1.4f, 1);
  ASSERT_EQ(butterfly->particles.size(), 10u);
  for (const ParticleRef& p : butterfly->particles) {
    ASSERT_GE(p->tag, 0);
    ASSERT_LT(p->tag, 5);
    // butterfly_point takes the time as an argument, so the 5 must match the time set on the aura
    // above. Dust has no spread here, hence the exact comparisons.
    const auto at = butterfly_point(p->tag, 1.4f, 5);
    EXPECT_EQ(p->x, static_cast<double>(at[0]));
    EXPECT_EQ(p->y, static_cast<double>(at[1]));
    EXPECT_LT(p->vy, 0.0f) << "falling";
  }
}

TEST(AuraGalaxyCrystalButterfly, ButterfliesCircleAtHeightsOfTheirOwn) {
  // Eight is the number of butterflies at density 2. Sampling 30 s for them all checks that
  // neither the height nor the radius leaves its range.
  for (std::int32_t b = 0; b < 8; ++b) {
    for (float t = 0; t < 30; t += 0.37f) {
      const auto p = butterfly_point(b, 1, t);
      EXPECT_GE(p[1], 0.56f);
      EXPECT_LE(p[1], 1.54f);
      const float r = std::hypot(p[0], p[2]);
      EXPECT_GE(r, 0.6f - 1e-5f);
      EXPECT_LE(r, 1.0f + 1e-5f);
    }
  }
  const auto shapes = kind_shapes(kButterfly, 3, aura_test::look(1, 1));
  // One shape comes first, then four a butterfly: for butterfly b the wings are at 1 + 4b and 2 +
  // 4b, the body at 3 + 4b and the glow at 4 + 4b.
  ASSERT_EQ(shapes.size(), 1 + 5 * 4u) << "two wings, a body and a glow each";
  for (std::size_t b = 0; b < 5; ++b) {
    EXPECT_EQ(shapes[1 + b * 4].op, Op::Quad);
    EXPECT_EQ(shapes[1 + b * 4].style, 29);
    EXPECT_EQ(shapes[2 + b * 4].op, Op::Quad);
    EXPECT_EQ(shapes[3 + b * 4].op, Op::Line);
    const auto p = butterfly_point(static_cast<std::int32_t>(b), 1, 3);
    EXPECT_NEAR(shapes[4 + b * 4].x(), p[0], 1e-6);
  }
}

TEST(AuraGalaxyCrystalButterfly, AVerticalOrStillButterflyMakesNoNaN) {
  // At size 0 a butterfly only rises and falls; so late that 0.03 s is lost
  // to rounding it does not move at all.
  for (const auto& [size, time] : {std::pair{0.0f, 3.0f}, std::pair{1.0f, 1.0e8f}}) {
    if (size > 0) {
      // Guards the premise of the case: near 1e8 neighbouring floats are 8 apart, so adding 0.03
      // gives the same number back.
      ASSERT_EQ(time + 0.03f, time);
    }
    const auto shapes = kind_shapes(kButterfly, time, aura_test::look(size, 1));
    EXPECT_EQ(shapes.size(), 21u);
    EXPECT_FALSE(aura_test::any_nan(shapes)) << size;
    // The sink above only records what the kind asked for. Drawing again into a camera's list also
    // checks the numbers that come out as draw commands.
    aura_test::CardCamera camera = aura_test::card_camera(160, 120);
    const AuraRef aura = seeded(kButterfly, 1);
    aura->time = time;
    draw_butterfly(*aura, aura_test::look(size, 1), camera.list);
    for (const DrawCmd& c : camera.list.cmds) {
      for (const double v : c.corners) EXPECT_FALSE(std::isnan(v)) << size;
      EXPECT_FALSE(std::isnan(c.x)) << size;
    }
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
