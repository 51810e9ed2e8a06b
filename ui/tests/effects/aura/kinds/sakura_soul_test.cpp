// Sakura and soul: the petals, blossoms and wind streams; the motes, the
// wisps with their tails and the candle flames.

#include "effects/aura/kinds/sakura_soul.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

// Calling the kind's tick directly only spawns petals; it does not move them. The height and ring
// checks therefore see places at birth, even after 300 frames.
TEST(AuraSakuraSoul, PetalsSpinFastEitherWay) {
  const AuraRef aura = seeded(kSakura, 2);
  for (int i = 0; i < 300; ++i) tick_sakura(*aura, aura_test::kFrame, 1.2f, 1);
  EXPECT_NEAR(aura->spawned, 240, 1) << "24 petals a second";
  int left = 0, right = 0;
  for (const ParticleRef& p : aura->particles) {
    EXPECT_EQ(p->variant, 8);
    // The spin's size and its direction vary separately: the size stays within 2 to 5 and the sign
    // may be either, so no petal hangs almost still.
    EXPECT_GE(std::abs(p->spin), 2.0f) << "never between -2 and 2";
    EXPECT_LE(std::abs(p->spin), 5.0f);
    (p->spin > 0 ? right : left) += 1;
    EXPECT_GE(p->y, 0.0);
    EXPECT_LE(p->y, 0.5);
    const double r = std::hypot(p->x, p->z);
    // The ring scales with the size: at 1.2 it runs from 0.54 to 1.14.
    EXPECT_GE(r, 0.45 * 1.2 - 1e-5);
    EXPECT_LE(r, 0.95 * 1.2 + 1e-5);
    EXPECT_GE(p->vy, 0.4f);
  }
  // Of about 240 petals, each direction must get more than a quarter, which leaves room for chance
  // but catches a sign that is stuck.
  EXPECT_GT(left, 60);
  EXPECT_GT(right, 60);
}

TEST(AuraSakuraSoul, BlossomsTurnOnTheGroundAndStreamsFadeAtTheirEnds) {
  const AuraRef aura = seeded(kSakura, 1);
  // Setting the time by hand leaves the aura without particles, so the sprites and lines counted
  // below come from the blossoms and streams alone.
  aura->time = 0.3f;
  aura_test::ShapeSink sink;
  draw_sakura(*aura, aura_test::look(1, 1), sink);
  const auto petals = sink.of(Op::Sprite);
  ASSERT_EQ(petals.size(), 45u) << "nine blossoms of five petals";
  for (const Shape& s : petals) {
    EXPECT_EQ(s.style, 0x108);
    EXPECT_NEAR(std::hypot(s.x(), s.z()), 0.8, 0.045 + 1e-5);
  }
  const auto lines = sink.of(Op::Line);
  ASSERT_EQ(lines.size(), 36u);
  // Three streams of twelve lines each put their last lines at 11, 23 and 35. The recording sink
  // keeps these invisible lines, which is why all 36 are counted here.
  for (std::size_t k = 11; k < 36; k += 12) EXPECT_LT(lines[k].alpha(), 1e-6) << "the last line of a stream";
  // The list drops the last line of each stream, nothing else of them here.
  aura_test::CardCamera camera = aura_test::card_camera(160, 120);
  draw_sakura(*aura, aura_test::look(1, 1), camera.list);
  std::size_t shown = 0;
  // The camera's list also receives the blossoms, so only line commands count: 36 - 3 = 33.
  for (const DrawCmd& c : camera.list.cmds) shown += c.kind == DrawKind::Line ? 1 : 0;
  EXPECT_EQ(shown, 33u);
  // A stream at the bottom of its climb is invisible as a whole.
  aura->time = 0;
  aura_test::ShapeSink start;
  draw_sakura(*aura, aura_test::look(1, 1), start);
  const auto first = start.of(Op::Line);
  // Only the first stream's twelve lines are checked at time 0.
  for (std::size_t k = 0; k < 12; ++k) EXPECT_LT(first[k].alpha(), 1e-6);
}

TEST(AuraSakuraSoul, MotesRiseFromARingOnTheGround) {
  const AuraRef aura = seeded(kSoul, 4);
  for (int i = 0; i < 300; ++i) tick_soul(*aura, aura_test::kFrame, 1, 1);
  EXPECT_NEAR(aura->spawned, 140, 1) << "14 motes a second";
  for (const ParticleRef& p : aura->particles) {
    // Exact equality holds because a mote is placed at 0.1 and not moved by this tick.
    EXPECT_EQ(p->y, static_cast<double>(0.1f));
    const double r = std::hypot(p->x, p->z);
    EXPECT_GE(r, 0.55 - 1e-5);
    EXPECT_LE(r, 0.7 + 1e-5);
    EXPECT_GE(p->vy, 0.6f);
  }
}

// A second generator with the same seed repeats the draws in step. Adding, removing or reordering
// a draw in the spawn code shifts each later value and fails here.
TEST(AuraSakuraSoul, AMotesPhaseIsDrawnBetweenItsPlaceAndItsRise) {
  const AuraRef aura = seeded(kSoul, 9);
  EffectRandom replay(9);
  // At 14 motes a second, a tick of 1/14 s yields exactly one mote, so the replay has a single
  // spawn to follow.
  tick_soul(*aura, 1.0f / 14, 1, 1);
  ASSERT_EQ(aura->particles.size(), 1u);
  const AuraParticle& p = *aura->particles[0];
  for (int i = 0; i < 4; ++i) (void)replay.next_float();  // angle, distance, life, size
  EXPECT_EQ(p.phase, replay.next_float());
  // The factor is what 1 - 0.6 gives in float arithmetic. The comparison is exact, so writing 0.4
  // could differ in the last bit.
  EXPECT_EQ(p.vy, replay.next_float() * 0.39999998f + 0.6f);
}

TEST(AuraSakuraSoul, WispsTrailTheirOwnPathAndTurnInTurn) {
  const float size = 1.3f;
  for (const std::int32_t m : {3, 6}) {
    for (std::int32_t w = 0; w < m; ++w) {
      const auto p = wisp_point(w, m, size, 2.0f);
      const auto q = wisp_point(w, m, size, 2.01f);
      // The cross product of two places 0.01 s apart is positive when the angle grows from x
      // toward z; even wisps must turn that way and odd ones the other.
      const float turn = p[0] * q[2] - p[2] * q[0];
      EXPECT_EQ(turn > 0, w % 2 == 0) << "wisp " << w << " of " << m;
      EXPECT_GE(p[1], 0.3f);
      EXPECT_LE(p[1], 1.6f);
    }
  }
  const AuraRef aura = seeded(kSoul, 1);
  aura->time = 4;
  aura_test::ShapeSink sink;
  draw_soul(*aura, aura_test::look(size, 1), sink);
  // Density 1 gives four wisps of fifteen shapes each, and eighteen candle flames come last: 60 +
  // 1 + 18 = 79.
  ASSERT_EQ(sink.shapes.size(), 4u * 15 + 1 + 18);
  // Wisp 0's oldest tail point is where its head was 0.54 s before, a little higher.
  const auto back = wisp_point(0, 4, size, 4 + 12 * -0.045f);
  EXPECT_EQ(sink.shapes[0].op, Op::Sprite);
  EXPECT_NEAR(sink.shapes[0].x(), back[0], 1e-6);
  EXPECT_NEAR(sink.shapes[0].y(), back[1] + 12 * 0.012f, 1e-6);
  // Tail points are pushed oldest first, so index 11 is the one nearest the head at 12.
  EXPECT_LT(sink.shapes[0].alpha(), sink.shapes[11].alpha()) << "fading toward its end";
  const auto head = wisp_point(0, 4, size, 4);
  EXPECT_NEAR(sink.shapes[12].x(), head[0], 1e-6);
  EXPECT_EQ(sink.shapes[13].style, 0x20a) << "the flame";
  EXPECT_NEAR(sink.shapes[13].y(), head[1] + 0.05f * size, 1e-6);
  for (std::size_t i = sink.shapes.size() - 18; i < sink.shapes.size(); ++i) {
    const Shape& flame = sink.shapes[i];
    EXPECT_EQ(flame.style, 0x20a);
    EXPECT_NEAR(std::hypot(flame.x(), flame.z()), 0.62f * size, 1e-5);
    // v[3] is the sprite's size; the centre is lifted by 0.8 of it so that the flame rises from
    // the ground.
    EXPECT_NEAR(flame.y(), flame.v[3] * 0.8f, 1e-6) << "a flame stands on the ground";
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
