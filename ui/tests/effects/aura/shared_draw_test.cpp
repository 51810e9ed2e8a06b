// The routines the later kinds share: a particle's fade and twinkle, the
// colour lifts, the pale and dragon colours, the flat panel, and the
// shapes entry that kinds before 29 never fill.

#include "effects/aura/shared_draw.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dori/ui/effects/kill.hpp"
#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::seeded;

// Sets just what the fade and the twinkle are tested on; the other fields keep their defaults.
AuraParticle aged(float age, float life, float phase = 0.3f) {
  AuraParticle p;
  p.age = age;
  p.life = life;
  p.phase = phase;
  return p;
}

// Takes one 8-bit channel out of a packed colour: shift 16 is red, 8 green and 0 blue.
int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 255U); }

// Keeps each quad's corners.
class CornerSink final : public DrawSink {
 public:
  // Four corners of x, y, z in push order. The three vectors grow together, so one index describes
  // the same quad in each.
  std::vector<std::array<float, 12>> corners;
  std::vector<std::uint32_t> flags;
  std::vector<std::uint32_t> colors;
  void push_glow(std::uint32_t, std::uint32_t, float, float, float, float, float) override {}
  void push_line(std::uint32_t, float, float, float, float, float, float, float, float) override {}
  void push_glyph(std::int32_t, std::uint32_t, float, float, float, float, float, float, float, float) override {}
  void push_sprite(std::uint32_t, std::uint32_t, float, float, float, float, float, float) override {}
  void push_quad(const java::FloatArray& c, std::uint32_t f, std::uint32_t color, float) override {
    std::array<float, 12> kept{};
    for (int i = 0; i < 12; ++i) kept[static_cast<std::size_t>(i)] = c[i];
    corners.push_back(kept);
    flags.push_back(f);
    colors.push_back(color);
  }
};

// The rise is age x 5 and the fall is remaining life x 2.5, whichever is less, held within 0 and
// 1. With a life of 3, age 0.1 gives 0.5, and the fall starts at 2.6, where 0.4 x 2.5 is just 1.
// At 2.8 the remaining 0.2 gives 0.5 again.
TEST(AuraSharedDraw, FadeRisesHoldsAndFalls) {
  const struct {
    float age;
    float expected;
  } cases[] = {{0, 0}, {0.1f, 0.5f}, {0.2f, 1}, {1.5f, 1}, {2.6f, 1}, {2.8f, 0.5f}, {3, 0}};
  for (const auto& c : cases) EXPECT_NEAR(fade_alpha(aged(c.age, 3), 5, 2.5f), c.expected, 1e-5) << c.age;
  EXPECT_EQ(fade_alpha(aged(4, 3), 5, 2.5f), 0.0f) << "past its life, never below 0";
  EXPECT_EQ(fade_alpha(aged(100, 300), 5, 2.5f), 1.0f) << "never above 1";
}

// The sweep is fine and long enough to come close to both extremes, so the test fails for a wave
// that is too narrow as well as for one that leaves the range. At age 0 and phase 0 the value is
// 0.55, the middle of 0.1 and 1.
TEST(AuraSharedDraw, TwinkleStaysWithinATenthAndOne) {
  float lowest = 1, highest = 0;
  for (float age = 0; age < 20; age += 0.013f) {
    for (const float phase : {0.0f, 0.37f, 0.99f}) {
      const float tw = twinkle(aged(age, 30, phase), 9);
      lowest = std::min(lowest, tw);
      highest = std::max(highest, tw);
    }
  }
  EXPECT_GE(lowest, 0.1f - 1e-6f);
  EXPECT_LE(highest, 1.0f + 1e-6f);
  EXPECT_LT(lowest, 0.11f) << "it reaches down";
  EXPECT_GT(highest, 0.99f) << "and up";
  EXPECT_NEAR(twinkle(aged(0, 1, 0), 9), 0.55f, 1e-6);
}

TEST(AuraSharedDraw, ColourLiftsAndScalesRoundPerChannel) {
  // Each row gives the same start colour to both routines. In the last one a channel of 100 lifts
  // to 100 + 155 x 0.35 = 154.25, which is 0x9A, and scales to 15, which is 0x0F.
  const struct {
    std::uint32_t color;
    float w;
    std::uint32_t lifted;
    float k;
    std::uint32_t scaled;
  } cases[] = {{0x000000, 0.5f, 0x808080, 0.5f, 0x000000},   // 127.5 rounds up
               {0xFF0080, 0, 0xFF0080, 1, 0xFF0080},         // unchanged
               {0x102030, 1, 0xFFFFFF, 0, 0x000000},         // all the way
               {0x0A0B0C, 2, 0xFFFFFF, 0.5f, 0x050606},      // a weight past 1 is 1; 5.5 and 6 round up
               {0x646464, 0.35f, 0x9A9A9A, 0.15f, 0x0F0F0F}};
  for (const auto& c : cases) {
    EXPECT_EQ(lift_color(c.color, c.w), c.lifted) << std::hex << c.color;
    EXPECT_EQ(scale_color(c.color, c.k), c.scaled) << std::hex << c.color;
  }
}

TEST(AuraSharedDraw, PaleIsWhiteForTheOwnColoursElseLiftedATenth) {
  const AuraRef aura = seeded(kSeraph, 1);
  aura->time = 3.7f;
  // For colour 0 the two hue inputs must not reach the result, so values far out of range and even
  // NaN still have to give pure white.
  for (const float mix : {0.0f, 0.4f, 1.0f, -7.0f, std::numeric_limits<float>::quiet_NaN()})
    for (const float a : {0.0f, 0.5f, 9.0f}) EXPECT_EQ(pale_color(*aura, 0, mix, a), 0xFFFFFFu);
  // The three ways to name a look colour: a palette entry, the cycling hue, and a custom RGB
  // marked by a flag bit pattern.
  for (const std::int32_t color : {3, aura_fx::kCyclingHue, aura_fx::kCustomColour | 0x204060}) {
    const std::uint32_t base = particle_color(*aura, color, 0.6f, 0.2f);
    const std::uint32_t pale = pale_color(*aura, color, 0.6f, 0.2f);
    for (const int shift : {16, 8, 0})
      EXPECT_EQ(channel(pale, shift), static_cast<int>(std::floor(channel(base, shift) * 0.9 + 25.5 + 0.5))) << color;
  }
}

TEST(AuraSharedDraw, DragonColours) {
  const AuraRef aura = seeded(20, 1);
  // The cycling hue: the dark dragon runs 0.665 of a turn ahead.
  for (const float time : {0.0f, 1.0f, 4.25f, 30.0f}) {
    aura->time = time;
    // The hue makes 0.08 of a turn per unit of time. At time 30 that is 2.4 turns, of which the
    // helper keeps 0.4 and stretches it to 2.4 on the six-part hue scale.
    const float turn = time * 0.08f;
    const auto at = [](float b) {
      return static_cast<std::uint32_t>(kill::hue_color((b - std::trunc(b)) * 6.0f, 0.75f, 0.25f));
    };
    EXPECT_EQ(dragon_color(*aura, aura_fx::kCyclingHue, false, 0.5f), at(turn)) << time;
    const std::uint32_t dark = dragon_color(*aura, aura_fx::kCyclingHue, true, 0.5f);
    const std::uint32_t ahead = at(turn + 0.665f);
    // One step per channel is allowed, since a tiny float difference in the hue can round a
    // channel to its neighbour.
    for (const int shift : {16, 8, 0}) EXPECT_NEAR(channel(dark, shift), channel(ahead, shift), 1) << time;
  }
  aura->time = 1;
  // The palette: the dark one is its far end darkened, the light one its near end warmed.
  EXPECT_EQ(dragon_color(*aura, 0, true, 0), 0x7A5CFFu);
  // Each unit of the last argument darkens by 0.15, so 2 leaves 0.7 of the colour. At 100 the
  // factor would be 1 - 15, which has to stop at 0 rather than turn the channels negative.
  EXPECT_EQ(dragon_color(*aura, 0, true, 2), scale_color(0x7A5CFF, 1.0f - 2.0f * 0.15f));
  EXPECT_EQ(dragon_color(*aura, 0, true, 100), 0x000000u) << "darkened at most to black";
  EXPECT_EQ(dragon_color(*aura, 0, false, 0), 0xFFF6E6u);
  EXPECT_EQ(dragon_color(*aura, 0, false, 100), 0xFFE7B0u) << "warmed at most to the cream";
  // An amount of 2 is half of the way to the cream, while 100 must stop at the cream instead of
  // running past it.
  EXPECT_EQ(dragon_color(*aura, 0, false, 2), static_cast<std::uint32_t>(kill::mix_color(0xFFF6E6, 0xFFE7B0, 0.5f)));
}

TEST(AuraSharedDraw, APanelIsASquareAlongItsYawShownFromBothSides) {
  const struct {
    float yaw;
    float tilt;
  } cases[] = {{0, 0}, {0.7f, 0}, {-2.2f, 0}, {0.7f, 0.5f}, {3.0f, -1.2f}};
  for (const auto& c : cases) {
    CornerSink sink;
    // The centre is (1, 2, 3) and 0.25 is half the edge, so the edges below measure 0.5. The last
    // three numbers are the yaw, the tilt and the alpha.
    push_panel(sink, 40, 0x123456, 1, 2, 3, 0.25f, c.yaw, c.tilt, 0.8f);
    ASSERT_EQ(sink.corners.size(), 1u);
    EXPECT_EQ(sink.flags[0], 452u) << "material 40 is cell 452, no back-face drop";
    EXPECT_EQ(sink.colors[0], 0x123456u) << "unshaded";
    const auto& p = sink.corners[0];
    auto corner = [&](int k, int a) { return p[static_cast<std::size_t>(k * 3 + a)]; };
    // Corner 2 - corner 1 is the horizontal edge 2U; corner 0 - corner 1 the upward edge 2V.
    const float ux = corner(2, 0) - corner(1, 0), uy = corner(2, 1) - corner(1, 1), uz = corner(2, 2) - corner(1, 2);
    const float vx = corner(0, 0) - corner(1, 0), vy = corner(0, 1) - corner(1, 1), vz = corner(0, 2) - corner(1, 2);
    // The horizontal edge follows the yaw as (cos, 0, sin) and ignores the tilt, which tips the
    // other edge alone. At yaw 0.7 it is about (0.382, 0, 0.322).
    EXPECT_NEAR(ux, 0.5 * std::cos(c.yaw), 1e-6);
    EXPECT_NEAR(uy, 0, 1e-6);
    EXPECT_NEAR(uz, 0.5 * std::sin(c.yaw), 1e-6);
    EXPECT_NEAR(std::hypot(vx, vy, vz), 0.5, 1e-6);
    EXPECT_NEAR(ux * vx + uy * vy + uz * vz, 0, 1e-6) << "square";
    EXPECT_NEAR(vy, 0.5 * std::cos(c.tilt), 1e-6) << "tipped by the tilt";
    if (c.tilt == 0) {
      EXPECT_NEAR(std::hypot(vx, vz), 0, 1e-6) << "upright";
    }
    // Both diagonals must share a midpoint, which rules out a misplaced fourth corner. That
    // midpoint is the given centre, and a + 1 spells out its 1, 2 and 3.
    for (int a = 0; a < 3; ++a) {
      const float centre = (corner(0, a) + corner(2, a)) / 2;
      EXPECT_NEAR(centre, (corner(1, a) + corner(3, a)) / 2, 1e-6);
      EXPECT_NEAR(centre, a + 1.0f, 1e-6);
    }
  }
  CornerSink late;
  // Material 40 lies 412 below its cell. Material 60 would be cell 472 by the same offset, and the
  // four skipped cells make it 476.
  push_panel(late, 60, 0, 0, 0, 0, 1, 0, 0, 1);
  EXPECT_EQ(late.flags[0], 476u) << "materials from 52 on skip four cells";
}

TEST(AuraSharedDraw, NoKindBeforeTheShapeKindsDrawsShapes) {
  // Kind 28 is the last one before the shape kinds, so it guards the boundary.
  for (const AuraKind kind : {kOrbit, kSeraph, AuraKind{28}}) {
    aura_test::ShapeSink sink;
    base_draw(*seeded(kind, 1), 0, sink, 1);
    EXPECT_TRUE(sink.shapes.empty()) << int{kind};
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
