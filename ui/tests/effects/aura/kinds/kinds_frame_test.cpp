// Every kind from void on through the frame step: the counts of
// their emission and of their shapes in tables, degenerate looks give no
// NaN and keep the kind's shapes, and one state always draws the same
// shapes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "effects/aura/kinds/koi_lantern.hpp"
#include "effects/aura/kinds/sakura_soul.hpp"
#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::shapes_of;

// Both loops over all kinds use this list. A kind that draws nothing at size 0, or spawns at
// density 0, also needs its place in the exceptions of the degenerate test.
constexpr AuraKind kBuiltKinds[] = {kVoid,    kInferno, kStorm,  kMatrix,  kBloom, kHeartbeat, kAurora,
                                     kHologram, kFestive, kSeraph, kSakura, kGalaxy, kCrystal,   kSoul,
                                     kButterfly, kBass,  kFirework, kDragon, kRibbon, kRaincloud, kKoi,
                                     kLantern, kBlades, kChrono, kPyjama, kLucky, kPayday, kCosmos, kRunes,
                                     kToxic, kStacker, kSatellite, kDominoes, kIsles};

TEST(AuraKindsFrame, EmissionCountsThroughTheFrameStep) {
  const struct {
    const char* what;
    AuraKind kind;
    float density;
    float dt;
    int ticks;
    // The measures return counts or fractions, and std::function turns them all into double, so
    // one comparison serves for bolts, columns, carries and shares alike.
    std::function<double(const Aura&)> measure;
    // Mostly rate x density x seconds: soul gives 14 x 2 x 3 = 84. The storm rows share one
    // set-up, 0.05 x 14 x 2.5 / 0.7 = 2.5, split into two bolts and a carry of 0.5.
    double expected;
    // Zero asks for an exact match, as for column counts or a density that emits nothing. One or
    // two leave room for fractions still carried, and the share of sparkles gets a statistical
    // margin.
    double within;
  } cases[] = {
      {"void, 22 motes a second", kVoid, 1, 1.0f / 30, 90, [](const Aura& a) { return a.spawned; }, 66, 1},
      {"inferno, 95 flames a second and a spark each step of 0.2", kInferno, 1, 0.2f, 10,
       [](const Aura& a) { return a.spawned; }, 190 + 10, 1},
      {"inferno at density 0 emits nothing", kInferno, 0, 1.0f / 30, 30,
       [](const Aura& a) { return a.spawned; }, 0, 0},
      {"a step of 0.2 at density 1 throws a spark", kInferno, 1, 0.2f, 1,
       [](const Aura& a) { return aura_test::count_variant(a, 1); }, 1, 0},
      {"dt x 14 x density = 2.5 makes two bolts", kStorm, 2.5f / 0.7f, 0.05f, 1,
       [](const Aura& a) { return a.bolts.size(); }, 2, 0},
      {"and leaves half a bolt", kStorm, 2.5f / 0.7f, 0.05f, 1, [](const Aura& a) { return a.spawn_carry2; }, 0.5,
       1e-6},
      {"matrix at density 0", kMatrix, 0, 1.0f / 30, 1, [](const Aura& a) { return a.column_angle.length(); }, 10, 0},
      {"matrix at density 1", kMatrix, 1, 1.0f / 30, 1, [](const Aura& a) { return a.column_angle.length(); }, 36, 0},
      {"matrix at density 0.2", kMatrix, 0.2f, 1.0f / 30, 1, [](const Aura& a) { return a.column_angle.length(); },
       10, 0},
      {"heartbeat at 30 frames a second", kHeartbeat, 1, 1.0f / 30, 300, [](const Aura& a) { return a.spawned; }, 70,
       1},
      {"heartbeat at 144 frames a second", kHeartbeat, 1, 1.0f / 144, 1440, [](const Aura& a) { return a.spawned; },
       70, 1},
      {"one hologram speck in three sparkles", kHologram, 12, 1, 1,
       [](const Aura& a) { return aura_test::share_of(a, 1); }, 1.0 / 3, 0.065},
      {"festive, 10 flakes a second", kFestive, 1, 1.0f / 30, 90, [](const Aura& a) { return a.spawned; }, 30, 1},
      {"seraph, 3.2 feathers and 9 sparkles a second", kSeraph, 1, 1.0f / 30, 150,
       [](const Aura& a) { return a.spawned; }, 61, 2},
      {"sakura, 24 petals a second", kSakura, 1, 1.0f / 60, 180, [](const Aura& a) { return a.spawned; }, 72, 1},
      {"soul, 14 motes a second", kSoul, 2, 1.0f / 30, 90, [](const Aura& a) { return a.spawned; }, 84, 1},
      {"galaxy, 10.7 a second", kGalaxy, 1, 1.0f / 30, 300, [](const Aura& a) { return a.spawned; }, 107, 2},
      {"crystal, 12 sparks a second", kCrystal, 1, 0.1f, 10, [](const Aura& a) { return a.spawned; }, 12, 1},
      {"butterfly, 10 specks a second", kButterfly, 2, 0.1f, 10, [](const Aura& a) { return a.spawned; }, 20, 1},
      {"bass, seven beats in three seconds and a burst on the fourth", kBass, 1, 1.0f / 30, 90,
       [](const Aura& a) { return a.spawned; }, 7 + 1 + 12, 0},
      {"firework, 1.1 rockets a second", kFirework, 2, 0.5f, 1,
       [](const Aura& a) { return aura_test::count_variant(a, kRocket); }, 1, 0},
      {"dragon, 9 flames a second each and 6 embers", kDragon, 1, 1.0f / 30, 30,
       [](const Aura& a) { return a.spawned; }, 24, 2},
      {"ribbon, 14 sparkles a second", kRibbon, 1, 1.0f / 30, 30, [](const Aura& a) { return a.spawned; }, 14, 1},
      {"raincloud, 38 drops a second", kRaincloud, 1, 1.0f / 30, 12, [](const Aura& a) { return a.spawned; }, 15, 1},
      {"koi, 6 sparkles a second", kKoi, 1, 1.0f / 30, 90, [](const Aura& a) { return a.spawned; }, 18, 1},
      {"lantern, 2.2 lanterns and 5 embers a second", kLantern, 1, 1.0f / 30, 90,
       [](const Aura& a) { return a.spawned; }, 21.6, 1},
  };
  for (const auto& c : cases) {
    // Eight seeds, with a fresh aura for each, keep a count from passing by the luck of one random
    // sequence.
    for (std::int64_t seed = 1; seed <= 8; ++seed) {
      const AuraRef aura = aura_test::seeded(c.kind, seed);
      // Saved before the first tick, because the inferno check below replays the draws from this
      // point.
      const EffectRandom before = aura->rng;
      for (int i = 0; i < c.ticks; ++i) aura->tick(aura_test::look(1, c.density), c.dt);
      EXPECT_NEAR(c.measure(*aura), c.expected, c.within) << c.what << ", seed " << seed;
      // Even with nothing to emit, inferno must use up its one value a tick; skipping it would
      // shift the random numbers that follow.
      if (c.kind == kInferno && c.density == 0) {
        EffectRandom expected = before;  // one value a tick, for the spark
        for (int i = 0; i < c.ticks; ++i) (void)expected.next_float();
        // Equal next values after 30 replayed draws show that both generators stand at the same
        // place. This draw advances the aura's own generator, which no longer matters as the aura
        // is dropped here.
        EXPECT_EQ(aura->rng.next_long(), expected.next_long()) << c.what;
      }
    }
  }
}

// How many of a kind's shapes a predicate picks out of its draw without particles.
std::size_t count_shapes(AuraKind kind, float density, bool (*pick)(const aura_test::Shape&)) {
  const AuraRef aura = aura_test::seeded(kind, 1);
  // Set by hand with no ticks, so the aura has no particles and the counts follow from the density
  // alone.
  aura->time = 1.3f;
  std::size_t n = 0;
  for (const aura_test::Shape& s : shapes_of(*aura, aura_test::look(1, density))) n += pick(s) ? 1 : 0;
  return n;
}

TEST(AuraKindsFrame, ShapeCountsOfTheDensity) {
  using aura_test::Op;
  using aura_test::Shape;
  // The height test is needed as well as the style: glows of this style at 0.25 or below are not
  // counted as heads.
  const auto wisp_head = [](const Shape& s) { return s.op == Op::Glow && s.style == 0x20a && s.y() > 0.25f; };
  const auto shard = [](const Shape& s) { return s.op == Op::Sprite && s.style == 0x209; };
  const auto wing = [](const Shape& s) { return s.op == Op::Quad; };
  // Both styles count, since the galaxy draws some of its stars as sprites of style 11 and the
  // rest in style 1.
  const auto star = [](const Shape& s) { return s.op == Op::Glow && (s.style == 1 || s.style == 11); };
  const auto band = [](const Shape& s) { return s.op == Op::Quad && s.style == 30; };
  const auto fish = [](const Shape& s) { return s.op == Op::Sprite && s.style == 0x10d; };
  const auto any = [](const Shape&) { return true; };
  const struct {
    const char* what;
    AuraKind kind;
    float density;
    // A plain function pointer is enough because the lambdas above capture nothing; one with a
    // capture would not convert.
    bool (*pick)(const Shape&);
    // Rows at both ends of the density pin the limits: shards stay between 4 and 12, and stars
    // stop at 220 for density 2 and 5 alike.
    std::size_t expected;
  } cases[] = {
      {"soul wisps", kSoul, 0, wisp_head, 3},         {"soul wisps", kSoul, 0.5f, wisp_head, 3},
      {"soul wisps", kSoul, 1, wisp_head, 4},         {"soul wisps", kSoul, 1.5f, wisp_head, 5},
      {"soul wisps", kSoul, 2, wisp_head, 6},         {"soul wisps", kSoul, 3, wisp_head, 6},
      {"crystal shards", kCrystal, 0, shard, 4},      {"crystal shards", kCrystal, 1, shard, 7},
      {"crystal shards", kCrystal, 2, shard, 10},     {"crystal shards", kCrystal, 9, shard, 12},
      {"butterfly wings", kButterfly, 0, wing, 3 * 2}, {"butterfly wings", kButterfly, 1, wing, 5 * 2},
      {"butterfly wings", kButterfly, 2, wing, 8 * 2}, {"galaxy stars", kGalaxy, 0, star, 40},
      {"galaxy stars", kGalaxy, 1, star, 110},         {"galaxy stars", kGalaxy, 2, star, 220},
      {"galaxy stars", kGalaxy, 5, star, 220},
      {"ribbon bands", kRibbon, 0, band, 2 * 40},      {"ribbon bands", kRibbon, 0.74f, band, 2 * 40},
      {"ribbon bands", kRibbon, 1, band, 3 * 40},      {"ribbon bands", kRibbon, 1.75f, band, 5 * 40},
      {"ribbon bands", kRibbon, 4, band, 5 * 40},      {"koi", kKoi, 0, fish, 3},
      {"koi", kKoi, 1, fish, 4},                       {"koi", kKoi, 2, fish, 6},
      {"the dragons and their ground", kDragon, 1, any, 333},
      {"the bass bars, caps and glow", kBass, 1, any, 1 + 128},
      {"the lantern candles and glow", kLantern, 1, any, 25},
      {"the firework's ground glow", kFirework, 1, any, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(count_shapes(c.kind, c.density, c.pick), c.expected) << c.what << " at " << c.density;
  // With their particles: three commands a lantern, one an ember, one a koi sparkle.
  for (const float density : {1.0f, 2.0f}) {
    const AuraRef lantern = aura_test::seeded(kLantern, 3);
    const AuraRef koi = aura_test::seeded(kKoi, 3);
    // Three seconds of frames for both auras, time enough for lanterns and embers to be in the air
    // together.
    for (int i = 0; i < 90; ++i) {
      lantern->tick(aura_test::look(1, density), aura_test::kFrame);
      koi->tick(aura_test::look(1, density), aura_test::kFrame);
    }
    // Without a lantern in the air, the sum below would say nothing about the three commands each
    // one takes.
    ASSERT_GT(aura_test::count_variant(*lantern, 15), 0u);
    // 25 is the count without particles from the table above. Six lanterns and fifteen embers, for
    // example, would make 25 + 18 + 15 = 58.
    EXPECT_EQ(shapes_of(*lantern, aura_test::look(1, density)).size(),
              25 + 3 * aura_test::count_variant(*lantern, 15) + aura_test::count_variant(*lantern, 0));
    // Each fish takes two shapes beside the 33 fixed ones: four fish at density 1 make 41 and six
    // at density 2 make 45, before the sparkles.
    EXPECT_EQ(shapes_of(*koi, aura_test::look(1, density)).size(),
              33 + 2 * static_cast<std::size_t>(koi_fish(density)) + koi->particles.size());
  }
  const float densities[] = {0, 0.5f, 1, 1.5f, 2, 3};
  const std::int32_t wisps[] = {3, 3, 4, 5, 6, 6};
  // Ties the wisp function itself to the counts found in the drawn shapes above, with the same
  // densities and limits of 3 and 6.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(soul_wisps(densities[i]), wisps[i]) << densities[i];
}

TEST(AuraKindsFrame, SizeAndDensityZeroMakeNoNaNAndKeepTheShapes) {
  const Settings looks[] = {aura_test::look(0, 1), aura_test::look(1, 0), aura_test::look(0, 0)};
  for (const AuraKind kind : kBuiltKinds) {
    for (const Settings& look : looks) {
      const AuraRef aura = aura_test::seeded(kind, 21);
      // A second and a half through the full frame step, so particles have been born, moved and
      // aged before the shapes are checked.
      for (int i = 0; i < 45; ++i) aura->tick(look, aura_test::kFrame);
      const auto shapes = shapes_of(*aura, look);
      // A box of no size shows no face: the kinds built of boxes alone draw
      // nothing at size 0.
      const bool boxes_only =
          kind == kCosmos || kind == kStacker || kind == kSatellite || kind == kDominoes || kind == kIsles;
      // Only size 0 excuses the box kinds; at size 1 and density 0 they must still draw something.
      if (look.size > 0 || !boxes_only) {
        EXPECT_FALSE(shapes.empty()) << int{kind};
      }
      EXPECT_FALSE(aura_test::any_nan(shapes)) << int{kind} << " size " << look.size << " density " << look.density;
      aura_test::CardCamera camera = aura_test::card_camera(160, 120);
      aura->draw(look, camera.list);
      for (const DrawCmd& c : camera.list.cmds) {
        // Covers the place, depth, size, alpha and both parameters of a command, any of which may
        // be derived from the size by a division.
        for (const double v : {c.x, c.y, c.depth, c.size, c.alpha, c.param1, c.param2})
          EXPECT_FALSE(std::isnan(v)) << int{kind} << " size " << look.size;
      }
      // Bass rings every beat, a blade's strike leaves its impact ring, a
      // charm bursts into three coins and a slime blob splashes whatever the
      // density.
      const bool beats = kind == kBass || kind == kBlades || kind == kLucky || kind == kToxic;
      // The four exempt kinds emit from events in their own cycle, not from a rate scaled by the
      // density, so their total may be above zero.
      if (look.density == 0 && !beats) {
        EXPECT_EQ(aura->spawned, 0) << int{kind};
      }
      // A separate and stricter rule: bass, blades and toxic may spawn at density 0, but no
      // particle of variant 11. Only kLucky is excused from both checks.
      if (look.density == 0 && kind != kLucky) {
        EXPECT_EQ(aura_test::count_variant(*aura, 11), 0u) << int{kind};
      }
    }
  }
}

TEST(AuraKindsFrame, TheSameStateDrawsTheSameShapes) {
  for (const AuraKind kind : kBuiltKinds) {
    const AuraRef aura = aura_test::seeded(kind, 22);
    // Size, density and colour all differ from the plain values of 1 and 0, so a draw that depends
    // on any of them is exercised.
    const Settings look = aura_test::look(1.3f, 1.5f, 3);
    for (int i = 0; i < 40; ++i) aura->tick(look, aura_test::kFrame);
    const auto first = shapes_of(*aura, look);
    // Compared twice: a draw that flips some state back and forth could match on one repeat and
    // differ on the other.
    EXPECT_EQ(shapes_of(*aura, look), first) << int{kind};
    EXPECT_EQ(shapes_of(*aura, look), first) << int{kind};
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
