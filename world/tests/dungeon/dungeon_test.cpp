// The dungeon builder and the dungeon as an area: the same dungeon for a
// seed and an index, pinned; the bare entrance room; shafts kept clear;
// the rune dungeon of seed 12345; spawn points and their ground; the
// area's edges, edits, decorations and puzzle progress.

#include "dori/world/dungeon/dungeon.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "audio/sample_pins.hpp"
#include "dori/core/download/download.hpp"
#include "dori/world/items/table.hpp"

namespace dori_world::dungeon {
namespace {

// The tiles and every list of the record, as text.
std::string dump(const Dungeon& d) {
  // Each tile becomes one raw character, in grid order, and the numbers follow as decimal text.
  std::string out(d.tiles.begin(), d.tiles.end());
  // The comma after each number keeps neighbours apart: without it 1,23 and 12,3 would both read
  // 123 and two different dungeons could share a dump.
  const auto add = [&out](auto... v) { ((out += std::to_string(v) + ","), ...); };
  // The order of the fields here is part of the pinned digests, so moving or adding one changes
  // them all. The boss point is left out; the arena test below holds it to fixed numbers.
  add(d.kind, d.theme, d.index, d.entrance_x, d.entrance_y, d.code_x, d.code_y, d.hint_x, d.hint_y);
  for (const auto& c : d.door_cells) add(c.x, c.y, c.state);
  for (const auto& c : d.puzzle_cells) add(c.x, c.y);
  for (const auto& t : d.traps) add(t.x, t.y, t.dir, t.floor);
  for (const auto& s : d.spawns) add(s.x, s.y, s.variant);
  // The text follows the container's iteration order, so the digest depends on that order being
  // the same in each run.
  for (const std::int32_t x : d.shaft_columns) add(x);
  for (const std::int32_t v : d.code) add(v);
  for (const std::int32_t v : d.rune_order) add(v);
  return out;
}

// Turns the entrance's ground row into its row of rooms. Rooms are 12 tiles high and their floor
// is row 11 of the room, so entrance_y 11, 23 and 35 give rows 0, 1 and 2.
std::int32_t entrance_row(const Dungeon& d) { return (d.entrance_y - 11) / 12; }

// Two separate builds must agree with each other first; the digests then hold the builder to its
// earlier results across runs.
TEST(DungeonBuild, ASeedAndAnIndexGiveOneDungeonPinnedForSeed12345) {
  EXPECT_EQ(dump(generate(12345, 1)), dump(generate(12345, 1)));
  const Dungeon d0 = generate(12345, 0);
  const Dungeon d1 = generate(12345, 1);
  EXPECT_NE(d0.theme, d1.theme);
  // The tiles are compared without the rest of the dump, which holds the index and would differ
  // even for equal grids.
  EXPECT_NE(std::string(d0.tiles.begin(), d0.tiles.end()), std::string(d1.tiles.begin(), d1.tiles.end()));
  std::map<std::string, std::string> pins;
  for (std::uint64_t k = 0; k < 3; ++k) {
    // A digest keeps the pin file short, but a mismatch only says that something differs, not
    // which tile or list.
    pins["dungeon" + std::to_string(k)] = dori_core::download::sha256_hex(dump(generate(12345, k)));
  }
  // A deliberate change to what the builder makes for this seed needs new pins too.
  testing::expect_pins(pins, "dungeon_pins.txt");
}

TEST(DungeonBuild, EveryDungeonHasItsArenaDoorAndBossPoint) {
  for (std::int64_t seed = 0; seed < 60; ++seed) {
    for (std::uint64_t k = 0; k < 3; ++k) {
      const Dungeon d = generate(seed, k);
      // The grid is 146 columns by 36 rows, and the cell at x, y sits at x + 146 * y.
      ASSERT_EQ(d.tiles.size(), 146u * 36u);
      EXPECT_EQ(d.boss_x, 128.0);
      // Just short of 35, so the point still falls in row 34, the cell checked as empty below.
      EXPECT_EQ(d.boss_y, 34.999);
      // The door is two columns wide and three rows high, each cell in state 0. The comparison
      // also fixes the order, row by row from the top.
      EXPECT_EQ(d.door_cells, (std::vector<DoorCell>{{109, 32, 0}, {110, 32, 0}, {109, 33, 0}, {110, 33, 0},
                                                     {109, 34, 0}, {110, 34, 0}}));
      for (const auto& c : d.door_cells) EXPECT_EQ(d.get(c.x, c.y), 22u);
      EXPECT_EQ(d.get(128, 34), 0u);
      EXPECT_EQ(d.get(127, 26), 19u);
      EXPECT_EQ(d.get(3, d.entrance_y - 1), 30u) << "the gate";
      EXPECT_EQ(d.entrance_x, 7);
      // entrance_y names the ground row itself: the gate checked above stands one row higher.
      const std::uint32_t floor = d.get(7, d.entrance_y);
      EXPECT_TRUE(items::item(floor).solid || floor == 19) << "the entrance stands on the floor or a shaft's platform";
      EXPECT_EQ(d.spawns.size(), 28u);
      // Indexed by kind. The 0 for kind 3 is a placeholder, as that kind may have two or three
      // cells and is checked apart. A new kind needs its own entry here.
      const std::size_t cells[] = {3, 4, 3, 0, 4, 4};
      if (d.kind != 3) {
        EXPECT_EQ(d.puzzle_cells.size(), cells[d.kind]) << seed << " kind " << int{d.kind};
      }
      if (d.kind == 3) {
        EXPECT_TRUE(d.puzzle_cells.size() == 2 || d.puzzle_cells.size() == 3);
      }
      if (d.kind == 1) {
        // -100 marks a dungeon without a hint; among the kinds only kind 1 has one.
        EXPECT_NE(d.hint_x, -100);
      }
      if (d.kind != 1) {
        EXPECT_EQ(d.hint_x, -100);
      }
      if (d.kind == 5) {
        EXPECT_EQ(std::pair(d.code_x, d.code_y), std::pair(103, 27));
      }
    }
  }
}

TEST(DungeonBuild, TheEntranceRoomHoldsOnlyItsGateTorchesAndShafts) {
  for (std::int64_t seed = 0; seed < 150; ++seed) {
    for (std::uint64_t k = 0; k < 3; ++k) {
      const Dungeon d = generate(seed, k);
      // The room's top row. For entrance_y 23 the room row is 1 and y0 is 12, so the loops cover
      // rows 13 to 22 between the wall columns 0 and 21.
      const std::int32_t y0 = 12 * entrance_row(d);
      for (std::int32_t x = 1; x <= 20; ++x) {
        for (std::int32_t y = y0 + 1; y <= y0 + 10; ++y) {
          const std::uint32_t t = d.get(x, y);
          // The gate and the torches are tested before the platforms, so a shaft that overwrote
          // one of them would fail here.
          if (x == 3 && y == y0 + 10) {
            ASSERT_EQ(t, 30u);
          } else if ((x == 5 || x == 15) && y == y0 + 3) {
            ASSERT_EQ(t, 11u);
          } else if (t == 19) {
            // A platform is allowed only where the builder has recorded a shaft in that column.
            ASSERT_TRUE(d.shaft_columns.contains(x)) << seed << "/" << k << " " << x << "," << y;
          } else {
            ASSERT_EQ(t, 0u) << seed << "/" << k << " " << x << "," << y;
          }
        }
      }
      // Wider than the loops above: it takes in the right wall, column 21, and the floor row y0 +
      // 11, so that no puzzle cell or trap is set into them.
      const auto in_room = [&](std::int32_t x, std::int32_t y) { return x <= 21 && y > y0 && y <= y0 + 11; };
      for (const auto& c : d.puzzle_cells) ASSERT_FALSE(in_room(c.x, c.y));
      for (const auto& t : d.traps) ASSERT_FALSE(in_room(t.x, t.y));
      // A spawn's y is the ground under it, hence the different range, which reaches to the row
      // below the floor. Spawns that found no ground have y 0 and stay outside it, even when y0 is
      // 0.
      for (const auto& s : d.spawns) ASSERT_FALSE(s.x <= 21 && s.y >= y0 + 5 && s.y <= y0 + 12);
    }
  }
}

TEST(DungeonBuild, ShaftColumnsStayClearOfPillarsPitsRubbleAndStalactites) {
  int shafts = 0;
  for (std::int64_t seed = 0; seed < 150; ++seed) {
    for (std::uint64_t k = 0; k < 3; ++k) {
      const Dungeon d = generate(seed, k);
      if (d.kind == 3) continue;  // the crate puzzle's wall block may stand anywhere
      for (const std::int32_t x : d.shaft_columns) {
        ++shafts;
        // Rooms repeat every 22 columns, with walls at the first and the last: 43 % 22 is 21 and
        // 44 % 22 is 0, so the pair 43 and 44 parts two rooms.
        if (x % 22 == 0 || x % 22 == 21) continue;  // a wall between rooms
        for (std::int32_t r = 0; r < 3; ++r) {
          // Only the inner rows of each room row, such as 13 to 22 for r = 1; ceilings and floors
          // may hold wall tiles.
          for (std::int32_t y = 12 * r + 1; y <= 12 * r + 10; ++y) {
            ASSERT_NE(d.get(x, y), d.wall_tile()) << seed << "/" << k << " " << x << "," << y;
          }
        }
      }
    }
  }
  // Guards against a loop that passes because it found almost no shafts. Columns skipped as walls
  // are counted as well.
  EXPECT_GT(shafts, 1000);
}

TEST(DungeonBuild, TheRuneDungeonOfSeed12345) {
  const Dungeon d = generate(12345, 0);
  // Stops here if the kind changes, since the runes and the hint below have meaning only for kind
  // 1.
  ASSERT_EQ(d.kind, 1);
  EXPECT_EQ(d.puzzle_cells, (std::vector<Cell>{{92, 34}, {96, 34}, {100, 34}, {104, 34}}));
  for (const auto& c : d.puzzle_cells) EXPECT_EQ(d.get(c.x, c.y), 25u);
  // Each of the four runes appears once, as an index from 0 to 3.
  EXPECT_EQ(d.rune_order, (std::array<std::int32_t, 4>{3, 1, 0, 2}));
  // The hint is in another room than the runes: 78 / 22 is 3 and 15 / 12 is 1, while the runes lie
  // in room column 4 of room row 2.
  EXPECT_EQ(std::pair(d.hint_x, d.hint_y), std::pair(78, 15));
}

TEST(DungeonBuild, ASpawnStandsOnTheFirstGroundOfItsColumnOrKeepsRow0) {
  int without = 0;
  for (std::int64_t seed = 0; seed < 200; ++seed) {
    for (std::uint64_t k = 0; k < 3; ++k) {
      const Dungeon d = generate(seed, k);
      for (const Spawn& s : d.spawns) {
        // Row 0 stands for no ground found, so the checks on the ground would not apply.
        if (s.y == 0) {
          ++without;
          continue;
        }
        EXPECT_TRUE(items::item(d.get(s.x, s.y)).solid) << seed << " " << s.x << "," << s.y;
        // The spawn's cell is the ground, and the cell above it must be free to stand in.
        EXPECT_EQ(d.get(s.x, s.y - 1), 0u) << seed << " " << s.x << "," << s.y;
        EXPECT_TRUE(s.variant == 0 || s.variant == 1);
      }
    }
  }
  // Shows that the branch for row 0 is really taken by these seeds.
  EXPECT_GT(without, 0) << "some spawn finds no ground";
}

TEST(DungeonBuild, FloorAtLooksAtEightRowsOfOneColumnInsideTheGrid) {
  Dungeon d = generate(7, 2);
  EXPECT_EQ(floor_at(d, -1, 10), -1);
  EXPECT_EQ(floor_at(d, 146, 10), -1);
  // The extreme rows check that adding the search range to y does not wrap round into the grid.
  EXPECT_EQ(floor_at(d, 7, INT32_MIN + 5), -1);
  EXPECT_EQ(floor_at(d, 7, INT32_MAX), -1);
  // Empties the whole of column 130, so the only ground left is what the test puts there.
  for (std::int32_t y = 0; y < 36; ++y) d.tiles[static_cast<std::size_t>(130 + 146 * y)] = 0;
  EXPECT_EQ(floor_at(d, 130, 34), 35) << "the row under the grid counts as wall";
  d.tiles[static_cast<std::size_t>(130 + 146 * 31)] = 18;
  // The result is the free row above the ground, 30 for ground at 31. It may lie above the
  // starting row, here 34.
  EXPECT_EQ(floor_at(d, 130, 34), 30);
  // The ground at 31 is eleven rows below 20, out of reach of the search.
  EXPECT_EQ(floor_at(d, 130, 20), -1);
}

TEST(DungeonArea, OutsideTheGridIsWallAndTakesNoEdit) {
  Dungeon d = generate(3, 1);
  EXPECT_EQ(d.block_at(-1, 5), 17u);
  EXPECT_EQ(d.block_at(146, 5), 17u);
  EXPECT_EQ(d.block_at(5, 36), 17u);
  // An edit outside the grid must leave no trace, neither in the tiles nor in the list that is
  // replayed later.
  d.set_block(-1, 5, 0);
  d.set_block(146, 5, 0);
  EXPECT_TRUE(d.edits().empty());
  d.set_block(10, 5, 0);
  d.set_block(10, 5, 19);
  ASSERT_EQ(d.edits().size(), 1u);
  const auto entry = *d.edits().iter().begin();
  // The key holds x in its upper 32 bits and y in the lower: 10 and 5 give 42949672965.
  EXPECT_EQ(entry.key, 10LL * (1LL << 32) + 5);
  EXPECT_EQ(entry.value, 19) << "the second set replaced the first";
  EXPECT_EQ(d.block_at(10, 5), 19u);
  EXPECT_EQ(d.wall_at(500, -3), 17u);
  EXPECT_EQ(d.height(), 36);
  EXPECT_FALSE(d.has_sky());
  EXPECT_EQ(d.ambient_light(), 0.12);
  EXPECT_EQ(d.dungeon_index(), std::optional<std::uint32_t>(1));

  // Edits replayed over a fresh dungeon give the same tiles.
  Dungeon again = generate(3, 1);
  again.edits_mut().put(jmap::cell_key(10, 5), 19);
  // A saved edit outside the grid must be skipped. Taken as a plain offset, 200 + 146 * 5 is 930,
  // which would land on column 54 of row 6 and spoil the comparison.
  again.edits_mut().put(jmap::cell_key(200, 5), 3);
  // Writing to the edit map leaves the tiles alone; this call carries the entries over.
  again.apply_edits();
  EXPECT_EQ(again.tiles, d.tiles);
}

TEST(DungeonArea, DecorationsGrowOnlyInEmptyCellsAndCryptFloorCodesOnGround) {
  std::map<std::int32_t, int> seen;
  for (std::int64_t seed = 0; seed < 10; ++seed) {
    for (std::uint64_t k = 0; k < 3; ++k) {
      const Dungeon d = generate(seed, k);
      // Starts two cells outside the grid and ends two past it, so decor_at is also asked about
      // places that do not exist.
      for (std::int32_t x = -2; x < 148; ++x) {
        for (std::int32_t y = -2; y < 38; ++y) {
          const std::int32_t code = d.decor_at(x, y);
          // A negative code means no decoration.
          if (code < 0) continue;
          ++seen[code];
          ASSERT_EQ(d.get(x, y), 0u) << x << "," << y;
          if (k == 0 && (code == 11 || code == 3)) {
            ASSERT_TRUE(items::item(d.get(x, y + 1)).solid);
          }
        }
      }
    }
  }
  // Each code must turn up at least once, or the checks above could pass without having met it.
  for (const std::int32_t code : {3, 8, 9, 11, 12, 13}) EXPECT_GT(seen[code], 0) << code;
}

TEST(DungeonArea, PuzzleProgressCountsTheSatisfiedCells) {
  Dungeon levers = generate(1, 0);
  // The kind and the cells are set by hand, so the generated dungeon serves only as a grid and the
  // counts do not depend on the seed.
  levers.kind = 0;
  levers.puzzle_cells = {{30, 10}, {40, 10}, {50, 10}};
  for (const auto& c : levers.puzzle_cells) levers.set_block(c.x, c.y, 23);
  EXPECT_EQ(levers.puzzle_progress(), 0);
  // Tile 24 is a lever that counts, 23 one that does not.
  levers.set_block(40, 10, 24);
  EXPECT_EQ(levers.puzzle_progress(), 1);

  Dungeon keys = levers;
  keys.kind = 2;
  // The copy still holds the lever tiles, so each cell is set anew before counting.
  for (const auto& c : keys.puzzle_cells) keys.set_block(c.x, c.y, 15);
  EXPECT_EQ(keys.puzzle_progress(), 0) << "no fragment taken";
  keys.set_block(30, 10, 0);
  EXPECT_EQ(keys.puzzle_progress(), 1);

  Dungeon crates = levers;
  crates.kind = 3;
  crates.puzzle_cells = {{30, 0}, {40, 10}};
  // The crate counts from the cell above its plate: the plate is at row 10, the crate at row 9.
  crates.set_block(40, 9, 46);
  EXPECT_EQ(crates.puzzle_progress(), 1) << "a plate on the top row has nothing above it";

  Dungeon tablets = levers;
  tablets.kind = 5;
  tablets.code = {1, 2, 3, 0};
  tablets.puzzle_cells = {{30, 10}, {31, 10}, {32, 10}, {33, 10}};
  // Tile 48 + n shows the digit n. The cells show 0, 1, 2, 3 against the code 1, 2, 3, 0, so no
  // place matches.
  for (std::int32_t i = 0; i < 4; ++i) tablets.set_block(30 + i, 10, 48 + static_cast<std::uint32_t>(i));
  EXPECT_EQ(tablets.puzzle_progress(), 0);
  tablets.set_block(33, 10, 48);
  // Now the cells show 0, 2, 2, 0, which agrees with the code in the second and the fourth place.
  tablets.set_block(31, 10, 50);
  EXPECT_EQ(tablets.puzzle_progress(), 2);
  Dungeon none = levers;
  none.puzzle_cells.clear();
  EXPECT_EQ(none.puzzle_progress(), 0);
}

}  // namespace
}  // namespace dori_world::dungeon
