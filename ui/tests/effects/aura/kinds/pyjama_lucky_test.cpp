// Pyjama and lucky: the moon, stars and the symbols that grow as they
// rise; the charms' beats and bursts, the coins' colours, spin and drag.

#include "effects/aura/kinds/pyjama_lucky.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "dori/ui/effects/kill.hpp"
#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// Shifts of 16, 8 and 0 pick the red, green and blue byte of a 0xRRGGBB colour.
std::uint32_t coin_channel(std::uint32_t c, int shift) { return (c >> shift) & 255U; }

TEST(AuraPyjama, MoonAndStarsAboveTheHead) {
  const float size = 1.2f;
  for (const float density : {0.0f, 2.0f}) {
    const auto shapes = aura_test::kind_draw_at(kPyjama, 2.5f, aura_test::look(size, density), draw_pyjama);
    // A ground glow, the halo, the moon and ten stars make 13, with or without density.
    ASSERT_EQ(shapes.size(), 13u);
    EXPECT_EQ(shapes[0].style, kGlowFlat);
    const Shape& moon = shapes[2];
    EXPECT_EQ(moon.op, Op::Sprite);
    EXPECT_EQ(moon.style, 0x41B);
    // Only the 0.32 scales with the size, while the base height of 2 and the bobbing do not. Here
    // that is 0.384 + 2 + 0.013, about 2.397.
    EXPECT_NEAR(moon.y(), 0.32f * size + 2 + std::sin(2.5f * 1.1f) * 0.035f, 1e-5f);
    EXPECT_EQ(shapes[1].y(), moon.y()) << "its halo";
    for (std::size_t k = 0; k < 10; ++k) {
      const Shape& star = shapes[3 + k];
      EXPECT_EQ(star.style, 1);
      EXPECT_NEAR(std::hypot(star.x(), star.z()), 0.75f * size, 1e-5f);
      EXPECT_GE(star.alpha(), 0.1f - 1e-6f);
      EXPECT_LE(star.alpha(), 1.0f + 1e-6f);
    }
  }
}

TEST(AuraPyjama, ParticlesOfEachEmitter) {
  const AuraRef aura = seeded(kPyjama, 8);
  const Settings look = aura_test::look(1, 1);
  for (int i = 0; i < 90; ++i) aura->tick(look, aura_test::kFrame);
  // 1.1, 4 and 1.5 a second for three seconds; the motes live under two.
  EXPECT_GE(aura_test::count_variant(*aura, 28), 2u);
  // About twelve of these are emitted in three seconds, but the early ones have already expired,
  // so the bound is well below that.
  EXPECT_GE(aura_test::count_variant(*aura, 1), 4u);
  EXPECT_GE(aura_test::count_variant(*aura, 6), 4u);
  for (const ParticleRef& p : aura->particles) {
    aura_test::ShapeSink sink;
    const float t = p->age / p->life;
    // Drawn at the origin because the checks concern style, size, turn and alpha, not the place.
    draw_particle(*aura, *p, 1, 0, 0, 0, 0, t, sink);
    ASSERT_EQ(sink.shapes.size(), 1u);
    const Shape& s = sink.shapes[0];
    switch (p->variant) {
      case 28:
        EXPECT_EQ(s.style, 0x41C);
        // Growth follows the share of life that has passed: at t = 0.5 the symbol is 1.35 times
        // its own size.
        EXPECT_FLOAT_EQ(s.v[3], (t * 0.7f + 1) * p->size) << "grows to 1.7 times its size";
        EXPECT_EQ(s.v[5], p->rot);
        EXPECT_LE(std::abs(p->rot), 0.35f);
        break;
      case 6:
        EXPECT_EQ(s.style, 6);
        EXPECT_EQ(p->vx, 0);
        EXPECT_EQ(p->vy, 0) << "puffs only turn";
        EXPECT_LE(s.alpha(), 0.32f);
        break;
      default: EXPECT_EQ(s.style, 1); break;
    }
  }
}

TEST(AuraLucky, CharmsBurstOnTheirBeat) {
  // The three charms beat every 2.6 seconds, a third of a beat (0.8667) apart. The rows fit a rule
  // that bursts a charm when its phase is lower than at the last tick. A jump of exactly one beat
  // leaves the phase unchanged and gives nothing, and 0.8 to 24.3 spans nine beats yet bursts
  // charm 2 once.
  const struct {
    float prev;
    float now;
    std::int32_t density;
    std::int32_t charms;  // bursts in the tick
  } cases[] = {
      {0, 5, 1, 0},                   // the first tick never bursts
      {0.8f, 0.9f, 1, 1},             // charm 2 at 0.8667
      {1.7f, 1.75f, 1, 1},            // charm 1 at 1.7333
      {2.55f, 2.65f, 1, 1},           // charm 0 at 2.6
      {0.9f, 1.7f, 1, 0},             // between beats
      {0.2f, 0.2f + 2.6f, 1, 0},      // a whole beat: every charm back where it was
      {1.0f, 1.0f + 2.6f, 1, 0},      //
      {0.5f, 0.5f + 2.6f, 2, 0},      //
      {0.8f, 1.8f, 1, 2},             // charms 2 and 1
      {0.8f, 24.3f, 1, 1},           // once at most, however long the step
  };
  for (const auto& c : cases) {
    const AuraRef aura = seeded(kLucky, 2);
    // The level holds the time of the previous tick, with 0 standing for no tick so far. The tick
    // must write the new time back, or the same beat would burst again.
    aura->level = c.prev;
    aura->time = c.now;
    // With a step of 0 nothing is emitted by rate, so the particles counted below come from the
    // bursts alone.
    tick_lucky(*aura, 0, 1.1f, static_cast<float>(c.density));
    EXPECT_EQ(aura->level, c.now);
    // The expected number comes from burst_coins itself. Its actual values are pinned by the table
    // after this loop.
    const std::size_t coins = static_cast<std::size_t>(burst_coins(static_cast<float>(c.density)));
    EXPECT_EQ(aura_test::count_variant(*aura, 25), coins * static_cast<std::size_t>(c.charms)) << c.prev << " " << c.now;
    EXPECT_EQ(aura_test::count_variant(*aura, 11), 6u * static_cast<std::size_t>(c.charms)) << c.prev << " " << c.now;
  }
  const float densities[] = {0, 0.3f, 0.5f, 1, 2};
  // Seven coins per unit of density, rounded, and at least 3: 0.5 gives 3.5 and so 4, while 0.3
  // gives 2.1 and is raised to 3.
  const std::int32_t coins[] = {3, 3, 4, 7, 14};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(burst_coins(densities[i]), coins[i]) << densities[i];
}

TEST(AuraLucky, CoinsLeaveTheCharmAndSpinUnderDrag) {
  const AuraRef aura = seeded(kLucky, 6);
  // Going from 0.8 to 0.9 passes the beat of charm 2 at 0.8667 and no other, so everything emitted
  // belongs to that charm.
  aura->level = 0.8f;
  aura->time = 0.9f;
  tick_lucky(*aura, 0, 1, 1);
  const auto charm = charm_pos(2, 0.9f, 1);
  // Seven coins come first and six sparkles after them. The two loops below depend on that order.
  ASSERT_EQ(aura->particles.size(), 13u);
  for (std::size_t k = 0; k < 7; ++k) {
    const AuraParticle& coin = *aura->particles[k];
    EXPECT_EQ(coin.variant, 25);
    EXPECT_EQ(coin.x, static_cast<double>(charm[0]));
    EXPECT_EQ(coin.y, static_cast<double>(charm[1] + 0.12f));
    EXPECT_GE(std::abs(coin.spin), 9.0f);
    EXPECT_GE(coin.vy, 1.59f);
  }
  for (std::size_t k = 7; k < 13; ++k) EXPECT_NEAR(aura->particles[k]->x, charm[0], 0.2 + 1e-6);
  // The drag factor: 1 - 0.6 x step, never below 0.
  const struct {
    float step;
    float factor;
  } drags[] = {{0.5f, 0.7f}, {1 / 0.6f, 0}, {2, 0}, {30, 0}};
  for (const auto& d : drags) {
    // A fresh copy for every row, since the update changes the speeds it is given.
    AuraParticle coin = *aura->particles[0];
    const float vx = coin.vx;
    const float vy = coin.vy;
    update_particle(*aura, coin, d.step);
    // A step of 0.5 leaves 1 - 0.3 = 0.7 of the speed. Without the floor at 0, a step of 2 would
    // give -0.2 and send the coin backwards.
    EXPECT_NEAR(coin.vx, vx * d.factor, 1e-6f) << d.step;
    EXPECT_GE(coin.vx * vx, 0) << "never turned back";
    // Gravity takes 5.5 a second off the vertical speed, 2.75 for a step of 0.5, and the drag
    // leaves that direction alone.
    EXPECT_FLOAT_EQ(coin.vy, vy - 5.5f * d.step);
  }
}

TEST(AuraLucky, OwnColours) {
  const AuraRef aura = seeded(kLucky, 1);
  aura->time = 1.9f;
  aura_test::ShapeSink sink;
  draw_lucky(*aura, aura_test::look(1, 1), sink);
  // Two shapes, ten for the token and three for each of three charms: 2 + 10 + 9 = 21. Charm i
  // therefore starts at 12 + 3i.
  ASSERT_EQ(sink.shapes.size(), 21u);
  EXPECT_EQ(sink.shapes[0].color, 0xFFC531u);
  for (std::size_t k = 2; k < 12; ++k) EXPECT_EQ(sink.shapes[k].color, lift_color(0xFFC531, 0.2f)) << "token";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sink.shapes[12 + 3 * i + 1].color, 0xFFC531u) << "charm " << i;
    EXPECT_EQ(sink.shapes[12 + 3 * i + 2].color, 0xD9C7FFu) << "its highlight";
  }
  // The coins blend from one gold to the other as they spin.
  const ParticleRef coin = aura_test::put(*aura, 25, 0, 1, 0, 0.3f, 1);
  coin->size = 0.07f;
  // The sine sets the blend: minus a quarter turn gives the first gold, a quarter turn the second,
  // and 0 the middle.
  for (const float rot : {-1.5707964f, -0.4f, 0.0f, 0.9f, 1.5707964f, 3.0f}) {
    coin->rot = rot;
    aura_test::ShapeSink coins;
    draw_particle(*aura, *coin, 1, 0, 0, 1, 0, 0.3f, coins);
    ASSERT_EQ(coins.shapes.size(), 2u);
    const std::uint32_t c = coins.shapes[0].color;
    for (const int shift : {16, 8, 0}) {
      // The two golds differ in direction from channel to channel, so the bounds are sorted for
      // each one. The blend may not overshoot either end.
      EXPECT_GE(coin_channel(c, shift), std::min(coin_channel(0xFFB21C, shift), coin_channel(0xFFE36A, shift))) << rot;
      EXPECT_LE(coin_channel(c, shift), std::max(coin_channel(0xFFB21C, shift), coin_channel(0xFFE36A, shift))) << rot;
    }
    // The comparison is exact, so the sine is taken in double and narrowed to float before the
    // scaling.
    EXPECT_EQ(c, static_cast<std::uint32_t>(kill::mix_color(0xFFB21C, 0xFFE36A, static_cast<float>(std::sin(static_cast<double>(rot))) * 0.5f + 0.5f)));
    // The width never falls to zero: it is the full 0.07 when face on and 0.35 of that, 0.0245, at
    // a quarter turn.
    EXPECT_FLOAT_EQ(coins.shapes[0].v[3], (std::abs(std::cos(rot)) * 0.65f + 0.35f) * 0.07f) << "it flips";
    EXPECT_EQ(coins.shapes[1].color, c) << "its glint";
  }
}

TEST(AuraLucky, TheCharmShakesBeforeItsBeatAndPulsesAfter) {
  // Charm 0's beat phase is time / 2.6.
  const struct {
    float phase;
    bool shakes;
    float pulse;
  } cases[] = {{0.5f, false, std::exp(-7.0f) * 0.28f}, {0.85f, false, 0}, {0.95f, true, 0}, {0.01f, false, 0.245f}};
  for (const auto& c : cases) {
    // Charm 0 has no offset, so phase times 2.6 is its time within the first beat.
    const float t = c.phase * 2.6f;
    const auto shapes = aura_test::kind_draw_at(kLucky, t, aura_test::look(1, 1), draw_lucky);
    // Index 13 is the second shape of charm 0, whose three shapes start at 12.
    const Shape& charm = shapes[13];
    const float tilt = std::sin(t * 1.3f) * 0.12f;
    // The shake is added to the ordinary tilt near the end of the beat. It has not begun at 0.85
    // and is visible at 0.95.
    if (c.shakes) {
      EXPECT_NE(charm.v[5], tilt) << c.phase;
    } else {
      EXPECT_NEAR(charm.v[5], tilt, 1e-6f) << c.phase;
    }
    // A pulse of 0 in the table means that the size is not checked in that row. Just after the
    // beat, at 0.01, the charm is about 1.245 x 0.26 = 0.324 wide, and by 0.5 the pulse has all
    // but died away.
    if (c.pulse > 0) {
      EXPECT_NEAR(charm.v[3], (1 + c.pulse) * 0.26f, 2e-3f) << c.phase;
    }
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
