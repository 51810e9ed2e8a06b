// Heartbeat, aurora and hologram: their steady emission, the beat, the
// curtains, the hexagons, rising and scanning rings and glyph panels.

#include "effects/aura/kinds/heartbeat_aurora_hologram.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::Op;
using aura_test::seeded;
using aura_test::Shape;

using KindTick = void (*)(Aura&, float, float, float);

// Tells the hologram's families of rings apart by line width, which a line shape keeps in v[6].
// Exact comparison works because the tests pass the very float literal that was drawn.
std::size_t lines_of_width(const std::vector<Shape>& shapes, float width) {
  std::size_t n = 0;
  for (const Shape& s : shapes) n += s.op == Op::Line && s.v[6] == width ? 1 : 0;
  return n;
}

// Sets the time by hand and never ticks, so the result holds the rings and panels but no specks.
std::vector<Shape> hologram_at(float time) {
  const AuraRef aura = seeded(kHologram, 1);
  aura->time = time;
  aura_test::ShapeSink sink;
  draw_hologram(*aura, aura_test::look(1, 1), sink);
  return sink.shapes;
}

TEST(AuraHeartbeatAuroraHologram, EmissionIsSteadyWhateverTheFrameRate) {
  const struct {
    const char* kind;
    KindTick tick;
    // -1 stands for a kind that emits more than one variant, for which the variant check is
    // skipped.
    std::int32_t variant;
    float per_second;
  } kinds[] = {{"heartbeat", tick_heartbeat, 3, 7}, {"aurora", tick_aurora, 1, 6}, {"hologram", tick_hologram, -1, 28}};
  for (const auto& k : kinds) {
    for (const float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144, 0.1f}) {
      // The tick function is called directly and decides what is emitted, so one kind of aura
      // serves for all three rows.
      const AuraRef aura = seeded(kHeartbeat, 4);
      // Rounded, not cut off: 10 / dt may fall just below a whole number, and truncation would
      // then lose a tick. The steps give 300, 600, 1440 and 100 ticks.
      const int ticks = static_cast<int>(std::lround(10 / dt));
      for (int i = 0; i < ticks; ++i) k.tick(*aura, dt, 1, 1);
      // Off by at most one, since a fraction of a particle may still be waiting when the ten
      // seconds end.
      EXPECT_NEAR(aura->spawned, 10 * k.per_second, 1) << k.kind << " at " << dt;
      if (k.variant >= 0) {
        EXPECT_EQ(aura_test::count_variant(*aura, k.variant), aura->particles.size()) << k.kind;
      }
    }
    const AuraRef none = seeded(kHeartbeat, 4);
    k.tick(*none, 1, 1, 0);
    EXPECT_EQ(none->spawned, 0) << k.kind;
  }
}

TEST(AuraHeartbeatAuroraHologram, OneHologramSpeckInThreeSparkles) {
  const AuraRef aura = seeded(kHologram, 5);
  tick_hologram(*aura, 1, 1, 12);
  // 28 a second at density 12, all from a single step of one second.
  ASSERT_EQ(aura->particles.size(), 336u);
  // The tolerance admits 91 to 133 of the 336 around the expected 112.
  EXPECT_NEAR(aura_test::share_of(*aura, 1), 1.0 / 3, 0.065);
  // The two counts adding up to the whole shows that no third variant is emitted.
  EXPECT_EQ(aura_test::count_variant(*aura, 0) + aura_test::count_variant(*aura, 1), 336u);
  for (const ParticleRef& p : aura->particles) {
    EXPECT_LT(p->y, 0.3);
    EXPECT_GE(p->vy, 0.5f);
  }
}

TEST(AuraHeartbeatAuroraHologram, TheHeartBeatsTwiceEveryElevenTenths) {
  // 0.05 and 1.15 are one period of 1.1 s apart and both hit the full beat; 0.3 is the weaker
  // second beat and 0.7 the rest. At -1.05 the remainder stays -1.05 and gives no beat, whereas
  // wrapping it to 0.05 would give a full one.
  const struct {
    float time;
    float beat;
    float within;
  } cases[] = {{0.05f, 1.0f, 1e-4f}, {1.15f, 1.0f, 1e-4f}, {0.3f, 0.7f, 1e-4f}, {0.7f, 0.0f, 1e-6f},
                 {-1.05f, 0.0f, 1e-6f}};  // the remainder keeps the sign of a negative time
  for (const auto& c : cases) EXPECT_NEAR(heart_beat(c.time), c.beat, c.within) << c.time;
  const AuraRef aura = seeded(kHeartbeat, 1);
  aura->time = 0.05f;
  aura_test::ShapeSink sink;
  draw_heartbeat(*aura, aura_test::look(2, 1), sink);
  ASSERT_EQ(sink.shapes.size(), 9u);
  // At the full beat the glow's radius is 0.67 times the size, here 1.34.
  EXPECT_NEAR(sink.shapes[0].v[3], 0.67f * 2, 1e-4) << "the glow swells on the beat";
  for (std::size_t i = 1; i < 9; ++i) {
    EXPECT_EQ(sink.shapes[i].style, kGlowHeart);
    EXPECT_NEAR(std::hypot(sink.shapes[i].x(), sink.shapes[i].z()), 0.78 * 2, 1e-5);
    EXPECT_NEAR(sink.shapes[i].alpha(), 1.0f, 1e-4);
  }
}

TEST(AuraHeartbeatAuroraHologram, ThirtyOverlappingCurtainsOnARing) {
  const AuraRef aura = seeded(kAurora, 1);
  aura->time = 2.2f;
  aura_test::ShapeSink sink;
  draw_aurora(*aura, aura_test::look(1.2f, 1), sink);
  ASSERT_EQ(sink.shapes.size(), 30u);
  // The spacing of thirty curtains along a circle of radius 1.38, about 0.289. Drawn a quarter
  // wider, at about 0.361, neighbours overlap and leave no slit.
  const double gap = 1.15 * 1.2 * 2 * std::numbers::pi / 30;
  for (const Shape& s : sink.shapes) {
    EXPECT_EQ(s.op, Op::Glyph);
    EXPECT_EQ(s.style, 5) << "the curtain look";
    EXPECT_NEAR(s.v[3], gap * 1.25, 1e-5);
    // The curtains sway by up to 6 percent of the radius, so between about 1.297 and 1.463.
    const double r = std::hypot(s.x(), s.z());
    EXPECT_GE(r, 1.15 * 1.2 * 0.94 - 1e-5);
    EXPECT_LE(r, 1.15 * 1.2 * 1.06 + 1e-5);
    // A zero cross product of the curtain's direction and its place means the two lie along one
    // line through the axis.
    EXPECT_NEAR(s.v[5] * s.z() - s.v[6] * s.x(), 0, 1e-5) << "facing out from the figure";
    EXPECT_GE(s.alpha(), 0.2f - 1e-6f);
  }
}

TEST(AuraHeartbeatAuroraHologram, AHexRingsCornersLieOnItsCircle) {
  aura_test::ShapeSink sink;
  hex_ring(sink, 0x123456, 0.9f, 0.3f, 0.5f, 0.02f);
  ASSERT_EQ(sink.shapes.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) {
    const Shape& line = sink.shapes[k];
    // atan2 answers between -pi and pi, so the expected angle is wrapped the same way: for corner
    // 3, 0.3 + pi is about 3.44 and becomes -2.84.
    EXPECT_NEAR(std::atan2(line.z(), line.x()), std::remainder(0.3 + k * std::numbers::pi / 3, 2 * std::numbers::pi),
                1e-5);
    EXPECT_NEAR(std::hypot(line.x(), line.z()), 0.9, 1e-6);
    EXPECT_NEAR(line.v[3], sink.shapes[(k + 1) % 6].x(), 1e-5) << "closed";
    EXPECT_EQ(line.y(), 0.04f);
  }
}

TEST(AuraHeartbeatAuroraHologram, ScanRingsAreSkippedOnlyNearTheirEnds) {
  // Lines come in blocks of 96, so 192 means two rings or two echoes. The row at 0.01875 shows
  // that a ring and its echo are dropped separately: both rings are there but only one echo.
  const struct {
    float time;
    std::size_t rings;
    std::size_t echoes;
  } cases[] = {{0.005f, 96, 96}, {0.01875f, 192, 96}, {1.5f, 192, 192}, {3.124f, 96, 96}};
  for (const auto& c : cases) {
    const std::vector<Shape> shapes = hologram_at(c.time);
    EXPECT_EQ(lines_of_width(shapes, 0.014f), c.rings) << c.time;
    EXPECT_EQ(lines_of_width(shapes, 0.008f), c.echoes) << c.time;
  }
  // The rising rings climb from 0.08 to 2.13 and always show.
  for (float time = 0; time < 60; time += 0.37f) {
    const std::vector<Shape> shapes = hologram_at(time);
    // Fourteen rings of 64 lines, 896 at whatever time, so none may vanish when it starts its
    // climb again.
    EXPECT_EQ(lines_of_width(shapes, 0.006f), 14u * 64) << time;
    for (const Shape& s : shapes) {
      if (s.op != Op::Line || s.v[6] != 0.006f) continue;
      EXPECT_GE(s.y(), 0.08f - 1e-6f);
      EXPECT_LE(s.y(), 2.13f + 1e-6f);
    }
  }
}

TEST(AuraHeartbeatAuroraHologram, HologramGlyphsStayInTheirSixteen) {
  // Includes values no integer can hold. Converting such a float to an integer is undefined in
  // C++, so the glyph must be brought into range before any cast.
  const float times[] = {-std::numeric_limits<float>::max(), -1e20f, -2.5f, 0, 0.34f, 7.9f, 1e20f,
                         std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (const float t : times) {
    for (std::int32_t i = 0; i < 14; ++i) {
      const std::int32_t glyph = hologram_glyph(i, t);
      EXPECT_GE(glyph, 8) << t;
      EXPECT_LE(glyph, 23) << t;
    }
  }
  // 0.34 x 3 is 1.02, so one step has passed: panel 0 moves from 8 to 9, while panel 1 runs five
  // glyphs ahead of it at 14.
  EXPECT_EQ(hologram_glyph(0, 0.34f), 9) << "three steps a second";
  EXPECT_EQ(hologram_glyph(1, 0.34f), 14);
  std::size_t faces = 0;
  for (const Shape& s : hologram_at(4.2f)) faces += s.op == Op::Glyph ? 1 : 0;
  // Twice the fourteen panel indices tried above.
  EXPECT_EQ(faces, 28u);
}

}  // namespace
}  // namespace dori_ui::effects::aura
