// Festive and seraph: the snowfall and the tree's garland, bulbs,
// ornaments and star; the feathers and sparkles and the halo's shapes.

#include "effects/aura/kinds/festive_seraph.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// Draws the tree without any tick, so there are no snowflakes among the shapes. They come in a
// fixed order: the floor glow, 48 garland segments, 17 bulbs, 12 shapes for the ornaments, then
// the star and its halo.
std::vector<Shape> festive(float size, float density, std::int32_t color, float time = 1.7f) {
  const AuraRef aura = seeded(kFestive, 1);
  aura->time = time;
  aura_test::ShapeSink sink;
  draw_festive(*aura, aura_test::look(size, density, color), sink);
  return sink.shapes;
}

// Picks out parts by their exact size, which is the width v[6] for a line and v[3] for a glow.
// This works only where the parts have different sizes, and the sizes asked for below are those at
// look size 1.
std::vector<Shape> sized(const std::vector<Shape>& shapes, Op op, float size) {
  std::vector<Shape> out;
  for (const Shape& s : shapes)
    if (s.op == op && s.v[op == Op::Line ? 6 : 3] == size) out.push_back(s);
  return out;
}

// The height is 2.025 x size but never below 1.9125. Size 0.94 would give 1.9035 and is raised to
// the limit, size 1 is just above it, and even size 0 keeps the star on the head.
TEST(AuraFestiveSeraph, TheStarSitsOnTheHeadUntilTheTreeGrows) {
  const struct {
    float size;
    float top;
  } cases[] = {{1, 2.025f}, {0.94f, 1.9125f}, {0.5f, 1.9125f}, {0, 1.9125f}, {2, 4.05f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(festive_star_height(c.size), c.top, 1e-6) << c.size;
    const auto shapes = festive(c.size, 1, 0);
    const Shape& star = shapes[shapes.size() - 2];
    EXPECT_EQ(star.style, kGlowSparkle);
    EXPECT_NEAR(star.y(), c.top, 1e-6) << c.size;
    EXPECT_EQ(shapes.back().y(), star.y()) << "its halo with it";
  }
}

// The density is for the snow and must leave the tree alone, so each value gives the same 80
// shapes. A bulb hangs at every third point of the garland, 0, 3 and so on up to 48, which makes
// 17 for 48 segments. The radius narrows from 0.735 at the floor to 0.42 at the top.
TEST(AuraFestiveSeraph, TheGarlandHasItsSegmentsAndBulbsAtAnyDensity) {
  for (const float density : {0.0f, 1.0f, 2.0f, 7.0f}) {
    const auto shapes = festive(1, density, 0);
    const auto segments = sized(shapes, Op::Line, 0.03f);
    const auto bulbs = sized(shapes, Op::Glow, 0.07f);
    EXPECT_EQ(segments.size(), 48u) << density;
    ASSERT_EQ(bulbs.size(), 17u) << density;
    EXPECT_EQ(shapes.size(), 1 + 48 + 17 + 12 + 2u);
    EXPECT_NEAR(bulbs.front().y(), 0.15f, 1e-6) << "from the floor";
    EXPECT_NEAR(bulbs.back().y(), 2.05f, 1e-6) << "to the head";
    EXPECT_NEAR(std::hypot(bulbs.front().x(), bulbs.front().z()), 1.05f * 0.7f, 1e-5);
    EXPECT_NEAR(std::hypot(bulbs.back().x(), bulbs.back().z()), 0.6f * 0.7f, 1e-5) << "narrowing";
    for (const Shape& b : bulbs) EXPECT_GE(b.alpha(), 0.45f - 1e-6f) << "a bulb dims but never goes out";
  }
}

TEST(AuraFestiveSeraph, OwnColoursOrTheLooksWithWhiteShines) {
  const auto own = festive(1, 1, 0);
  EXPECT_EQ(own[0].color, 0x3BD16Fu) << "the floor glow takes the palette's second colour";
  const auto bulbs = sized(own, Op::Glow, 0.07f);
  for (std::size_t i = 0; i < bulbs.size(); ++i) EXPECT_EQ(bulbs[i].color, FESTIVE_LIGHTS[i % 4]) << i;
  for (const Shape& s : sized(own, Op::Line, 0.03f)) EXPECT_EQ(s.color, 0x1E7A3Cu);
  const auto ornaments = sized(own, Op::Glow, 0.11f);
  ASSERT_EQ(ornaments.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(ornaments[k].color, k % 2 == 0 ? 0xFF3B3Bu : 0xFFD24Du);
  EXPECT_EQ(own[own.size() - 2].color, 0xFFE27Au);
  EXPECT_EQ(own.back().color, 0xFFD24Du);

  const AuraRef aura = seeded(kFestive, 1);
  // The same time as the default in festive, so that colours worked out here belong to the moment
  // of the drawing.
  aura->time = 1.7f;
  const auto tinted = festive(1, 1, 3);
  const auto tinted_bulbs = sized(tinted, Op::Glow, 0.07f);
  // Bulb 1 sits at garland point 3 of 48, so its hue is 3 / 48.
  EXPECT_EQ(tinted_bulbs[1].color, particle_color(*aura, 3, 1, 3.0f / 48));
  for (const Shape& s : sized(tinted, Op::Line, 0.03f)) EXPECT_NE(s.color, 0x1E7A3Cu);
  EXPECT_EQ(tinted[tinted.size() - 2].color, particle_color(*aura, 3, 0, 0));
  const auto shines = sized(tinted, Op::Glow, 0.04f);
  ASSERT_EQ(shines.size(), 6u);
  for (const Shape& s : shines) EXPECT_EQ(s.color, 0xFFFFFFu);
}

// Three hundred frames are ten seconds, so 100 flakes. They are checked where they were made,
// because tick_festive only adds them: had they been moving at 0.3 a second or faster, the first
// would have sunk by about 3. The radius grows with the size, to between 0.45 and 1.8, while the
// heights do not.
TEST(AuraFestiveSeraph, SnowFallsFromAboveTheHead) {
  const AuraRef aura = seeded(kFestive, 3);
  for (int i = 0; i < 300; ++i) tick_festive(*aura, aura_test::kFrame, 1.5f, 1);
  EXPECT_NEAR(aura->spawned, 100, 1) << "ten flakes a second";
  for (const ParticleRef& p : aura->particles) {
    EXPECT_EQ(p->variant, 1);
    EXPECT_GE(p->y, 2.2);
    EXPECT_LE(p->y, 2.8);
    const double r = std::hypot(p->x, p->z);
    EXPECT_GE(r, 0.3 * 1.5 - 1e-5);
    EXPECT_LE(r, 1.2 * 1.5 + 1e-5);
    EXPECT_LE(p->vy, -0.3f);
    EXPECT_GE(p->vy, -0.55f);
    EXPECT_GE(p->life, 4.0f);
    EXPECT_LE(p->life, 6.0f);
  }
}

TEST(AuraFestiveSeraph, FeathersAndSparklesComeOfTwoAccumulators) {
  const AuraRef aura = seeded(kSeraph, 5);
  for (int i = 0; i < 300; ++i) tick_seraph(*aura, aura_test::kFrame, 1, 1);
  EXPECT_NEAR(aura_test::count_variant(*aura, 7), 32, 1) << "3.2 feathers a second";
  EXPECT_NEAR(aura_test::count_variant(*aura, 11), 90, 1) << "9 sparkles a second";
  for (const ParticleRef& p : aura->particles) {
    if (p->variant == 7) {
      EXPECT_GE(p->y, 2.35);
      EXPECT_LT(p->vy, 0.0f);
      EXPECT_GE(p->spin, 1.5f);
      EXPECT_LE(p->life, 7.0f);
    } else {
      EXPECT_LE(p->y, 2.2 + 1e-6);
      EXPECT_GT(p->vy, 0.0f);
    }
  }
  // One frame can make a feather and no sparkle, or the other way round.
  const struct {
    float feather_carry;
    float sparkle_carry;
    std::size_t feathers;
    std::size_t sparkles;
  } cases[] = {{0.99f, 0, 1, 0}, {0, 0.95f, 0, 1}, {0, 0, 0, 0}};
  // The carries are set by hand so that one step of 0.01 s decides each kind alone. Feathers gain
  // 0.032: 0.99 becomes 1.022 and makes one. Sparkles gain 0.09: 0.95 becomes 1.04 and makes one,
  // while from 0 neither gets there. With one shared accumulator the first two rows could not
  // differ.
  for (const auto& c : cases) {
    const AuraRef one = seeded(kSeraph, 6);
    one->emit_acc[0] = c.feather_carry;
    one->emit_acc[1] = c.sparkle_carry;
    tick_seraph(*one, 0.01f, 1, 1);
    EXPECT_EQ(aura_test::count_variant(*one, 7), c.feathers);
    EXPECT_EQ(aura_test::count_variant(*one, 11), c.sparkles);
  }
}

// Density 0 must not hide the fixed shapes: three for the halo, six gems, 18 rays and two at the
// end, 29 in all. The indices below rely on that order.
TEST(AuraFestiveSeraph, TheHaloRaysAndRingsShowWithoutParticles) {
  for (const float time : {0.0f, 0.9f, 13.3f}) {
    const AuraRef aura = seeded(kSeraph, 1);
    aura->time = time;
    aura_test::ShapeSink sink;
    draw_seraph(*aura, aura_test::look(1, 0), sink);
    ASSERT_EQ(sink.shapes.size(), 3 + 6 + 18 + 2u);
    const Shape& halo = sink.shapes[0];
    EXPECT_EQ(halo.style, 0x105);
    EXPECT_NEAR(halo.v[3], 0.4f, 1e-6);
    EXPECT_NEAR(halo.y(), 2.17f, 0.03f + 1e-6f);
    for (std::size_t i = 3; i < 9; ++i) {
      const Shape& gem = sink.shapes[i];
      EXPECT_EQ(gem.style, 11);
      // The gems lie on the visible ring, which is at 0.74 of the glow's size: 0.4 x 0.74 = 0.296.
      // The ground ring works the other way, its size being the wanted radius 0.9 divided by 0.74.
      EXPECT_NEAR(std::hypot(gem.x(), gem.z()), 0.4f * 0.74f, 1e-6);
      EXPECT_GE(gem.alpha(), 0.4f - 1e-6f);
      EXPECT_LE(gem.alpha(), 1.0f + 1e-6f);
    }
    for (std::size_t i = 9; i < 27; ++i) {
      EXPECT_EQ(sink.shapes[i].op, Op::Line);
      EXPECT_LE(sink.shapes[i].alpha(), 0.075f + 1e-6f) << "soft";
    }
    EXPECT_NEAR(sink.shapes.back().v[3], 0.9f / 0.74f, 1e-6) << "the ground ring";
  }
  // The halo grows only slowly with the size.
  const AuraRef big = seeded(kSeraph, 1);
  aura_test::ShapeSink sink;
  draw_seraph(*big, aura_test::look(2, 1), sink);
  // Doubling the size adds only a fifth to the halo, from 0.4 to 0.48.
  EXPECT_NEAR(sink.shapes[0].v[3], 0.48f, 1e-6);
}

}  // namespace
}  // namespace dori_ui::effects::aura
