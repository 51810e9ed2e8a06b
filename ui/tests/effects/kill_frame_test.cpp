// The frame tail (cube buffer) and the looks of the particle kinds.

#include <gtest/gtest.h>

#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::kill {
namespace {

// One particle of the kind in a fresh effect of `effect_kind`, drawn alone.
std::vector<DrawCmd> draw_one(Kind effect_kind, std::int32_t particle_kind, float age, float life, float seed = 0.5f,
                              float size = 0.2f) {
  // A fresh state per call keeps the cases apart: the look depends only on the two kinds, age,
  // life, seed and size, while fields not set here, such as spin, keep their defaults.
  const FxRef fx = new_state(effect_kind);
  Particle p;
  p.kind = particle_kind;
  p.y = 1;
  p.age = age;
  p.life = life;
  p.seed = seed;
  p.size = size;
  DrawList list;
  draw_particle(*fx, p, 0, list);
  // A member of a local is not moved implicitly on return, so without std::move the vector would
  // be copied.
  return std::move(list.cmds);
}

TEST(KillFrameTail, CubeBufferRefusals) {
  const FxRef fx = new_state(15);
  // The loop index doubles as the colour, so a slot tells which cube it holds: colour 127 in slot
  // 127 shows the first 128 were kept and the last refused, not written over an earlier one.
  for (int i = 0; i < 129; ++i) add_cube(*fx, i, 0, 1, 0, 0.1f, 0.1f, 0.1f, 0, 0);
  EXPECT_EQ(fx->cube_count, 128) << "the 129th cube is dropped";
  EXPECT_EQ(fx->cube_colors[127], 127);
  DrawList list;
  frame_tail(*fx, 0, list);
  EXPECT_EQ(fx->cube_count, 0) << "the tail empties the buffer";
  EXPECT_FALSE(list.cmds.empty());
  // The limit itself is refused: 0.002 in either hx or hy is enough to drop the cube.
  add_cube(*fx, 1, 0, 1, 0, 0.002f, 0.1f, 0.1f, 0, 0);
  add_cube(*fx, 1, 0, 1, 0, 0.1f, 0.002f, 0.1f, 0, 0);
  EXPECT_EQ(fx->cube_count, 0) << "hx or hy of 0.002 is dropped";
  // A marker no cube index can equal. Without it, a 0 left from the previous tail would look like
  // the slot the next tail must write.
  fx->cube_order[0] = -1;
  add_cube(*fx, 1, 0, 1, 0, 0.1f, 0.1f, 0, 0, 0);
  EXPECT_EQ(fx->cube_count, 1) << "hz is not checked";
  DrawList flat;
  frame_tail(*fx, 0, flat);
  EXPECT_EQ(fx->cube_order[0], 0) << "the flat cube goes to the box (whose faces are all edge-on)";
  DrawList empty;
  frame_tail(*fx, 0, empty);
  EXPECT_TRUE(empty.cmds.empty()) << "nothing survives to the next frame";
}

TEST(KillFrameTail, CubesAreDrawnFarthestFirstInAddingOrderOnTies) {
  const FxRef fx = new_state(15);  // facing (0, 1): the eye at (0, 1.7, 6)
  // Distances from the eye are 1, 11 and twice the square root of 37, about 6.08. The order slots
  // hold indices in adding order, so the result is 1, 2, 3, 0.
  add_cube(*fx, 0xAA0000, 0, 1.7f, 5, 0.1f, 0.1f, 0.1f, 0, 0);
  add_cube(*fx, 0x00AA00, 0, 1.7f, -5, 0.1f, 0.1f, 0.1f, 0, 0);
  add_cube(*fx, 0x0000AA, 1, 1.7f, 0, 0.1f, 0.1f, 0.1f, 0, 0);
  add_cube(*fx, 0x0000AA, -1, 1.7f, 0, 0.1f, 0.1f, 0.1f, 0, 0);
  DrawList list;
  frame_tail(*fx, 0, list);
  EXPECT_EQ(fx->cube_order[0], 1) << "the cube at z -5 first";
  EXPECT_EQ(fx->cube_order[1], 2) << "equal distances keep their order";
  EXPECT_EQ(fx->cube_order[2], 3);
  EXPECT_EQ(fx->cube_order[3], 0) << "the nearest last";
}

// The expected fades fit a rise over the first eighth of the life (0.1 / 0.125 = 0.8), a plateau
// up to 0.6 and a fall to zero at the end ((1 - 0.8) / 0.4 = 0.5).
TEST(KillLooks, FadeOfALifeOfOneSecond) {
  // A frost mote (kind 9) shows 0.9 x fade.
  const struct {
    float age;
    float fade;
  } cases[] = {{0.1f, 0.8f}, {0.125f, 1}, {0.3f, 1}, {0.6f, 1}, {0.8f, 0.5f}};
  for (const auto& c : cases) {
    const auto cmds = draw_one(7, 9, c.age, 1.0f);
    ASSERT_EQ(cmds.size(), 1u) << c.age;
    EXPECT_NEAR(cmds[0].alpha, 0.9 * c.fade, 1e-6) << c.age;
  }
  EXPECT_TRUE(draw_one(7, 9, 0, 1.0f).empty()) << "fade 0 at age 0";
  EXPECT_TRUE(draw_one(7, 9, 1.0f, 1.0f).empty()) << "and at the end";
  EXPECT_EQ(draw_one(7, 9, 0.3f, 1.0f, 0.3f)[0].style, 1u) << "seed below 0.4: sparkle";
}

TEST(KillLooks, PuffsSparksDigitsAndCoins) {
  // The same puff at the same age is fainter in one effect than in the other, so a particle's look
  // depends on the effect's kind as well as its own.
  const auto orbital = draw_one(1, 3, 0.5f, 1.0f);
  ASSERT_EQ(orbital.size(), 1u);
  EXPECT_NEAR(orbital[0].alpha, 0.275, 1e-6);
  const auto supernova = draw_one(6, 3, 0.5f, 1.0f);
  ASSERT_EQ(supernova.size(), 1u);
  EXPECT_NEAR(supernova[0].alpha, 0.15, 1e-6);

  const auto spark = draw_one(0, 2, 0, 1.0f);
  ASSERT_EQ(spark.size(), 2u);
  EXPECT_EQ(spark[0].kind, DrawKind::Line);
  EXPECT_EQ(spark[1].color, 0xFFFFFFu) << "a new spark is white";
  EXPECT_EQ(spark[1].style, 11u);
  const auto old_spark = draw_one(0, 2, 0.25f, 1.0f);
  EXPECT_NE(old_spark[1].color, 0xFFFFFFu) << "its own colour from 0.25 s";

  // Seed 0.5: n = trunc(1 + 8 age) switches every 0.125 s.
  const struct {
    // Traced: ages 0.05 and 0.1 give n = 1, ages 0.125 and 0.2 give n = 2, and 0.25 gives n = 3,
    // with glyphs 9, 8 and 9. Both commands of a digit must show the same glyph.
    float age;
    double glyph;
  } digits[] = {{0.05f, 9}, {0.1f, 9}, {0.125f, 8}, {0.2f, 8}, {0.25f, 9}};
  for (const auto& d : digits) {
    const auto cmds = draw_one(5, 8, d.age, 1.0f);
    ASSERT_EQ(cmds.size(), 2u) << d.age;
    EXPECT_EQ(cmds[0].kind, DrawKind::Glyph);
    EXPECT_EQ(cmds[0].param2, d.glyph) << d.age;
    EXPECT_EQ(cmds[1].param2, d.glyph);
  }

  const auto coin = draw_one(14, 18, 0.5f, 1.0f, 0.5f, 0.1f);  // spin 0: full width
  ASSERT_EQ(coin.size(), 1u);
  EXPECT_EQ(coin[0].kind, DrawKind::Quad);
  EXPECT_EQ(coin[0].param2, 44);
}

TEST(KillLooks, GlitchPixelsRocksAndOutsideKinds) {
  const auto pixel = draw_one(5, 7, 0.05f, 1.0f);  // spin 0: awake from the start
  ASSERT_EQ(pixel.size(), 3u);
  // Built by hand because draw_one cannot set the spin, which for this kind holds the waking time.
  const FxRef fx = new_state(5);
  Particle p;
  p.kind = 7;
  p.y = 1;
  p.age = 0.2f;
  p.life = 1;
  p.spin = 0.5f;  // wakes at 0.5 s
  p.size = 0.1f;
  DrawList list;
  draw_particle(*fx, p, 0, list);
  ASSERT_EQ(list.cmds.size(), 3u);
  EXPECT_NEAR(list.cmds[2].alpha, 0.85, 1e-6) << "the white core before waking";
  EXPECT_NEAR(list.cmds[0].alpha, 0.7, 1e-6);
  EXPECT_EQ(list.cmds[2].color, 0xFFFFFFu);
  EXPECT_DOUBLE_EQ(list.cmds[0].x + list.cmds[1].x, 2 * list.cmds[2].x) << "copies either side";

  EXPECT_EQ(draw_one(8, 12, 0.3f, 2.0f).size(), 2u) << "a young rock glows";
  EXPECT_EQ(draw_one(8, 12, 0.5f, 2.0f).size(), 1u) << "from 0.5 s it does not";
  // Kinds 0 and 20 must add no command rather than fall through to some other kind's look.
  EXPECT_TRUE(draw_one(0, 0, 0.3f, 1.0f).empty());
  EXPECT_TRUE(draw_one(0, 20, 0.3f, 1.0f).empty());
}

}  // namespace
}  // namespace dori_ui::effects::kill
