// The aura's frame step: ageing and expiry, the particle update, the
// rockets' bursts and the raindrops' splashes, and the particle draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "effects/aura/aura_fixture.hpp"
#include "effects/aura/kinds/storm.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::drawn;
using aura_test::look_of;
using aura_test::put;
using aura_test::seeded;

// Counts the live particles of one variant, which is how the tests tell a splash, a droplet or a
// flash from the rest.
std::size_t count_variant(const Aura& aura, std::int32_t variant) {
  return static_cast<std::size_t>(std::count_if(aura.particles.begin(), aura.particles.end(),
                                                [variant](const ParticleRef& p) { return p->variant == variant; }));
}

// A step can be null through a speed of 0 or through a dt of 0, and both must leave the clock, the
// generator, the carried emission and the particles as they were.
TEST(AuraStep, ANullStepOnlyMovesTheClockByIt) {
  for (const auto& [speed, dt] : {std::pair{0.0f, 0.05f}, std::pair{1.0f, 0.0f}}) {
    const AuraRef aura = seeded(kOrbit, 3);
    // Ten ordinary frames first, so that there are particles and a used generator that a faulty
    // step could disturb.
    for (int i = 0; i < 10; ++i) aura->tick(look_of(1), aura_test::kFrame);
    ASSERT_FALSE(aura->particles.empty());
    const Aura before = *aura;
    // The copied aura still refers to the same particles, so their values are copied separately.
    // Otherwise each particle would be compared with itself.
    std::vector<AuraParticle> states;
    for (const ParticleRef& p : aura->particles) states.push_back(*p);
    Settings look = look_of(1);
    look.speed = speed;
    aura->tick(look, dt);
    EXPECT_EQ(aura->time, before.time);
    EXPECT_EQ(aura->rng.seed(), before.rng.seed()) << "nothing emitted";
    EXPECT_EQ(aura->spawn_carry, before.spawn_carry);
    ASSERT_EQ(aura->particles.size(), states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
      EXPECT_EQ(aura->particles[i]->x, states[i].x);
      EXPECT_EQ(aura->particles[i]->vx, states[i].vx);
      EXPECT_EQ(aura->particles[i]->age, states[i].age);
    }
  }
}

TEST(AuraStep, AParticleReachingItsLifeGoesBeforeItsUpdate) {
  const AuraRef aura = seeded(kEmber, 1);
  // After variant and position come the age and the life. The tick of 0.02 brings the age to 1.01,
  // past the life of 1, and density 0 keeps new embers from filling the gap.
  put(*aura, 0, 0.3, 1, 0, 0.99f, 1.0f);
  EXPECT_EQ(drawn(*aura, look_of(0)).glows.size(), 3u) << "the ground glow, the ember and its core";
  aura->tick(look_of(0), 0.02f);
  EXPECT_TRUE(aura->particles.empty());
  EXPECT_EQ(drawn(*aura, look_of(0)).glows.size(), 1u) << "only the ground glow";
}

TEST(AuraStep, AVoidWispAtTheAxisStopsAndGoesNextTick) {
  const AuraRef aura = seeded(3, 1);
  const ParticleRef near = put(*aura, 0, 0.1, 1, 0.05, 0, 5);
  const ParticleRef far = put(*aura, 0, 1.0, 1, 0, 0, 5);
  // The near wisp is about 0.11 from the axis. This speed would carry it visibly in a step of 0.1,
  // so an unchanged x shows that the move was skipped.
  near->vx = 3;
  aura->tick(look_of(0), 0.1f);  // density 0: no new motes
  EXPECT_EQ(near->x, 0.1) << "not moved";
  // The wisp is ended by setting its age to its life. Expiry is checked before the update, so it
  // survives this tick and is dropped in the next.
  EXPECT_EQ(near->age, near->life);
  EXPECT_NE(far->x, 1.0) << "pulled in";
  EXPECT_LT(far->vx, 0.0f);
  aura->tick(look_of(0), 0.1f);
  ASSERT_EQ(aura->particles.size(), 1u);
  EXPECT_EQ(aura->particles[0], far);
}

// What one rocket turned into: the pattern its seed leads to, the flashes (variant 1003), and
// everything else as sparks in the order they were spawned.
struct Burst {
  std::int32_t pattern = 0;
  std::vector<ParticleRef> flashes;
  std::vector<ParticleRef> sparks;
};

// A rocket of the seed that expires in the next tick.
Burst burst_of(std::int64_t seed, const Settings& look) {
  const AuraRef aura = seeded(kFirework, seed);
  const ParticleRef rocket = put(*aura, kRocket, 0.5, 2.5, 0, 0.98f, 1.0f);
  rocket->vy = 1.0f;
  // The copy foretells the pattern: its first next_int(3) gives the value the burst will draw.
  // This holds as long as the burst draws its pattern before anything else uses the generator in
  // that tick, so a new draw ahead of it would break the tests built on this helper.
  EffectRandom copy = aura->rng;
  Burst b;
  b.pattern = copy.next_int(3);
  aura->tick(look, 0.05f);
  // The burst is queued during the step and must be moved into the particles before the same tick
  // ends.
  EXPECT_TRUE(aura->spawn_queue.empty());
  for (const ParticleRef& p : aura->particles) {
    // New particles are not yet moved in the tick that makes them, so all of them still sit at the
    // rocket's x.
    EXPECT_EQ(p->x, 0.5) << "where the rocket was";
    (p->variant == 1003 ? b.flashes : b.sparks).push_back(p);
  }
  return b;
}

// The counts do not grow in step with density. They match a factor of 0.6 at density 0, 1 at
// density 1 and 1.6 at density 3, cut to whole sparks: 44 x 0.6 = 26.4 gives 26, and 44 x 1.6 =
// 70.4 gives 70. Even density 0 therefore still bursts.
TEST(AuraStep, ARocketBurstsIntoAFlashAndSparksByDensity) {
  const struct {
    float density;
    std::size_t others, ring;
  } cases[] = {{1, 44, 30}, {3, 70, 48}, {0, 26, 18}};
  for (const auto& c : cases) {
    std::set<std::int32_t> seen;
    // Seeds are tried until all three patterns have come up, and the check after the loop fails if
    // 40 seeds were not enough.
    for (std::int64_t seed = 0; seed < 40 && seen.size() < 3; ++seed) {
      const Burst b = burst_of(seed, look_of(c.density));
      seen.insert(b.pattern);
      ASSERT_EQ(b.flashes.size(), 1u);
      EXPECT_EQ(b.sparks.size(), b.pattern == 1 ? c.ring : c.others) << c.density << " pattern " << b.pattern;
      for (const ParticleRef& s : b.sparks) EXPECT_EQ(s->variant, b.pattern == 2 ? 1002 : 1001);
    }
    EXPECT_EQ(seen.size(), 3u) << "sphere, ring and willow";
  }
}

TEST(AuraStep, WillowSparksAreGoldWithoutALookColourAndAlternateWithOne) {
  bool gold_seen = false;
  bool two_colours_seen = false;
  // The search goes on until it has met a plain willow and a tinted one whose two colours differ.
  // The two random colours may happen to be equal, and such a burst would not show the
  // alternation.
  for (std::int64_t seed = 0; seed < 200 && !(gold_seen && two_colours_seen); ++seed) {
    const Burst plain = burst_of(seed, look_of(1, 0));
    if (plain.pattern == 2) {
      gold_seen = true;
      for (const ParticleRef& s : plain.sparks) EXPECT_EQ(s->tag, 0xFFC45C);
    }
    const Burst tinted = burst_of(seed, look_of(1, 6));
    if (tinted.pattern != 2) continue;
    // The flash has the first colour and the spark at index 1 the second. Even sparks must then
    // match the flash and odd ones that spark.
    const std::int32_t c1 = tinted.flashes[0]->tag;
    const std::int32_t c2 = tinted.sparks[1]->tag;
    for (std::size_t k = 0; k < tinted.sparks.size(); ++k) EXPECT_EQ(tinted.sparks[k]->tag, k % 2 == 1 ? c2 : c1);
    two_colours_seen = two_colours_seen || c1 != c2;
  }
  EXPECT_TRUE(gold_seen);
  EXPECT_TRUE(two_colours_seen);
}

TEST(AuraStep, ABurstAtTheCapKeepsTheNewest340) {
  const AuraRef aura = seeded(kFirework, 5);
  // The fillers live for 100, so none expires here. With the rocket they make exactly 340.
  for (int i = 0; i < 339; ++i) put(*aura, 7, 0, 0, 0, 0, 100);
  put(*aura, kRocket, 0, 3, 0, 0.99f, 1.0f);
  // The rocket expires and its burst adds a flash and at least 30 sparks, which makes 370 or more.
  // The surplus has to come off the old end: the last particle is a spark, and the flash, spawned
  // in the same burst, is still there.
  aura->tick(look_of(1), 0.05f);
  ASSERT_EQ(aura->particles.size(), 340u);
  EXPECT_TRUE(aura->particles.back()->variant == 1001 || aura->particles.back()->variant == 1002);
  EXPECT_GT(count_variant(*aura, 1003), 0u);
}

// At density 1, 200 seeds should give about 120 landings with droplets, and the bounds leave 25 on
// either side. The seeds are fixed, so the count is the same on every run.
TEST(AuraStep, ARaindropSplashesAndThrowsDropletsInSixLandingsOfTen) {
  int with_droplets = 0;
  for (std::int64_t seed = 0; seed < 200; ++seed) {
    for (const float density : {0.0f, 1.0f}) {
      const AuraRef aura = seeded(kRaincloud, seed);
      put(*aura, kRaindrop, 0.2, 0.1, 0, 0.99f, 1.0f);
      aura->tick(look_of(density), 0.05f);
      ASSERT_EQ(count_variant(*aura, 1008), 1u);
      // The cloud's own rain falls meanwhile.
      const auto splash = std::find_if(aura->particles.begin(), aura->particles.end(),
                                       [](const ParticleRef& p) { return p->variant == 1008; });
      // The splash lies 0.02 above the drop's y of 0.1. That offset is a float widened to double,
      // which differs from the double 0.02 by more than this comparison tolerates.
      EXPECT_DOUBLE_EQ((*splash)->y, 0.1 + static_cast<double>(0.02f));
      const std::size_t droplets = count_variant(*aura, 1009);
      if (density == 0.0f) {
        EXPECT_EQ(droplets, 0u) << "only the splash";
      } else {
        EXPECT_TRUE(droplets == 0 || droplets == 2) << droplets;
        with_droplets += droplets == 2 ? 1 : 0;
      }
    }
  }
  EXPECT_GT(with_droplets, 95);
  EXPECT_LT(with_droplets, 145);
}

// With a life of 1 the age is also the position on the ramp. The case at age 1 can be drawn
// because expiry happens in the tick and not in the draw.
TEST(AuraStep, InfernoEmbersRunTheFireRampWithoutALookColour) {
  const struct {
    float age;
    std::uint32_t color;
  } cases[] = {{0, 0xFFF3B0}, {0.25f, 0xFFB02E}, {1, 0xC7280C}};
  for (const auto& c : cases) {
    const AuraRef aura = seeded(6, 1);
    put(*aura, 0, 0.3, 1, 0, c.age, 1.0f);
    const auto sink = drawn(*aura, look_of(1));
    ASSERT_EQ(sink.glows.size(), 3u) << "the ground and body glows, then the ember";
    EXPECT_EQ(sink.glows[2].color, c.color) << c.age;
  }
  const AuraRef tinted = seeded(6, 1);
  put(*tinted, 0, 0.3, 1, 0, 0.25f, 1.0f);
  EXPECT_NE(drawn(*tinted, look_of(1, 3)).glows[2].color, 0xFFB02Eu) << "a look colour is used instead";
}

TEST(AuraStep, PartyColoursForTheFireworkWithoutALookColour) {
  const std::set<std::uint32_t> party = {0xFF4D6D, 0xFFD84D, 0x5CFFB0, 0x6FA8FF, 0xD86CFF, 0xFF8A3D};
  const AuraRef aura = seeded(kFirework, 11);
  std::set<std::uint32_t> seen;
  // With six colours, 200 draws make a missing one practically impossible, so the set can be
  // compared for equality: nothing foreign and nothing left out.
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t c = random_particle_color(*aura, 0);
    EXPECT_TRUE(party.contains(c)) << std::hex << c;
    seen.insert(c);
  }
  EXPECT_EQ(seen, party);
  for (int i = 0; i < 50; ++i) {
    const std::uint32_t hue = random_particle_color(*aura, aura_fx::kCyclingHue);
    // A channel of 0 lifted by 0.3 becomes 76.5, hence the lower bound of 76 for every channel.
    for (const int shift : {16, 8, 0}) EXPECT_GE((hue >> shift) & 0xFF, 76u) << "lifted by 0.3";
  }
}

TEST(AuraStep, MatrixNeverDrawsItsParticlesAndAnEmptyAuraOnlyItsShapes) {
  const AuraRef matrix = seeded(kMatrix, 1);
  put(*matrix, 0, 0.3, 1, 0, 0.5f, 1.0f);
  const auto shown = drawn(*matrix, look_of(1)).glows;
  ASSERT_EQ(shown.size(), 1u) << "only the ground glow: no columns before the first tick";
  EXPECT_EQ(shown[0].style, kGlowFlat);
  const AuraRef storm = seeded(4, 1);
  put(*storm, 0, 0.3, 1, 0, 0.5f, 1.0f);
  EXPECT_EQ(drawn(*storm, look_of(1)).glows.size(), 2u) << "the body's flicker and the spark";
  EXPECT_EQ(drawn(*seeded(4, 1), look_of(1)).glows.size(), 1u);
}

// Two draws in a row must agree and leave the generator alone. A draw that took random values
// would make the effect depend on how often it is shown.
TEST(AuraStep, TheDrawChangesNothing) {
  const AuraRef aura = seeded(kFrost, 9);
  for (int i = 0; i < 30; ++i) aura->tick(look_of(1), aura_test::kFrame);
  const std::int64_t seed = aura->rng.seed();
  const auto first = drawn(*aura, look_of(1));
  const auto second = drawn(*aura, look_of(1));
  EXPECT_EQ(aura->rng.seed(), seed);
  ASSERT_EQ(first.glows.size(), second.glows.size());
  for (std::size_t i = 0; i < first.glows.size(); ++i) EXPECT_EQ(first.glows[i].x, second.glows[i].x);
}

TEST(AuraStep, UpdatesOfTheLaterKinds) {
  const struct {
    AuraKind kind;
    std::int32_t variant;
    float vy;  // after one step of 0.1 from vy 1
  } cases[] = {{18, 11, 0.5f}, {18, 0, 1.0f}, {22, 1009, 0.4f}, {24, 11, 0.5f}, {29, 1011, 0.45f},
               {36, 1011, 0.45f}, {36, 0, 0.84f}, {30, 0, 1.0f}, {19, 1000, 0.7f}};
  for (const auto& c : cases) {
    const AuraRef aura = seeded(c.kind, 1);
    const ParticleRef p = put(*aura, c.variant, 0.5, 1, 0, 0, 10);
    p->vy = 1.0f;
    aura->tick(look_of(1), 0.1f);
    EXPECT_NEAR(p->vy, c.vy, 1e-6) << int{c.kind} << " " << c.variant;
    // The position uses the speed after the update. For the first case y becomes 1 + 0.1 x 0.5 =
    // 1.05, where the old speed would have given 1.1.
    EXPECT_NEAR(p->y, 1.0 + 0.1 * static_cast<double>(c.vy), 1e-6) << "moved after the update";
  }
  // A damping factor below 0 stops the motion.
  const AuraRef dragon = seeded(20, 1);
  const ParticleRef p = put(*dragon, 0, 0, 1, 0, 0, 100);
  p->vx = 2;
  // Without a floor at 0 the factor of -0.8 would turn the speed of 2 into -1.6, and a long frame
  // would throw the fire backwards.
  dragon->tick(look_of(1), 1.0f);  // 1 - 1.8 below 0
  EXPECT_EQ(p->vx, 0.0f);
  EXPECT_NEAR(p->vy, 0.3f, 1e-6);
}

TEST(AuraStep, EmbersSwirlAndChronoTurnsItsParticles) {
  const AuraRef ember = seeded(kEmber, 1);
  const ParticleRef spark = put(*ember, 0, 0, 1, 0, 0, 10);
  spark->vx = 1;
  spark->vy = 1;
  // A step of 0.1 turns the velocity by 0.17 radians and scales it by 0.96, so motion along x
  // alone gains a z part.
  ember->tick(look_of(0), 0.1f);
  EXPECT_NEAR(spark->vx, std::cos(0.17) * 0.96, 1e-6) << "turned by 1.7 s and damped by 1 - 0.4 s";
  EXPECT_NEAR(spark->vz, std::sin(0.17) * 0.96, 1e-6);
  EXPECT_NEAR(spark->vy, 0.985f, 1e-6);
  const AuraRef chrono = seeded(26, 1);
  const ParticleRef p = put(*chrono, 0, 2, 1, 0, 0, 10);
  // Here the position itself turns about the axis, by 0.4 radians in half a second, and the radius
  // of 2 is kept.
  chrono->tick(look_of(1), 0.5f);
  EXPECT_NEAR(p->x, 2 * std::cos(0.4), 1e-6);
  EXPECT_NEAR(p->z, 2 * std::sin(0.4), 1e-6);
}

TEST(AuraStep, BoltsAgeAndExpire) {
  const AuraRef aura = seeded(4, 1);
  aura->bolts.push_back(std::make_shared<StormBolt>(StormBolt{.age = 0, .life = 0.2f}));
  aura->bolts.push_back(std::make_shared<StormBolt>(StormBolt{.age = 0, .life = 1.0f}));
  aura->tick(look_of(0), 0.1f);  // density 0: no new bolts
  ASSERT_EQ(aura->bolts.size(), 2u);
  // The second tick brings the short bolt's age to exactly its life of 0.2. Reaching the life is
  // enough to expire; it need not be exceeded.
  aura->tick(look_of(0), 0.1f);
  ASSERT_EQ(aura->bolts.size(), 1u);
  EXPECT_EQ(aura->bolts[0]->life, 1.0f);
}

TEST(AuraStep, ShapeKindsKeepTheTimeOfTheirLastTick) {
  const AuraRef aura = seeded(31, 1);
  aura->tick(look_of(1), 0.1f);
  aura->tick(look_of(1), 0.1f);
  // Equal times mean that prev_time already includes the advance of this tick. Kind 28 lies just
  // below the shape kinds and leaves the field at 0.
  EXPECT_EQ(aura->prev_time, aura->time);
  const AuraRef other = seeded(28, 1);
  other->tick(look_of(1), 0.1f);
  EXPECT_EQ(other->prev_time, 0.0f);
}

}  // namespace
}  // namespace dori_ui::effects::aura
