// The cube kinds: Voxel Break and its cube pieces, Line Clear, Block
// Rocket, GG and Cube Vortex. Frames are drawn at 420 x 480 and yaw 0.45
// with the facing (0, 1) unless a case says otherwise.

#include <gtest/gtest.h>

#include <cmath>

#include "dori/ui/effects/kill.hpp"
#include "kill_kinds_support.hpp"

namespace dori_ui::effects::kill {
namespace {

using namespace kill_tests;

// The kind's end and start colours: legs settle in the first, the head in the second.
constexpr std::int32_t kLegs = 0x25C7A0, kHead = 0xDFFFF4;

TEST(KillVoxelBreak, BurstFigureAndPieces) {
  const java::FloatArray leg = voxel(0), head = voxel(25);
  EXPECT_FLOAT_EQ(leg[1], 0.1125f);
  EXPECT_EQ(leg[3], 2.0f) << "legs";
  EXPECT_EQ(head[3], 0.0f) << "head";

  // One step both fires the burst and ages its particles, so the first piece already has age
  // kTick.
  FxRef fx = new_state(15);
  advance(*fx, kTick);
  ASSERT_EQ(fx->particles.size(), 38u) << "26 pieces and 12 chips";
  // References to the live particles, so the checks after later steps read their current values.
  const Particle& first = *fx->particles[0];
  const Particle& last = *fx->particles[25];
  EXPECT_FLOAT_EQ(first.x, -0.1125f);
  EXPECT_FLOAT_EQ(first.y, 0.1125f);
  EXPECT_FLOAT_EQ(first.z, 0.0f);
  EXPECT_FLOAT_EQ(last.x, 0.1125f);
  EXPECT_FLOAT_EQ(last.y, 1.6875f);
  EXPECT_FLOAT_EQ(last.z, 0.1125f);
  EXPECT_NE(first.vy, 0.0f) << "the speed is set while the piece holds still";
  EXPECT_EQ(first.age, kTick);
  for (int i = 0; i < 3; ++i) advance(*fx, kTick);
  EXPECT_EQ(fx->particles.size(), 38u) << "the burst fires once";
  EXPECT_LT(first.age, first.delay);
  EXPECT_FLOAT_EQ(first.x, -0.1125f) << "younger than its delay, it keeps its place";
  EXPECT_FLOAT_EQ(first.y, 0.1125f);

  while (fx->time < 0.5f) advance(*fx, kTick);
  // Cubes come out in particle order, so index 0 is voxel 0 and 18 is a head voxel. A half size of
  // 0.1125 makes each cube 0.225 wide.
  const auto cubes = drawn_cubes(*fx);
  ASSERT_EQ(cubes.size(), 38u);
  EXPECT_EQ(cubes[0].color, kLegs) << "a leg in the end colour once the flash is over";
  EXPECT_EQ(cubes[18].color, kHead) << "a head voxel in the start colour";
  EXPECT_FLOAT_EQ(cubes[0].hx, 0.1125f);
}

TEST(KillVoxelBreak, PieceBlinksAtTheEndAndDrawsWithAFullList) {
  struct Case {
    float age;
    bool shown;
    float half;
  };
  // The six cases from 0.72 on fit one rule: the cube shows, at 0.8 of its size, when the number
  // of whole 1/24 s steps left of its 1 s life is odd. Age 0.76 leaves 0.24 s, or 5.76 steps,
  // counted as 5: shown. Age 0.8 leaves 4.8, counted as 4: hidden.
  const Case cases[] = {{0.5f, true, 0.1f}, {0.72f, false, 0}, {0.75f, false, 0}, {0.76f, true, 0.08f},
                        {0.8f, false, 0},   {0.85f, true, 0.08f}, {1.0f, false, 0}};
  for (const Case& c : cases) {
    FxRef fx = new_state(15);
    const ParticleRef p = spawn(*fx, 19, 0, 1, 0, 1.0f, 0.1f);
    p->age = c.age;
    const auto cubes = drawn_cubes(*fx);
    ASSERT_EQ(cubes.size(), c.shown ? 1u : 0u) << c.age;
    if (c.shown) {
      EXPECT_FLOAT_EQ(cubes[0].hx, c.half) << c.age;
    }
  }

  FxRef full = new_state(15);
  for (std::size_t i = 0; i < kMaxParticles; ++i) spawn(*full, 3, 0, 1, 0, 9, 0.1f);
  FxRef empty = new_state(15);
  // Copied after the filling, so both bursts start from the same seed. Equal seeds afterwards mean
  // a refused particle uses up as many random draws as an accepted one; otherwise a full list
  // would alter everything drawn from the generator later.
  empty->rng = full->rng;
  voxel_burst(*full);
  voxel_burst(*empty);
  EXPECT_EQ(full->rng.seed(), empty->rng.seed()) << "every piece's draws happen at 600 particles";
  EXPECT_EQ(full->particles.size(), kMaxParticles);
}

TEST(KillLineClear, BoardFallsBlinksAndClears) {
  // Rows are 0.3 apart with row 0 at 0.15, so ten rows up is 3.15. Cells count four to a row from
  // the bottom, and piece 0 owns cells 0, 1, 2 and 4; start[3] is therefore cell 4.
  const auto start = cubes_at(16, 0.0f);
  ASSERT_EQ(start.size(), 4u) << "only piece 0's cells";
  EXPECT_FLOAT_EQ(start[0].y, 3.15f) << "ten rows up";
  EXPECT_FLOAT_EQ(start[3].y, 3.45f) << "its cell in row 1";
  const auto landed = cubes_at(16, 0.26f);
  ASSERT_EQ(landed.size(), 8u) << "piece 1 in view since 0.2 (cells 3, 6, 7 and 11)";
  // Index 3 is left out because cell 3 belongs to piece 1, which came into view later. With cell 5
  // not yet shown, index 4 is still cell 4.
  for (const int k : {0, 1, 2}) EXPECT_FLOAT_EQ(landed[k].y, 0.15f) << "piece 0 at rest at 0.26";
  EXPECT_FLOAT_EQ(landed[4].y, 0.45f) << "its cell in row 1";

  const auto blink = cubes_at(16, 0.72f);
  ASSERT_EQ(blink.size(), 12u);
  for (const DrawnCube& c : blink) EXPECT_EQ(c.color, 0xFFFFFF);
  // The owner of each cell, rows from the bottom up. All twelve cells are in view by now, so list
  // index and cell number agree.
  const std::int32_t pieces[12] = {0, 0, 0, 1, 0, 2, 1, 1, 2, 2, 2, 1};
  const std::int32_t colours[3] = {0x35D6F2, 0xF7D038, 0xA85CF0};
  const auto lit = cubes_at(16, 0.76f);
  ASSERT_EQ(lit.size(), 12u);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(lit[k].color, colours[pieces[k]]) << k;

  const auto clearing = cubes_at(16, 0.97f);
  ASSERT_EQ(clearing.size(), 12u);
  // The inner cells began to shrink 0.03 s ago and take 0.08 s: 0.141 x 0.625 = 0.088. The outer
  // cells have not started and are still full and white.
  for (const int k : {1, 2}) EXPECT_NEAR(clearing[k].hx, 0.141 * (1 - 0.03 / 0.08), 1e-6) << k;
  for (const int k : {0, 3}) {
    EXPECT_FLOAT_EQ(clearing[k].hx, 0.141f) << k;
    EXPECT_EQ(clearing[k].color, 0xFFFFFF) << k;
  }
  EXPECT_FLOAT_EQ(clearing[1].hz, 0.141f) << "the depth stays";

  const auto dropped = cubes_at(16, 1.2f);
  ASSERT_EQ(dropped.size(), 8u) << "row 0 is gone";
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(dropped[k].y, 0.15f) << "row 1 at row 0's height";
  for (int k = 4; k < 8; ++k) EXPECT_FLOAT_EQ(dropped[k].y, 0.45f) << "row 2 at row 1's height";
}

TEST(KillLineClear, ChipsAndFlyingCubes) {
  // A single span from 0.2 to 1.0 passes the landings and the clearing together, so every event
  // between must still fire, in a fixed order. Indexes 4 to 7 are cells 0 to 3 of the cleared row,
  // which is why index 7 already carries piece 1.
  const FxRef jump = stepped(16, 0.2f, 1.0f);
  ASSERT_EQ(jump->particles.size(), 16u);
  const std::int32_t pieces[16] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2};
  for (int i = 0; i < 16; ++i) {
    const Particle& p = *jump->particles[static_cast<std::size_t>(i)];
    EXPECT_EQ(p.piece, pieces[i]) << i;
    EXPECT_EQ(p.size, i >= 4 && i < 8 ? 0.045f : 0.03f) << i << ": row 0's cubes after piece 0's chips";
    EXPECT_EQ(p.delay, 0.0f);
  }

  // Starting at 0.9 leaves the landings behind, so no chips join the row's four particles.
  const FxRef cleared = stepped(16, 0.9f, 0.95f);
  ASSERT_EQ(cleared->particles.size(), 4u);
  const auto cubes = drawn_cubes(*cleared);
  ASSERT_EQ(cubes.size(), 16u) << "the board, then the four flying cubes";
  EXPECT_EQ(cubes[15].color, 0xF7D038) << "cell 3's piece";
  EXPECT_EQ(cubes[12].color, 0x35D6F2);
}

TEST(KillBlockRocket, LaunchTrailAndRings) {
  const auto flash = cubes_at(17, 0.62f);
  ASSERT_EQ(flash.size(), 7u) << "the flash cube and dots 1 to 6; dot 0 is too small";
  EXPECT_EQ(flash[0].color, 0xFFFFFF);
  EXPECT_FLOAT_EQ(flash[0].hx, 0.22f);
  EXPECT_FLOAT_EQ(flash[0].y, 2.7f);
  // From dot 1 to dot 6 is 1.35 over five gaps, so the dots are 0.27 apart.
  EXPECT_FLOAT_EQ(flash[1].y, 1.07f) << "dot 1";
  EXPECT_FLOAT_EQ(flash[6].y, 2.42f) << "dot 6";

  // At 0.66 the main cube is gone; trail dots 3 to 6 are still shrinking
  // (their own formula keeps them until 0.4 s after each one's start).
  std::vector<DrawnCube> burst;
  // The half size picks out the ring: 20 cubes in all, less the four trail dots, leaves 16.
  for (const DrawnCube& c : cubes_at(17, 0.66f))
    if (c.hx == 0.075f) burst.push_back(c);
  ASSERT_EQ(burst.size(), 16u) << "the outer ring; the inner one starts at 0.73";
  EXPECT_EQ(cubes_at(17, 0.66f).size(), 20u);
  // The ring is 0.02 s into a 0.38 s opening that starts fast and slows down: 1 - 0.947 cubed is
  // 0.150, times 0.85 gives a radius of 0.127.
  const double radius = (1 - std::pow(1 - 0.02 / 0.38, 3)) * 0.85;
  EXPECT_NEAR(burst[0].x, -radius, 1e-5) << "cube 0 at the square's corner (-1, 1)";
  EXPECT_NEAR(burst[0].y, 2.7 + radius, 1e-5);
  // Worked from the trail colour 0xFF4FA0: green 79 + 0.82 x 176 = 223 (DF), blue 160 + 0.82 x 95
  // = 238 (EE).
  for (const DrawnCube& c : burst) EXPECT_EQ(c.color, 0xFFDFEE) << "82 % towards white";

  // Outer cube 1 sits at (-0.5, 1) on the square: x -0.425 at full radius.
  auto has_cube_one = [](float t) {
    for (const DrawnCube& c : cubes_at(17, t))
      if (std::abs(c.x + 0.425f) < 1e-4f && c.hx == 0.075f && c.y > 3.0f) return true;
    return false;
  };
  // 0.06 s before the end is 1.44 steps of 1/24 s, counted as 1, which is odd.
  EXPECT_TRUE(has_cube_one(1.77125f)) << "shown on an odd 1/24 s before its end";
  EXPECT_FALSE(has_cube_one(1.832f)) << "ended at 1.83125";

  EXPECT_FLOAT_EQ(cubes_at(17, 1.05f)[0].y, 3.55f) << "nothing has fallen at 1.05";
  EXPECT_NEAR(cubes_at(17, 1.15f)[0].y, 3.55 - 0.007, 1e-5);

  EXPECT_EQ(cubes_at(17, 0.1f)[0].color, 0xFFE86B) << "the main cube";
  const auto trail = cubes_at(17, 0.3f);
  ASSERT_GE(trail.size(), 2u);
  EXPECT_EQ(trail[1].color, 0xFF4FA0) << "a trail dot";
}

TEST(KillGG, LettersGrowSwingAndComeApart) {
  const auto early = cubes_at(18, 0.1f);
  ASSERT_EQ(early.size(), 28u);
  // Above 1 because the letters grow past their final half size of 0.05 before settling; at 0.16
  // the factor is 1.18.
  EXPECT_NEAR(early[0].hx / 0.05f, 1.1178, 1e-4);
  for (const float t : {0.05f, 0.5f, 1.0f, 1.29f}) EXPECT_EQ(cubes_at(18, t).size(), 28u) << t;
  EXPECT_TRUE(cubes_at(18, 0.0f).empty()) << "nothing at 0";

  // The first square (g 1, row 0) breaks from 1.415 s: smaller than an
  // unbroken square of the second letter just after, not just before.
  const auto before = cubes_at(18, 1.414f);
  // Compared with a square of the same frame, not a constant, so only the break can make the two
  // differ.
  EXPECT_EQ(before[0].hx, before.back().hx);
  const auto after = cubes_at(18, 1.417f);
  EXPECT_LT(after[0].hx, after.back().hx);

  // Column 1 holds rows 0 and 4, which break together.
  auto column_one_shown = [](float k) {
    for (const DrawnCube& c : cubes_at(18, 1.415f + k))
      if (std::abs(c.x + 0.4f) < 0.02f) return true;
    return false;
  };
  EXPECT_FALSE(column_one_shown(0.3f));
  EXPECT_FALSE(column_one_shown(0.25f));
  EXPECT_FALSE(column_one_shown(0.23f));
  // Shown again after being hidden at 0.23 and 0.25: the square blinks before it goes.
  EXPECT_TRUE(column_one_shown(0.26f));
  EXPECT_TRUE(column_one_shown(0.1f));

  const auto wide = cubes_at(18, 0.16f);
  ASSERT_FALSE(wide.empty());
  EXPECT_FLOAT_EQ(wide[0].hx, 0.059f);
  EXPECT_EQ(wide[0].hz, 0.044999998f) << "the depth is capped";

  const auto settled = cubes_at(18, 0.5f);
  EXPECT_EQ(settled[0].color, 0xFFF27A) << "top row in the start colour";
  EXPECT_EQ(settled.back().color, 0xFFA21F) << "bottom row in the end colour";
}

TEST(KillCubeVortex, SpiralMergeAndPop) {
  const auto still = cubes_at(19, 0.12f);
  ASSERT_EQ(still.size(), 26u) << "the figure and no merged cube";
  for (std::int32_t i = 0; i < 26; ++i) {
    const java::FloatArray v = voxel(i);
    // x and z get an absolute tolerance because EXPECT_FLOAT_EQ allows almost none around 0, and
    // voxel 0 has z = 0.
    EXPECT_NEAR(still[static_cast<std::size_t>(i)].x, v[0], 1e-6) << i;
    EXPECT_FLOAT_EQ(still[static_cast<std::size_t>(i)].y, v[1]) << i;
    EXPECT_NEAR(still[static_cast<std::size_t>(i)].z, v[2], 1e-6) << i;
  }
  EXPECT_FLOAT_EQ(cubes_at(19, 0.254f)[1].y, still[1].y) << "voxel 1 still waits";
  EXPECT_NE(cubes_at(19, 0.256f)[1].y, still[1].y) << "and leaves at about 0.2546";

  const auto merged = cubes_at(19, 1.3f);
  ASSERT_EQ(merged.size(), 1u) << "all 26 merged";
  EXPECT_FLOAT_EQ(merged[0].hx, 0.22f);
  // The merged cube is drawn after the voxels, so it is the last entry while some are still on
  // their way.
  EXPECT_EQ(cubes_at(19, 0.5f).back().color, 0x452297) << "the merged cube darkened to 65 %";
  const auto white = cubes_at(19, 1.55f);
  ASSERT_EQ(white.size(), 1u);
  EXPECT_EQ(white[0].color, 0xFFFFFF);
  EXPECT_FLOAT_EQ(white[0].hx, 0.165f);

  const auto pop = cubes_at(19, 1.58f);
  ASSERT_EQ(pop.size(), 8u) << "the merged cube is gone";
  // The merged cube is centred at height 1, and its eight fragments move out along the diagonals
  // from there.
  EXPECT_NEAR(1.0f - pop[0].y, 0.1044, 1e-6) << "corner distance";
  // Cube 0 is the only one low, left and behind (a, b and k all -1).
  auto has_cube_zero = [](float t) {
    for (const DrawnCube& c : cubes_at(19, t))
      if (c.y < 1.0f && c.x < 0.0f && c.z < 0.0f) return true;
    return false;
  };
  EXPECT_TRUE(has_cube_zero(1.7f));
  EXPECT_FALSE(has_cube_zero(1.8f)) << "hidden at 1.8 (n' = 4)";
  EXPECT_TRUE(cubes_at(19, 2.2f).empty());
}

}  // namespace
}  // namespace dori_ui::effects::kill
