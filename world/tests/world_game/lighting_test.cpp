// The world's light grid: sky light down the columns, the floor of a
// dungeon, a torch's fall-off through air and rock, the player's own
// light, the darkness alpha and when the light shafts show; then the
// crowns and the gate portals.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "dori/world/world/terrain.hpp"
#include "dori/world/world_game/atmosphere.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::light_cases {
namespace {

namespace ctx = dori_canvas::context;

constexpr std::uint32_t kStone = 3;
constexpr std::uint32_t kTorch = 11;
constexpr std::uint32_t kLog = 14;

// The player far off in the sky of seed 12345 (rows above 30 are air).
struct Light : ::testing::Test {
  WorldGame w{12345};
  Light() {
    w.px = 500.5;
    w.py = 5;
  }
  // Dungeon 0 all stone, with row 20 open from column 50 to 90.
  dungeon::Dungeon& rock() {
    // Entering comes first, so that the world's current level is the dungeon when a test takes its
    // light grid. The reference returned is to the world's own dungeon, so tiles changed through
    // it are the ones the grid reads.
    w.enter_dungeon(0);
    dungeon::Dungeon& d = w.ensure_dungeon(0);
    std::fill(d.tiles.begin(), d.tiles.end(), static_cast<std::uint8_t>(kStone));
    // Tiles lie row by row, so a cell's index is x + width * y; 0 is air.
    for (std::int32_t x = 50; x <= 90; ++x) d.tiles[static_cast<std::size_t>(x + d.width * 20)] = 0;
    // Keeps the player's own light out of the tunnel: it starts at 0.82 and loses at least 0.11 a
    // cell, while the tests that leave the player here read cells 50 or more columns away.
    w.px = 5.5;
    w.py = 5;
    return d;
  }
};

TEST_F(Light, OpenAirUnderTheSkyIsFullyLitAndClear) {
  // The range is given as first and last column, then first and last row, all inclusive.
  const atmosphere::LightGrid g = atmosphere::light_grid(w, {0, 6, 2, 8});
  for (std::int32_t x = 0; x <= 6; ++x) {
    for (std::int32_t y = 2; y <= 8; ++y) EXPECT_EQ(g.at(x, y), 1.0) << x << "," << y;
  }
  EXPECT_EQ(atmosphere::darkness_alpha(1.0), 0U);
}

TEST_F(Light, UnderAWideRoofTheRoofIsAtEightTenthsAndTheRowBelowSpreadsFromIt) {
  // The roof reaches 30 columns to each side so that daylight coming round its ends is spent
  // before column 0: at 0.11 a cell, full light is gone after ten cells of air.
  for (std::int32_t x = -30; x <= 30; ++x) w.overworld.set_block(x, 10, kStone);
  const atmosphere::LightGrid g = atmosphere::light_grid(w, {-2, 2, 8, 13});
  EXPECT_DOUBLE_EQ(g.at(0, 9), 1.0);
  // A cell keeps the strongest light that reaches it, not a sum. Here that is the larger of the
  // sky's 0.8 and the neighbour's 0.78; one row down it is 0.69 from the roof against 0.6 from the
  // sky.
  EXPECT_DOUBLE_EQ(g.at(0, 10), 0.8) << "the open cell above gives only 1 - 0.22 to the rock";
  // 0.6 from the sky, raised by the roof's 0.8 less one air step.
  EXPECT_DOUBLE_EQ(g.at(0, 11), 0.8 - 0.11);
  EXPECT_EQ(atmosphere::darkness_alpha(0.8), 49U);
  EXPECT_EQ(atmosphere::darkness_alpha(0.6), 98U);
}

TEST_F(Light, FarFromEveryLightADungeonKeepsItsFloor) {
  w.enter_dungeon(0);
  dungeon::Dungeon& d = w.ensure_dungeon(0);
  std::fill(d.tiles.begin(), d.tiles.end(), static_cast<std::uint8_t>(0));
  w.px = 10.5;
  w.py = 20;
  const atmosphere::LightGrid g = atmosphere::light_grid(w, {20, 40, 15, 25});
  // The player's 0.82 falls to 0.05 after seven cells of air, already under the floor, and this
  // cell is some 25 away. The floor is a lower bound, not an amount added to other light.
  EXPECT_DOUBLE_EQ(g.at(35, 20), 0.12);
  EXPECT_EQ(atmosphere::darkness_alpha(0.12), 217U);
  EXPECT_EQ(atmosphere::darkness_alpha(0.0), 234U) << "counted as 0.05 of light";
  EXPECT_EQ(atmosphere::darkness_rgb(w), 0x0E0608U);
  w.set_level(Level::world());
  EXPECT_EQ(atmosphere::darkness_rgb(w), 0x07060FU);
}

TEST_F(Light, ATorchFadesByElevenHundredthsThroughAirAndTwiceThatThroughRock) {
  dungeon::Dungeon& d = rock();
  d.tiles[static_cast<std::size_t>(70 + d.width * 20)] = kTorch;
  const atmosphere::LightGrid g = atmosphere::light_grid(w, {60, 80, 15, 25});
  EXPECT_DOUBLE_EQ(g.at(70, 20), 1.0);
  EXPECT_DOUBLE_EQ(g.at(71, 20), 0.89);
  EXPECT_DOUBLE_EQ(g.at(69, 20), 0.89);
  EXPECT_DOUBLE_EQ(g.at(72, 20), 1.0 - 2 * 0.11);
  // The cell being entered sets the loss: stepping from the torch into the rock below costs 0.22,
  // though the torch's own cell is open.
  EXPECT_DOUBLE_EQ(g.at(70, 21), 0.78);
  EXPECT_DOUBLE_EQ(g.at(70, 22), 0.78 - 0.22);
}

TEST_F(Light, ThePlayerAloneLightsTheCellAboveItsFeet) {
  rock();
  w.px = 70.5;
  // Feet at 21 stand on the line between rows 20 and 21, so the lit cell is in row 20, the tunnel.
  // The rock over it gets 0.82 - 0.22 = 0.6.
  w.py = 21;
  const atmosphere::LightGrid g = atmosphere::light_grid(w, {60, 80, 15, 25});
  EXPECT_DOUBLE_EQ(g.at(70, 20), 0.82);
  EXPECT_DOUBLE_EQ(g.at(71, 20), 0.71);
  EXPECT_DOUBLE_EQ(g.at(70, 19), 0.6);
}

TEST_F(Light, ABossAndALanternCarrierLightTheirBodies) {
  rock();
  sim::Sim& s = w.ensure_sim(w.level);
  // Drops any mobs the level came with, so that no other carrier can light the cells read below.
  s.mobs.clear();
  s.push_mob(sim::Mob(1, 20, 60.5, 21));  // 3.2 tiles tall: (60, 19)
  s.push_mob(sim::Mob(2, 2, 80.5, 21));   // a crawler carries no light
  const atmosphere::LightGrid g = atmosphere::light_grid(w, {55, 85, 15, 25});
  // Row 19 is solid rock here, yet it holds the full 0.75: a source sets its own cell without
  // paying for it. The crawler stands 20 columns on, where the boss's light has long faded, so
  // only the floor is left.
  EXPECT_DOUBLE_EQ(g.at(60, 19), 0.75);
  EXPECT_DOUBLE_EQ(g.at(80, 20), 0.12);
}

TEST_F(Light, ShaftsShowUpToSevenRowsBelowTheSurface) {
  w.cam_x = 3.5;
  const auto top = static_cast<double>(world::surface_height(w.overworld, 3));
  // Rows count downwards, so a larger cam_y is deeper. The limit is inclusive: exactly 7 rows
  // below the surface of the camera's column still shows the shafts, 7.01 does not.
  w.cam_y = top + 7;
  EXPECT_TRUE(atmosphere::light_shafts_shown(w));
  w.cam_y = top + 7.01;
  EXPECT_FALSE(atmosphere::light_shafts_shown(w));
  w.cam_y = top - 20;
  w.enter_dungeon(0);
  EXPECT_FALSE(atmosphere::light_shafts_shown(w)) << "never in a dungeon";
}

TEST_F(Light, TheDarknessPictureIsOnePixelACellAndKeptWhileTheSizeStays) {
  ctx::Context c(320, 180);
  w.view_w = 320;
  w.view_h = 180;
  w.tile_px = 32;
  w.cam_x = 0.5;
  w.cam_y = 60;
  const draw::Range r = draw::visible_range(w, 128);
  atmosphere::light_frame(w, *c.canvas(), c.state, r, 0);
  ASSERT_TRUE(w.dark_cache);
  EXPECT_EQ(w.dark_cache->width(), static_cast<std::uint32_t>(r.x1 - r.x0 + 1));
  EXPECT_EQ(w.dark_cache->height(), static_cast<std::uint32_t>(r.y1 - r.y0 + 1));
  EXPECT_FALSE(c.state.image_smoothing) << "switched off again";
  const auto kept = w.dark_cache;
  // Moves the view by 2.75 cells, which changes the cells seen but not how many, so the same
  // picture must be reused. Doubling the view's width further down changes the count and forces
  // another.
  w.cam_x = 3.25;
  atmosphere::light_frame(w, *c.canvas(), c.state, draw::visible_range(w, 128), 0);
  EXPECT_EQ(w.dark_cache, kept);
  w.view_w = 640;
  atmosphere::light_frame(w, *c.canvas(), c.state, draw::visible_range(w, 128), 0);
  EXPECT_NE(w.dark_cache, kept) << "a new size, a new picture";
}

TEST(Canopies, VariantsWrapNonNegativeAndCrownsBeyondTheViewAreDrawn) {
  for (const std::uint8_t b : {0, 1, 2}) {
    // In C++ -1 % 3 is -1, so a column left of 0 has to be wrapped to 2 to name a variant. With b
    // at 1 the result is 2 + 10 = 12.
    EXPECT_EQ(draw::canopy_variant(-1, b), 2 + 10 * b);
    EXPECT_EQ(draw::canopy_variant(0, b), draw::canopy_variant(3, b));
    EXPECT_EQ(draw::canopy_variant(0, b), draw::canopy_variant(6, b));
  }
  WorldGame w(12345);
  w.tile_px = 32;
  w.scale = 2;
  w.view_w = 640;
  w.view_h = 360;
  std::int64_t tree = 0;
  // The search starts at 3, so 0 can stand for no tree found.
  for (std::int64_t x = 3; x < 300 && tree == 0; ++x) {
    if (world::has_tree(w.overworld, x)) tree = x;
  }
  ASSERT_NE(tree, 0);
  const auto t = static_cast<std::int32_t>(tree);
  ctx::Context c(640, 360);
  // The range is a single column and only row 0, far above the trunk. The crown is still counted,
  // so trees have to be looked for beyond the range's columns, or crowns would pop in at the
  // view's edges.
  EXPECT_GE(draw::draw_canopies(w, *c.canvas(), c.state, {t + 4, t + 4, 0, 0}, 0), 1)
      << "four columns left of the view";
  EXPECT_GE(draw::draw_canopies(w, *c.canvas(), c.state, {t - 4, t - 4, 0, 0}, 0), 1)
      << "four columns right of the view";
  const std::int32_t both = draw::draw_canopies(w, *c.canvas(), c.state, {t - 4, t + 4, 0, 0}, 0);
  EXPECT_GE(both, 1);
  // Felling the top log takes the crown away.
  std::int32_t top = 0;
  while (w.overworld.block_at(t, top) != kLog) ++top;
  // The scan from row 0 stops at the topmost log. Clearing that one block must cost exactly one
  // crown, leaving any neighbours in the range as they were.
  w.overworld.set_block(t, top, 0);
  EXPECT_EQ(draw::draw_canopies(w, *c.canvas(), c.state, {t - 4, t + 4, 0, 0}, 0), both - 1);
}

TEST(Gates, PromptReachColoursAndRingTurns) {
  WorldGame w(12345);
  for (const auto& [d, shown] : {std::pair{2.99, true}, std::pair{3.0, false}}) {
    // The player is level with the middle of column 40, so the distance to the gate is d alone; 3
    // itself is already out of reach.
    w.px = 40.5;
    w.py = 30 + d;
    EXPECT_EQ(draw::gate_prompt_shown(w, 40, 30), shown) << d;
  }
  for (std::int32_t k = 0; k < 3; ++k) {
    const std::int32_t g = draw::gate_column(w.overworld.seed, k);
    // The column worked out from the seed alone must agree with the gate's cell in the world, or
    // the colours would sit beside the gate. They cover it and one column to each side; two
    // columns off, the common red returns.
    EXPECT_EQ(g, gate_cell(w.overworld, k).first);
    const shared::Colour own = draw::wall_colour(static_cast<std::uint8_t>(k)).derive_color(1.0, 2.6, 1.0);
    for (const std::int32_t dx : {-1, 0, 1}) EXPECT_EQ(draw::gate_colour(w, g + dx), own) << k << " " << dx;
    for (const std::int32_t dx : {-2, 2}) EXPECT_EQ(draw::gate_colour(w, g + dx), shared::unpack(0xD7262D)) << k;
  }
  w.enter_dungeon(2);
  // Inside a dungeon the colour follows the level, not the column, and uses the factor 2.2 in
  // place of the 2.6 outside.
  EXPECT_EQ(draw::gate_colour(w, 5), draw::wall_colour(2).derive_color(1.0, 2.2, 1.0));
  const std::array<double, 3> turns = draw::ring_turns(1.0);
  EXPECT_DOUBLE_EQ(turns[0], 40);
  // The negative turn is the second ring going against the other two.
  EXPECT_DOUBLE_EQ(turns[1], -25);
  EXPECT_DOUBLE_EQ(turns[2], 65);
}

}  // namespace
}  // namespace dori_world::world_game::light_cases
