// The world game's record: body and mob collision at tile edges, the mob
// boxes, mob movement onto platforms and up steps, respawning, dungeon
// slots and a new world.

#include "dori/world/world_game/world_game.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace dori_world::world_game::state_cases {
namespace {

constexpr std::uint32_t kStone = 3;
constexpr std::uint32_t kPlatform = 19;

// GoogleTest builds a new fixture for each test, so blocks, mobs and dungeons left by one test are
// not seen by the next.
struct Sky : ::testing::Test {
  // High in the sky of seed 12345: rows 0 .. 30 are air.
  WorldGame w{12345};
  // Both ends are included, and y grows downwards: stone(x, 2, 20) fills 19 rows, with its top
  // edge at y = 2.
  void stone(std::int32_t x, std::int32_t y0, std::int32_t y1) {
    for (std::int32_t y = y0; y <= y1; ++y) w.overworld.set_block(x, y, kStone);
  }
};

using Collision = Sky;

TEST_F(Collision, ABodyTouchingAWallOrRestingOnAFloorDoesNotCollide) {
  stone(10, 2, 20);
  // The body reaches 0.3 to each side of px. The assert checks that 9.7 + 0.3 rounds back to
  // exactly 10.0; otherwise the touching case below would not test the boundary itself.
  const double px = 10.0 - 0.3;
  ASSERT_EQ(px + 0.3, 10.0);
  EXPECT_FALSE(w.collides(px, 8)) << "touching the wall from the left";
  EXPECT_TRUE(w.collides(px + 0.01, 8));
  EXPECT_FALSE(w.collides(11.0 + 0.3, 8)) << "touching it from the right";
  EXPECT_TRUE(w.collides(11.0 + 0.29, 8));

  w.overworld.set_block(20, 25, kStone);
  EXPECT_FALSE(w.collides(20.5, 25.0)) << "feet on the floor's top edge";
  EXPECT_TRUE(w.collides(20.5, 25.001));
  // The body is 1.85 tall and y is at its feet. Feet at 27.85 put the head at 26.0, the lower edge
  // of the block in row 25; 0.01 higher, the head is inside it.
  EXPECT_FALSE(w.collides(20.5, 25.0 + 1.85 + 1)) << "the head just under it";
  EXPECT_TRUE(w.collides(20.5, 26.0 + 1.85 - 0.01));
}

TEST_F(Collision, MobKindsUseTheirBoxesAndUnknownKindsTheSmallOne) {
  struct Case {
    std::uint32_t kind;
    std::int32_t half_width;
    std::int32_t height;
  };
  // Sizes are in hundredths of a block, so kind 0 is 0.9 wide and 0.7 tall. Kind 200 stands for
  // the unknown kinds and gets 40 by 60.
  const Case cases[] = {{0, 45, 70},   {1, 32, 45},   {2, 55, 50},   {3, 30, 50},   {4, 32, 180},
                        {5, 30, 180},  {6, 34, 70},   {7, 32, 190},  {8, 32, 55},   {9, 50, 75},
                        {10, 45, 70},  {11, 34, 185}, {12, 32, 180}, {13, 32, 180}, {14, 30, 180},
                        {15, 40, 140}, {16, 40, 60},  {19, 40, 60},  {20, 90, 320}, {21, 120, 360},
                        {22, 80, 230}, {23, 40, 60},  {200, 40, 60}};
  stone(40, 0, 30);
  w.overworld.set_block(60, 5, kStone);
  for (const Case& c : cases) {
    EXPECT_EQ(mob_box(c.kind).half_width, c.half_width) << c.kind;
    EXPECT_EQ(mob_box(c.kind).height, c.height) << c.kind;
    // For kind 0 this is 39.55, which puts the right side of the box on the wall at 40.
    const double edge = 40 - c.half_width / 100.0;
    EXPECT_FALSE(w.mob_collides(Level::world(), c.kind, edge, 20)) << c.kind;
    EXPECT_TRUE(w.mob_collides(Level::world(), c.kind, edge + 0.01, 20)) << c.kind;
    // Row 5 ends at y = 6, so kind 0 touches it from below with its feet at 6.70. The 1e-9 keeps
    // rounding in the sum from counting as an overlap.
    const double under = 6 + c.height / 100.0;
    EXPECT_FALSE(w.mob_collides(Level::world(), c.kind, 60.5, under + 1e-9)) << c.kind;
    EXPECT_TRUE(w.mob_collides(Level::world(), c.kind, 60.5, under - 0.01)) << c.kind;
  }
}

TEST_F(Collision, AFallingMobLandsOnAPlatformAndAWalkerStepsUp) {
  w.overworld.set_block(30, 20, kPlatform);
  sim::Mob slime;
  slime.kind = 0;
  slime.x = 30.5;
  // A fall of 5 * 0.05 = 0.25 would take the feet from 19.9 to 20.15, past the platform's top at
  // 20. Landing leaves them 0.0001 above that edge.
  slime.y = 19.9;
  slime.vy = 5;
  w.mob_move(0.05, Level::world(), slime);
  EXPECT_TRUE(slime.on_ground);
  EXPECT_EQ(slime.y, 20 - 0.0001);
  EXPECT_EQ(slime.vy, 0);

  stone(70, 20, 20);
  stone(71, 19, 20);
  sim::Mob walker;
  walker.kind = 4;
  walker.x = 70.5;
  walker.y = 20 - 0.0001;
  // The step moves 4 * 0.05 = 0.2, to 70.7. With a half width of 0.32 the right side reaches
  // 71.02, inside column 71, whose top is one row higher.
  walker.vx = 4;
  walker.on_ground = true;
  w.mob_move(0.05, Level::world(), walker);
  EXPECT_EQ(walker.y, 19 - 0.0001) << "up one step, then resting on it";
  EXPECT_TRUE(walker.on_ground);
  EXPECT_DOUBLE_EQ(walker.x, 70.7);
  // The copy is taken after the walker has climbed, so position and speed are set back to the foot
  // of the step.
  sim::Mob bat = walker;
  bat.kind = 1;
  bat.x = 70.5;
  bat.y = 20 - 0.0001;
  bat.vy = 0;
  bat.vx = 8;
  w.mob_move(0.05, Level::world(), bat);
  EXPECT_EQ(bat.x, 70.5) << "a bat does not climb";
  EXPECT_EQ(bat.vx, 0);
  EXPECT_EQ(bat.blocked, 1);
}

TEST_F(Sky, RespawnClimbsOutOfRockButNotBelowRow2) {
  EXPECT_EQ(w.px, 0.5);
  EXPECT_EQ(w.py, 44.0) << "a new world stands on column 0's surface";
  // Six rows on top of the surface at 44 bury the spawn point; the first height with room for the
  // body is 38.
  stone(0, 38, 43);
  w.health = 3;
  w.vx = 2;
  w.respawn();
  EXPECT_EQ(w.py, 38.0);
  EXPECT_EQ(w.health, w.max_health);
  EXPECT_EQ(w.vx, 0);

  w.overworld.set_block(0, 0, kStone);
  // The body still overlaps row 0 here, so a returned height of 1 does not promise a free spot.
  EXPECT_TRUE(w.collides(0.5, 1));
  EXPECT_EQ(respawn_height(w.overworld, 0.5, 1), 1.0) << "no search at a surface of 1";
  EXPECT_EQ(respawn_height(w.overworld, 0.5, 0), 0.0);
  // With rows 0 to 3 solid, feet at 4, 3, 2 and 1 all collide, yet the result is 1 and not a row
  // above the world.
  stone(0, 1, 3);
  EXPECT_EQ(respawn_height(w.overworld, 0.5, 4), 1.0) << "the search stops at row 1";
}

TEST_F(Sky, DungeonsAreMadeWhenFirstNeededAndRespawnAtTheirEntrance) {
  EXPECT_FALSE(w.dungeons[2]);
  w.set_level(Level::in_dungeon(2));
  ASSERT_TRUE(w.dungeons[2]);
  EXPECT_EQ(w.area().dungeon_index(), std::optional<std::uint32_t>(2));
  EXPECT_EQ(w.area().height(), 36);
  EXPECT_FALSE(w.area().has_sky());
  EXPECT_EQ(w.area().ambient_light(), 0.12);
  w.dungeons[1].reset();
  // Assigning the level directly skips set_level, which would have made the dungeon, so respawn
  // meets an empty slot.
  w.level = Level::in_dungeon(1);
  w.respawn();
  ASSERT_TRUE(w.dungeons[1]) << "respawning in an empty slot makes the dungeon";
  EXPECT_EQ(w.px, w.dungeons[1]->entrance_x + 0.5);
  EXPECT_EQ(w.py, w.dungeons[1]->entrance_y - 0.001);
  // The edit goes to the area of the current level, here dungeon 1, and is recorded there.
  w.area_mut().set_block(3, 3, 0);
  EXPECT_EQ(w.dungeons[1]->edits().size(), 1u);
  EXPECT_EQ(theme_name(0), "Crimson Crypt");
  EXPECT_EQ(theme_name(1), "Sunken Foundry");
  EXPECT_EQ(theme_name(2), "Void Spire");
  EXPECT_EQ(level_name(Level::world()), "world");
  EXPECT_EQ(level_name(Level::in_dungeon(2)), "dungeon2");
}

TEST_F(Sky, ANewWorldEmptiesTheInventoryAndTheDungeonsAndStartsAtFullHealth) {
  // The fields are moved off their starting values first, so that the checks after reset cannot
  // pass on untouched state.
  w.inventory[4] = {3, 20};
  w.max_health = 14;
  w.health = 2;
  w.armor = 121;
  w.rx = 300;
  w.ry = 40;
  w.overworld.set_block(0, 10, kStone);
  w.ensure_dungeon(0);
  w.set_level(Level::in_dungeon(0));
  w.camera_placed = true;
  w.inventory_changed = false;
  w.reset(777);
  EXPECT_EQ(w.overworld.seed, 777);
  EXPECT_TRUE(w.overworld.edits().empty());
  EXPECT_FALSE(w.dungeons[0]);
  EXPECT_EQ(w.level, Level::world());
  EXPECT_EQ(w.inventory[4], (Slot{0, 0}));
  // Health is filled to the starting maximum of 10, not to the raised 14.
  EXPECT_EQ(w.health, 10);
  EXPECT_EQ(w.max_health, 10);
  EXPECT_EQ(w.armor, 0);
  EXPECT_EQ(w.rx, 0);
  EXPECT_EQ(w.ry, 0);
  EXPECT_EQ(w.px, 0.5);
  EXPECT_EQ(w.py, static_cast<double>(world::surface_height(w.overworld, 0)));
  EXPECT_FALSE(w.camera_placed);
  EXPECT_TRUE(w.inventory_changed);
}

}  // namespace
}  // namespace dori_world::world_game::state_cases
