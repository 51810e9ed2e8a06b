// Raincloud: the rain, the flash that opens every cycle of 3.1 s with its
// bolt, and a cloud and bolt that depend on the time alone.

#include "effects/aura/kinds/raincloud.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// Each call builds a fresh aura, sets its time and draws without a tick, so no raindrop exists and
// the result depends only on time and seed.
std::vector<Shape> cloud_at(float time, std::int64_t seed = 1) {
  return aura_test::kind_draw_at(kRaincloud, time, aura_test::look(1, 1), draw_raincloud, seed);
}

// The indices rely on push order: the ground glow at 0, sixteen cloud puffs at 1 to 16, then
// during a flash sixteen bolt lines and one strike glow. That makes 17 shapes without a bolt and
// 34 with one.
TEST(AuraRaincloud, AFlashOpensEveryCycle) {
  const struct {
    float time;
    float ground_alpha;
    // The ground's alpha is 0.12 plus 0.3 times the flash. At 0.11 s the flash is half gone,
    // giving 0.12 + 0.15 = 0.27, and at 0.22 s it is spent and the bolt is gone too.
    bool bolt;
  } cases[] = {
      {0, 0.42f, true},        {3.1f, 0.42f, true},     {0.11f, 0.27f, true},
      {0.22f, 0.12f, false},   {1.5f, 0.12f, false},    {3.1f + 0.3f, 0.12f, false},
  };
  for (const auto& c : cases) {
    const auto shapes = cloud_at(c.time);
    EXPECT_EQ(shapes[0].style, kGlowFlat);
    EXPECT_NEAR(shapes[0].alpha(), c.ground_alpha, 2e-5) << c.time;
    const std::size_t puffs = 16;
    EXPECT_EQ(shapes.size(), 1 + puffs + (c.bolt ? 16 + 1 : 0)) << c.time;
    for (std::size_t i = 1; i <= puffs; ++i) {
      EXPECT_EQ(shapes[i].op, Op::Sprite);
      EXPECT_EQ(shapes[i].style, 6);
      EXPECT_NEAR(shapes[i].alpha(), 0.75f, 1e-6);
    }
  }
  const RainFlash at_start = rain_flash(0);
  EXPECT_EQ(at_start.flash, 1.0f);
  // Cycles count from zero: 6.3 / 3.1 is a little over 2.
  EXPECT_EQ(rain_flash(6.3f).cycle, 2);
}

TEST(AuraRaincloud, TheFlashWhitensTheCloudAndTheBoltEndsOnTheGround) {
  const auto flashing = cloud_at(0);
  const auto dull = cloud_at(1.0f);
  const AuraRef aura = seeded(kRaincloud, 1);
  for (std::size_t i = 1; i <= 16; ++i) {
    for (const int shift : {16, 8, 0}) {
      const auto lit = (flashing[i].color >> shift) & 0xFF;
      // A channel c moved 60 % toward 255 becomes c + 0.6 * (255 - c), so even a black channel
      // reaches 0.6 * 255 = 153.
      EXPECT_GE(lit, 153u) << "60 % toward white";
    }
    EXPECT_LT(dull[i].color & 0xFF, 0xC0u);
  }
  const auto lines = [&] {
    std::vector<Shape> out;
    for (const Shape& s : flashing)
      if (s.op == Op::Line) out.push_back(s);
    return out;
  }();
  ASSERT_EQ(lines.size(), 16u);
  // The bolt has eight segments, each pushed as a wide coloured line and then a narrow white one,
  // so even indices hold the glow and odd ones the core.
  for (std::size_t k = 0; k < 16; k += 2) {
    EXPECT_EQ(lines[k].color, particle_color(*aura, 0, 0.7f, 0)) << "a coloured glow line";
    EXPECT_NEAR(lines[k].alpha(), 0.5f, 1e-6);
    EXPECT_EQ(lines[k + 1].color, 0xFFFFFFu) << "under a white core";
    EXPECT_EQ(lines[k + 1].alpha(), 1.0f);
    EXPECT_NEAR(lines[k].v[6], 0.18f, 1e-6);
    EXPECT_NEAR(lines[k + 1].v[6], 0.05f, 1e-6);
    if (k > 0) {
      // Compares this segment's starting x with the ending x of the core before it; a gap here
      // would show as a broken bolt.
      EXPECT_EQ(lines[k].v[0], lines[k - 1].v[3]) << "segment by segment";
    }
  }
  EXPECT_NEAR(lines[0].y(), 2.35f, 1e-6) << "from the cloud";
  // The strike glow is pushed after the bolt's lines, so it is the last shape whenever a flash is
  // on.
  const Shape& strike = flashing.back();
  EXPECT_EQ(strike.style, kGlowFlat);
  EXPECT_NEAR(strike.alpha(), 0.6f, 1e-6);
  const Shape& last = lines.back();
  EXPECT_EQ(last.v[4], 0.0f) << "on the ground";
  EXPECT_NEAR(last.v[3], strike.x(), 1e-6) << "at the strike, without jitter";
  EXPECT_NEAR(last.v[5], strike.z(), 1e-6);
  const double reach = std::hypot(strike.x(), strike.z());
  EXPECT_GE(reach, 0.6 - 1e-6);
  EXPECT_LE(reach, 0.9 + 1e-6);
}

TEST(AuraRaincloud, TwoCloudsAtOneTimeShowTheSameCloudAndBolt) {
  // The first three times fall inside a flash, at 0.05, 0.1 and 0.01 s into their cycles; 40 s is
  // 2.8 s into its cycle and covers the cloud without a bolt.
  for (const float time : {0.05f, 3.2f, 9.31f, 40.0f}) {
    EXPECT_EQ(cloud_at(time, 1), cloud_at(time, 99)) << time;
  }
  // Within one flash the ends stay put while the zigzag changes.
  const auto a = cloud_at(3.1f + 0.01f);
  const auto b = cloud_at(3.1f + 0.1f);
  EXPECT_EQ(a.back().x(), b.back().x());
  // Shape 17 is the first bolt line and 19 the glow line of the second segment, so x at 19 is the
  // first inner joint, which may move while the ends may not.
  EXPECT_EQ(a[17].x(), b[17].x()) << "the same start";
  EXPECT_NE(a[19].x(), b[19].x());
  EXPECT_NE(cloud_at(0.01f).back().x(), a.back().x()) << "a new bolt each cycle";
  // Ticking the raindrops draws from the aura's generator alone.
  const AuraRef one = seeded(kRaincloud, 1);
  const AuraRef two = seeded(kRaincloud, 2);
  for (int i = 0; i < 10; ++i) {
    one->tick(aura_test::look(1, 1), aura_test::kFrame);
    two->tick(aura_test::look(1, 1), aura_test::kFrame);
  }
  // Different seeds must first be shown to give different rain, or the equality of the two
  // drawings below would prove nothing about the generator.
  EXPECT_NE(one->particles[0]->x, two->particles[0]->x);
  aura_test::ShapeSink first, second;
  draw_raincloud(*one, aura_test::look(1, 1), first);
  draw_raincloud(*two, aura_test::look(1, 1), second);
  EXPECT_EQ(first.shapes, second.shapes);
}

TEST(AuraRaincloud, RaindropsKeepTheirLengthWhateverTheSize) {
  for (const float size : {0.5f, 1.0f, 2.5f}) {
    const AuraRef aura = seeded(kRaincloud, 4);
    // One direct call spawns all drops at once, 38 * 0.5 = 19, and does not move them, so the
    // positions checked below are those at birth.
    tick_raincloud(*aura, 0.5f, size, 1);
    ASSERT_EQ(aura->particles.size(), 19u) << "38 a second";
    for (const ParticleRef& p : aura->particles) {
      EXPECT_EQ(p->variant, kRaindrop);
      EXPECT_EQ(p->size, 0.14f);
      // The height is a float widened to double; a plain 2.3 would not compare equal.
      EXPECT_EQ(p->y, static_cast<double>(2.3f));
      EXPECT_LE(std::hypot(p->x, p->z), 0.5 * size + 1e-5) << "the disc scales";
      EXPECT_LE(p->vy, -4.2f);
      EXPECT_GE(p->vy, -4.8f - 1e-5f);
      // Life is chosen from the fall speed: a drop at 4.2 a second lives about 0.54 s, and from
      // 2.3 it ends at 0.02 above the ground.
      EXPECT_NEAR(p->life * -p->vy, 2.28f, 1e-5) << "to just above the ground";
    }
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
