// Bloom: fireflies and petals, the stems' growth, leaves, flower and fade
// over their cycle, and the ground motes.

#include "effects/aura/kinds/bloom.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// Draws stem 0 alone on a new aura. For this stem the time is also its phase in the cycle, which
// lets the tests below pass a phase directly.
std::vector<Shape> stem_at(float time, std::int32_t color = 0) {
  const AuraRef aura = seeded(kBloom, 1);
  aura->time = time;
  aura_test::ShapeSink sink;
  draw_bloom_stem(*aura, aura_test::look(1, 1, color), 0, sink);
  return sink.shapes;
}

std::vector<Shape> glows_of_style(const std::vector<Shape>& shapes, std::uint32_t style) {
  std::vector<Shape> out;
  for (const Shape& s : shapes)
    if (s.op == Op::Glow && s.style == style) out.push_back(s);
  return out;
}

// Ninety frames are three seconds, so eight a second give 24, or one off through the carried
// fraction. The second aura gets a single long step at density 40, 8 x 40 = 320 particles, enough
// for the share of petals to settle near 0.3; the fixed seed makes the result the same on each
// run.
TEST(AuraBloom, EightFirefliesAndPetalsASecondThreeInTenPetals) {
  const AuraRef aura = seeded(kBloom, 2);
  for (int i = 0; i < 90; ++i) tick_bloom(*aura, aura_test::kFrame, 1, 1);
  EXPECT_NEAR(aura->spawned, 24, 1);
  const AuraRef many = seeded(kBloom, 3);
  tick_bloom(*many, 1, 1, 40);
  ASSERT_EQ(many->particles.size(), 320u);
  EXPECT_NEAR(aura_test::share_of(*many, 4), 0.3, 0.06) << "petals";
  for (const ParticleRef& p : many->particles) {
    if (p->variant == 4) {
      EXPECT_LT(p->vy, -0.15f + 1e-6f) << "petals sink";
      EXPECT_GE(p->life, 2.6f);
    } else {
      EXPECT_EQ(p->variant, 0);
      EXPECT_EQ(p->vy, 0.0f);
    }
    const double r = std::hypot(p->x, p->z);
    EXPECT_GE(r, 0.55 - 1e-6);
    EXPECT_LT(r, 1.05 + 1e-6);
  }
}

// The stem reaches its 30 segments at phase 4, so phase 2 has 15, and phase 0 still draws one. The
// flower then opens over 0.8, which makes it half open at 4.4, and the fade runs from 5.8 to the
// end of the cycle at 7, which leaves half at 6.4.
TEST(AuraBloom, AStemGrowsFlowersAndFadesOverItsCycle) {
  const struct {
    float phase;
    std::size_t segments;
    std::vector<float> leaf_heights;  // u x 2 + 0.04 + 0.03 of the leaves at j = 3, 6 ...
    std::size_t flower;               // petals and heart
    float open;
    float fade;
  } cases[] = {
      {0, 1, {}, 0, 0, 1},
      {2, 15, {3, 6, 9, 12}, 0, 0, 1},
      {4.4f, 30, {3, 6, 9, 12, 15, 18, 21, 24, 27}, 6, 0.5f, 1},
      {6.4f, 30, {3, 6, 9, 12, 15, 18, 21, 24, 27}, 6, 1, 0.5f},
  };
  for (const auto& c : cases) {
    const std::vector<Shape> shapes = stem_at(c.phase);
    std::vector<Shape> lines;
    for (const Shape& s : shapes)
      if (s.op == Op::Line) lines.push_back(s);
    ASSERT_EQ(lines.size(), c.segments) << c.phase;
    for (const Shape& l : lines) EXPECT_NEAR(l.alpha(), c.fade, 1e-5) << c.phase;
    const std::vector<Shape> leaves = glows_of_style(shapes, kGlowEllipse);
    ASSERT_EQ(leaves.size(), c.leaf_heights.size()) << c.phase;
    // Leaves sit on every third segment from j = 3 up to the last one drawn, j = 14 at phase 2, so
    // the fourth and last is at 12. The leaf at j = 3 has the height 3 / 30 x 2 + 0.07 = 0.27.
    for (std::size_t k = 0; k < leaves.size(); ++k)
      EXPECT_NEAR(leaves[k].y(), c.leaf_heights[k] / 30 * 2 + 0.07f, 1e-5) << c.phase;
    const std::vector<Shape> petals = glows_of_style(shapes, kGlowRound);
    const std::vector<Shape> hearts = glows_of_style(shapes, kGlowSparkle);
    EXPECT_EQ(petals.size() + hearts.size(), c.flower) << c.phase;
    // Without a flower there is no heart, and hearts[0] below would read past the end of an empty
    // vector.
    if (c.flower == 0) continue;
    const Shape& tip = lines.back();
    for (const Shape& petal : petals) {
      // The petals lie in a circle about the end of the last segment, and both the circle and the
      // petals grow with the opening: at 0.5 the circle's radius is 0.035 and a petal's size 0.03.
      EXPECT_NEAR(std::hypot(petal.x() - tip.v[3], petal.z() - tip.v[5]), 0.07 * c.open, 1e-5) << c.phase;
      EXPECT_NEAR(petal.v[3], 0.06 * c.open, 1e-5);
      EXPECT_NEAR(petal.alpha(), 0.95 * c.fade, 1e-5);
    }
    EXPECT_NEAR(hearts[0].v[3], 0.05 * c.open, 1e-5);
    EXPECT_EQ(hearts[0].color, 0xFFF4A0u);
  }
  EXPECT_TRUE(stem_at(6.9999f).size() > 0) << "still fading";
}

TEST(AuraBloom, LeavesTakeFiveGreensWithoutALookColour) {
  const std::vector<Shape> leaves = glows_of_style(stem_at(4.5f), kGlowEllipse);
  ASSERT_EQ(leaves.size(), 9u);
  // j = 3, 6, 9, 12, 15: j mod 5 = 3, 1, 4, 2, 0.
  const std::uint32_t greens[] = {0x84D663, 0x56BB52, 0x9BE36B, 0x6DC95B, 0x3FAE4A};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(leaves[k].color, greens[k]) << std::hex << leaves[k].color;
  const AuraRef aura = seeded(kBloom, 1);
  const std::vector<Shape> tinted = glows_of_style(stem_at(4.5f, 4), kGlowEllipse);
  EXPECT_EQ(tinted[0].color, particle_color(*aura, 4, 0.2f, 3.0f));
  // The stem runs from dark green at the root to the palette's colour.
  const std::vector<Shape> shapes = stem_at(4.5f);
  EXPECT_EQ(shapes.front().color, 0x328034u);
  // The flower's six shapes come last, so the seventh from the end is segment 29. It has no leaf
  // after it, since 29 is not a multiple of 3.
  EXPECT_EQ(shapes[shapes.size() - 7].color, 0x9BE36Bu) << "the top segment, before the flower";
}

TEST(AuraBloom, GroundGlowThreeStemsAndEightMotes) {
  const AuraRef aura = seeded(kBloom, 1);
  aura->time = 0.3f;
  aura_test::ShapeSink sink;
  draw_bloom(*aura, aura_test::look(1.5f, 1), sink);
  EXPECT_EQ(sink.shapes.front().style, kGlowFlat);
  std::vector<Shape> motes;
  // The motes are drawn last, so they are taken from the end; this holds however many shapes the
  // three stems have at this time. Their circle grows with the size, to 1.125 here, while their
  // height stays at 0.06.
  for (std::size_t k = sink.shapes.size() - 8; k < sink.shapes.size(); ++k) motes.push_back(sink.shapes[k]);
  for (const Shape& m : motes) {
    EXPECT_EQ(m.style, kGlowSparkle);
    EXPECT_EQ(m.y(), 0.06f);
    EXPECT_NEAR(std::hypot(m.x(), m.z()), 0.75 * 1.5, 1e-5);
    EXPECT_GE(m.alpha(), 0.0f);
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
