// Payday and runes: density 0 keeps the carry and the ring shapes, the
// notes' paper and shading, the runes' pulse and the shared stone style.

#include "effects/aura/kinds/payday_runes.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

TEST(AuraPaydayRunes, DensityZeroKeepsTheCarryAndTheShapes) {
  // The runes' 12 are eight runes and four stones. The last column is the whole number of
  // particles in a second, so payday's 3.2 is written as 3.
  const struct {
    AuraKind kind;
    std::size_t quads, sprites;
    std::int32_t per_second;
  } cases[] = {{kPayday, 5, 0, 3}, {kRunes, 0, 12, 7}};
  for (const auto& c : cases) {
    const AuraRef idle = seeded(c.kind, 1);
    // A carry that is not zero shows that density 0 neither spends nor resets the fraction. Adding
    // zero keeps it exactly equal.
    idle->spawn_carry = 0.25f;
    for (int i = 0; i < 60; ++i) idle->tick(aura_test::look(1, 0), aura_test::kFrame);
    EXPECT_EQ(idle->spawn_carry, 0.25f) << int{c.kind};
    EXPECT_TRUE(idle->particles.empty());
    aura_test::ShapeSink sink;
    idle->draw(aura_test::look(1, 0), sink);
    EXPECT_EQ(sink.of(Op::Quad).size(), c.quads) << int{c.kind};
    // Sprites and glows are summed, so the 0 for payday rules out both.
    EXPECT_EQ(sink.of(Op::Sprite).size() + sink.of(Op::Glow).size(), c.sprites) << int{c.kind};
    // At density 1, 3.2 notes and 7 cubes a second.
    const AuraRef busy = seeded(c.kind, 1);
    for (int i = 0; i < 30; ++i) busy->tick(aura_test::look(1, 1), aura_test::kFrame);
    // Thirty frames make one second. Rounding in the carry can hold the last particle back, so one
    // fewer is accepted but never one more.
    EXPECT_GE(busy->spawned, c.per_second - 1) << int{c.kind};
    EXPECT_LE(busy->spawned, c.per_second) << int{c.kind};
  }
  EXPECT_TRUE(aura_test::base_shapes(kSeraph, 0, 1).empty()) << "no shapes for the older kinds";
  EXPECT_EQ(aura_test::base_shapes(kPayday, 0, 1).size(), 5u);
}

TEST(AuraPayday, PaperAndShading) {
  // Colour 0 has its own paper, and the two other colours share a second one.
  const struct {
    std::int32_t color;
    std::uint32_t cell;
  } papers[] = {{0, 454}, {3, 476}, {10, 476}};
  for (const auto& p : papers) {
    // The loop alone would pass with nothing drawn. The five base notes are counted at the end of
    // the previous test.
    for (const Shape& note : aura_test::base_shapes(kPayday, 1.7f, 1.2f, p.color)) EXPECT_EQ(note.style, p.cell);
  }
  // A note is darkest when turned by a quarter, where its channels drop from 255 to 158, and back
  // at full brightness after half a turn. The shade must therefore ignore which side faces the
  // viewer.
  const struct {
    float rot;
    std::uint32_t shade;
  } notes[] = {{0, 0xFFFFFF}, {1.5707964f, 0x9E9E9E}, {3.1415927f, 0xFFFFFF}};
  for (const auto& n : notes) {
    const AuraRef aura = seeded(kPayday, 1);
    // The note is at age 1 of 3, where it is neither fading in nor out, so the alpha below must be
    // exactly 1.
    const ParticleRef p = aura_test::put(*aura, 42, 0.2, 1.5, 0, 1, 3);
    p->rot = n.rot;
    aura_test::ShapeSink sink;
    draw_particle(*aura, *p, 1, 0, 0.2f, 1.5f, 0, 1.0f / 3, sink);
    ASSERT_EQ(sink.shapes.size(), 1u);
    EXPECT_EQ(sink.shapes[0].color, n.shade) << n.rot;
    EXPECT_EQ(sink.shapes[0].style, 454);
    EXPECT_EQ(sink.shapes[0].alpha(), 1.0f);
  }
  EXPECT_EQ(note_material(0), 42);
  EXPECT_EQ(note_material(7), 60);
}

TEST(AuraRunes, RunesPulseAndTheStonesCircle) {
  // Rune 0 peaks where 2.4 t = pi / 2 and is dark where the sine is negative.
  const struct {
    float time;
    float pulse;
  } cases[] = {{1.5707964f / 2.4f, 1}, {2.0f, 0}, {0.3f, std::sin(0.72f)}};
  // At 2.0 the sine of 4.8 is negative and counts as 0, leaving an alpha of 0.5. At 0.3 the pulse
  // is about 0.659, and 0.659 squared x 0.5 + 0.5 gives 0.717.
  for (const auto& c : cases) {
    // Serves only as an argument for particle_color, so it gets the same time as the drawn shapes.
    const AuraRef aura = seeded(kRunes, 1);
    aura->time = c.time;
    const auto shapes = aura_test::base_shapes(kRunes, c.time, 1.3f, 3);
    ASSERT_EQ(shapes.size(), 12u);
    const Shape& rune = shapes[0];
    EXPECT_EQ(rune.op, Op::Sprite);
    EXPECT_EQ(rune.style, 303);
    EXPECT_NEAR(rune.alpha(), c.pulse * c.pulse * 0.5f + 0.5f, 1e-5f) << c.time;
    // Comparing floats exactly is fine because 0 and 1 are written in the table. The third row
    // meets neither condition and checks the alpha, the places and the styles.
    if (c.pulse == 0) {
      EXPECT_EQ(rune.color, particle_color(*aura, 3, 1, 0)) << "unlifted, the far end";
    }
    if (c.pulse == 1) {
      EXPECT_EQ(rune.color, lift_color(particle_color(*aura, 3, 0, 0), 0.5f)) << "halfway to white";
    }
    EXPECT_NEAR(std::hypot(rune.x(), rune.z()), 0.62f * 1.3f, 1e-5f);
    // Eight runes share six styles, so runes 6 and 7 show 303 and 304 again.
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(shapes[k].style, 303 + static_cast<std::int64_t>(k % 6));
    const std::int64_t stones[] = {1072, 1074, 1076, 1072};
    for (std::size_t s = 0; s < 4; ++s) {
      // The stones follow the eight runes at indices 8 to 11. Their circle of 0.754 lies just
      // inside the runes' 0.806 at this size.
      EXPECT_EQ(shapes[8 + s].style, stones[s]);
      EXPECT_NEAR(std::hypot(shapes[8 + s].x(), shapes[8 + s].z()), 0.58f * 1.3f, 1e-5f);
    }
  }
}

TEST(AuraRunes, CubesRiseToTheChest) {
  const AuraRef aura = seeded(kRunes, 9);
  for (int i = 0; i < 30; ++i) aura->tick(aura_test::look(1, 1), aura_test::kFrame);
  ASSERT_FALSE(aura->particles.empty());
  for (const ParticleRef& p : aura->particles) {
    EXPECT_EQ(p->variant, 40);
    EXPECT_EQ(p->spin, 1.1f) << "the height it rises to";
    aura_test::ShapeSink sink;
    draw_particle(*aura, *p, 1, 0, static_cast<float>(p->x), static_cast<float>(p->y), static_cast<float>(p->z),
                  p->age / p->life, sink);
    // A cube that has just been emitted, at age 0, draws nothing at all, so the style below is
    // read only if something was pushed.
    EXPECT_EQ(sink.of(Op::Quad).size(), p->age > 0 ? 6u : 0u) << "a box of six faces";
    if (!sink.shapes.empty()) {
      // The style carries more than the cell number, so the low 16 bits are compared on their own.
      EXPECT_EQ(sink.shapes[0].style & 0xFFFF, 452);
    }
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
