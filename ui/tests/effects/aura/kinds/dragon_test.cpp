// Dragon: the two orbits, the fire ahead of each snout and the embers on
// their paths, the body's commands and the head pointing along the motion.

#include "effects/aura/kinds/dragon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

using Vec = std::array<float, 3>;

// The differences are taken in double, since x, y and z come as doubles from the particles, so
// that rounding stays well below the 1e-5 the tests allow.
double dist(const Vec& a, double x, double y, double z) {
  return std::sqrt((a[0] - x) * (a[0] - x) + (a[1] - y) * (a[1] - y) + (a[2] - z) * (a[2] - z));
}

// Where the snout line of a dragon's body draw starts: after 42 segments of
// three, 19 ridge sparkles and three fin lines.
constexpr std::size_t kSnout = 42 * 3 + 19 + 3;

TEST(AuraDragon, TheTwoCircleOnOppositeSidesBobbingInOppositeSenses) {
  const struct {
    float t;
  } cases[] = {{0}, {1.3f}, {7.9f}};
  for (const auto& c : cases) {
    const Vec light = dragon_pos(0, c.t, 1.5f);
    const Vec dark = dragon_pos(1, c.t, 1.5f);
    const double a0 = std::atan2(light[2], light[0]);
    const double a1 = std::atan2(dark[2], dark[0]);
    // Opposite places differ by pi, but the raw difference of two atan2 results may be off by a
    // full turn. The remainder brings it to -pi..pi, and the absolute value is needed because a
    // half turn can come out with either sign.
    EXPECT_NEAR(std::abs(std::remainder(a1 - a0, 2 * std::numbers::pi)), std::numbers::pi, 1e-5) << c.t;
    for (const Vec& p : {light, dark}) {
      const double r = std::hypot(p[0], p[2]);
      EXPECT_GE(r, 1.5 * 0.82 - 1e-5);
      EXPECT_LE(r, 1.5 * 1.08 + 1e-5);
      // Only the radius grows with the size, here to between 1.23 and 1.62. The height is 1.05
      // with a swing of 0.45 and a smaller one of 0.12 whatever the size, so it stays within 0.48
      // and 1.62.
      EXPECT_GE(p[1], 1.05 - 0.45 - 0.12 - 1e-5);
      EXPECT_LE(p[1], 1.05 + 0.45 + 0.12 + 1e-5);
    }
  }
  EXPECT_NEAR(dragon_pos(0, 0, 1)[1], 1.05f, 1e-6);
  EXPECT_NEAR(dragon_pos(1, 0, 1)[1], 1.05f + std::sin(2.0f) * 0.12f, 1e-6);
}

// Half a second at nine a second is 4.5, so each dragon makes four and carries the rest. The tag
// holds the dragon's index, and it is asserted before use because it indexes the two counters.
TEST(AuraDragon, FireLeavesEachSnoutAheadOfTheHead) {
  for (const float size : {1.0f, 1.7f}) {
    const AuraRef aura = seeded(kDragon, 2);
    aura->time = 2.2f;
    tick_dragon(*aura, 0.5f, size, 1);
    std::size_t fire[2] = {0, 0};
    for (const ParticleRef& p : aura->particles) {
      if (p->variant != 0) continue;
      ASSERT_TRUE(p->tag == 0 || p->tag == 1);
      ++fire[p->tag];
      const Vec head = dragon_pos(p->tag, 2.2f, size);
      // The heading is taken from where the dragon was 0.06 s earlier. A positive dot product with
      // it shows the fire is in front of the head; the distance alone would also accept a point
      // behind it.
      const Vec behind = dragon_pos(p->tag, 2.2f - 0.06f, size);
      EXPECT_NEAR(dist(head, p->x, p->y, p->z), 0.15 * size, 1e-5) << "0.15 S ahead";
      // Ahead, along the heading.
      const double ahead = (p->x - head[0]) * (head[0] - behind[0]) + (p->y - head[1]) * (head[1] - behind[1]) +
                           (p->z - head[2]) * (head[2] - behind[2]);
      EXPECT_GT(ahead, 0.0);
      EXPECT_GE(p->life, 0.5f);
      EXPECT_LE(p->life, 0.8f);
    }
    EXPECT_EQ(fire[0], 4u) << "nine a second each";
    EXPECT_EQ(fire[1], 4u);
  }
}

TEST(AuraDragon, EmbersFallFromEitherDragonsPath) {
  const AuraRef aura = seeded(kDragon, 3);
  aura->time = 5;
  // Ten seconds in one step give 6 x 10 = 60 embers, enough for both dragons to be picked. The
  // velocities checked are those given at the start, straight down at 0.05 to 0.2 a second. The
  // lowest height allowed is the bottom of the orbit, 1.05 - 0.57 = 0.48.
  tick_dragon(*aura, 10.0f, 1, 1);
  std::set<std::int32_t> tags;
  std::size_t embers = 0;
  for (const ParticleRef& p : aura->particles) {
    if (p->variant != 11) continue;
    ++embers;
    tags.insert(p->tag);
    EXPECT_LE(p->vy, -0.05f);
    EXPECT_GE(p->vy, -0.2f);
    EXPECT_GE(p->y, 1.05 - 0.57 - 1e-5) << "on a dragon's height band";
    EXPECT_EQ(p->vx, 0.0f);
  }
  EXPECT_EQ(embers, 60u) << "six a second";
  EXPECT_EQ(tags, (std::set<std::int32_t>{0, 1}));
}

// The snout is found by its fixed index, 42 x 3 + 19 + 3 = 148, with the first eye right after it.
// Any change to the number of segments, sparkles or fin lines must be carried over to kSnout.
TEST(AuraDragon, OneBodyIs165CommandsWithItsSnoutAlongTheMotion) {
  for (const float t : {0.4f, 3.0f, 11.7f}) {
    for (const std::int32_t d : {0, 1}) {
      const AuraRef aura = seeded(kDragon, 1);
      aura->time = t;
      aura_test::ShapeSink sink;
      draw_dragon_body(*aura, 0, sink, d, 1.2f);
      ASSERT_EQ(sink.shapes.size(), 165u);
      const Shape& snout = sink.shapes[kSnout];
      ASSERT_EQ(snout.op, Op::Line);
      EXPECT_NEAR(snout.v[6], 0.12f, 1e-6) << "0.1 S wide";
      const Vec head = dragon_pos(d, t, 1.2f);
      EXPECT_EQ(snout.x(), head[0]);
      EXPECT_EQ(snout.y(), head[1]);
      const Vec next = dragon_pos(d, t + 0.01f, 1.2f);
      const double mx = next[0] - head[0], my = next[1] - head[1], mz = next[2] - head[2];
      const double sx = snout.v[3] - snout.x(), sy = snout.v[4] - snout.y(), sz = snout.v[5] - snout.z();
      const double cosine =
          (mx * sx + my * sy + mz * sz) / (std::sqrt(mx * mx + my * my + mz * mz) * std::sqrt(sx * sx + sy * sy + sz * sz));
      // The motion is measured over the next 0.01 s, and a cosine above 0.9 allows about 26
      // degrees between it and the snout, as the path is curved. The snout's length, 0.15 sizes,
      // is also the distance at which the fire starts, so the flames leave from its tip.
      EXPECT_GT(cosine, 0.9) << "t " << t << " dragon " << d;
      EXPECT_NEAR(std::sqrt(sx * sx + sy * sy + sz * sz), 0.15 * 1.2, 1e-5);
      // The eyes follow: the light dragon's amber, the dark one's white.
      const Shape& eye = sink.shapes[kSnout + 1];
      EXPECT_EQ(eye.style, 11);
      EXPECT_EQ(eye.color, d == 0 ? 0xFFB02Eu : 0xFFFFFFu);
    }
  }
}

TEST(AuraDragon, TheDarkDragonsCoreStaysNearlyBlackInTheRainbow) {
  const AuraRef aura = seeded(kDragon, 1);
  for (const float t : {0.0f, 2.5f, 6.1f}) {
    aura->time = t;
    aura_test::ShapeSink sink;
    draw_dragon_body(*aura, 10, sink, 1, 1);
    std::size_t cores = 0;
    for (const Shape& s : sink.shapes) {
      // The core lines are told from the rest of the body by their alpha of 0.95. The count of 42
      // after the loop, one for each segment, makes sure the colour check was not passed simply
      // because no line matched.
      if (s.op != Op::Line || s.alpha() != 0.95f) continue;
      ++cores;
      for (const int shift : {16, 8, 0}) EXPECT_LE((s.color >> shift) & 0xFF, 41u) << std::hex << s.color;
    }
    EXPECT_EQ(cores, 42u);
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
