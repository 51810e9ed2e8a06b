// The item and block table: lookups, the rows callers rely on, the texts.

#include "dori/world/items/table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using dori_world::items::item;
using dori_world::items::item_checked;

TEST(ItemTable, LookupServesAirOutsideTheDefinedIds) {
  // Addresses are compared, not contents: gaps such as 60 and 255 and ids past the end such as 300
  // all share the one row of air, so a caller always gets a valid row.
  EXPECT_EQ(&item(255), &item(0));
  EXPECT_EQ(&item(300), &item(0));
  EXPECT_EQ(&item(60), &item(0));
  EXPECT_EQ(item(0).name, "Air");
  EXPECT_EQ(item(51).name, "Tablet");
  // Tablets have a row each; one row is not handed out for several ids.
  EXPECT_NE(&item(51), &item(48));
  EXPECT_EQ(&item(51), item_checked(51));
}

TEST(ItemTable, CheckedLookupRefusesAirEmptyAndOutOfRangeIds) {
  struct Case {
    std::uint32_t id;
    const char* name;  // null: refused
  };
  // 53, 85, 102 and 125 each come right after a defined range and 256 is beyond the table.
  // 0xFFFFFFFF is what -1 becomes as an unsigned id, and it must be refused before it is used as
  // an index.
  for (const Case& c : std::vector<Case>{{0, nullptr},
                                         {53, nullptr},
                                         {85, nullptr},
                                         {102, nullptr},
                                         {125, nullptr},
                                         {256, nullptr},
                                         {0xFFFFFFFF, nullptr},
                                         {1, "Grass"},
                                         {52, "Water"},
                                         {84, "Feather Charm"},
                                         {113, "Void Edge"},
                                         {124, "Aetherite Armor"}}) {
    const auto* entry = item_checked(c.id);
    if (c.name == nullptr) {
      EXPECT_EQ(entry, nullptr) << c.id;
    } else {
      // Stops here on null, since the next line follows the pointer.
      ASSERT_NE(entry, nullptr) << c.id;
      EXPECT_EQ(entry->name, c.name);
    }
  }
}

TEST(ItemTable, DefinesExactlyTheSixRangesOfIds) {
  std::vector<std::uint32_t> defined;
  // Runs past the end of the table, so an id served there by mistake would show up as an extra
  // entry.
  for (std::uint32_t id = 0; id < 300; ++id) {
    if (item_checked(id) != nullptr) defined.push_back(id);
  }
  std::vector<std::uint32_t> expected;
  // Both ends are included. The last two ranges adjoin, 119 and 120, and are listed apart though
  // the ids run on.
  const auto range = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t id = from; id <= to; ++id) expected.push_back(id);
  };
  range(1, 52);
  range(64, 84);
  range(96, 101);
  range(104, 113);
  range(116, 119);
  range(120, 124);
  EXPECT_EQ(defined, expected);
}

TEST(ItemTable, MiningYieldsTheDropOfTheTile) {
  struct Case {
    std::uint32_t id;
    std::int32_t drop;
  };
  // A tile may drop another id (1 gives 2), itself (34) or nothing to stack: 12 holds 0, the id of
  // air, while 3 holds -1. The two values are not interchangeable.
  for (const Case& c : std::vector<Case>{{1, 2}, {40, 3}, {41, 64}, {12, 0}, {14, 4}, {34, 34}, {3, -1}, {9, 67}}) {
    EXPECT_EQ(item(c.id).drop, c.drop) << item(c.id).name;
  }
}

TEST(ItemTable, UnmineableTilesAreBedrockAndTheDungeonPieces) {
  std::vector<std::uint32_t> unmineable;
  for (std::uint32_t id = 1; id <= 52; ++id) {
    // A negative hardness marks a tile that cannot be mined; zero does not.
    if (item(id).hardness < 0) unmineable.push_back(id);
  }
  const std::vector<std::uint32_t> expected = {12, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                               30, 31, 44, 45, 46, 47, 48, 49, 50, 51, 52};
  EXPECT_EQ(unmineable, expected);
  // This also crosses the gaps, 85 to 95 among them, where item serves the row of air. So air
  // needs a negative hardness as well.
  for (std::uint32_t id = 64; id <= 124; ++id) EXPECT_LT(item(id).hardness, 0) << id;
}

TEST(ItemTable, PickaxeTiersAgainstTheOresTheyMine) {
  // A pickaxe mines a tile when its tier reaches the one required. Tier 1 of id 96 against tier 2
  // of id 8 fails, and id 97 passes, so it has at least tier 2.
  const auto mines = [](std::uint32_t pickaxe, std::uint32_t tile) {
    return item(pickaxe).pick_tier >= item(tile).required_tier;
  };
  EXPECT_EQ(item(8).required_tier, 2U);
  EXPECT_FALSE(mines(96, 8));  // a Wooden Pickaxe (tier 1) on Iron Ore
  EXPECT_TRUE(mines(97, 8));
  EXPECT_TRUE(mines(96, 3));
  EXPECT_FALSE(mines(100, 38));  // Aetherite Ore needs the Emberite Pickaxe
  EXPECT_TRUE(mines(101, 38));
  EXPECT_EQ(item(1).required_tier, 0U);  // bare hands dig grass
}

TEST(ItemTable, BowAndArmourTextsCarryTheirNumbers) {
  EXPECT_EQ(item(117).tooltip, "Left click shoots an arrow \u00B7 7 damage");
  EXPECT_EQ(item(119).tooltip, "Left click shoots an arrow \u00B7 16 damage");
  EXPECT_EQ(item(120).tooltip, "Right click to wear \u00B7 2 defense");
  EXPECT_EQ(item(124).tooltip, "Right click to wear \u00B7 9 defense");
  EXPECT_EQ(item(78).tooltip, item(77).tooltip);
  EXPECT_EQ(item(96).tooltip, "");
  // The texts above spell out the same numbers as these fields, 7 for the bow and 2 for the
  // armour. A change of balance has to reach both.
  EXPECT_EQ(item(117).bow_damage, 7U);
  EXPECT_EQ(item(120).defense, 2U);
  EXPECT_EQ(item(110).damage, 21U);
}

TEST(ItemTable, TheWallOfEachDungeonThemeFollowsCryptBrick) {
  const char* names[] = {"Crypt Brick", "Foundry Plate", "Spire Stone"};
  for (std::uint32_t theme = 0; theme < 3; ++theme) {
    // The wall is found by adding the theme to the first id, so the three walls must keep
    // consecutive ids in the order of the themes.
    const auto& wall = item(dori_world::items::kCryptBrick + theme);
    EXPECT_EQ(wall.name, names[theme]);
    EXPECT_TRUE(wall.solid);
    EXPECT_FALSE(wall.transparent);
  }
}

TEST(ItemTable, TileStatesKeepTheirOwnRows) {
  EXPECT_TRUE(item(4).solid);
  EXPECT_FALSE(item(14).solid);
  EXPECT_TRUE(item(14).transparent);
  EXPECT_EQ(item(26).glow, 0.6);
  EXPECT_EQ(item(45).glow, 1);
  EXPECT_EQ(item(45).color, 0xFFFF8A2EU);
  EXPECT_EQ(item(77).max_stack, 1U);
  EXPECT_EQ(item(80).max_stack, 9U);
  // Neither solid nor transparent: the two flags are independent, and neither can be worked out
  // from the other.
  EXPECT_FALSE(item(66).solid);
  EXPECT_FALSE(item(66).transparent);
}

TEST(ItemTable, BuildingAgainGivesTheSameRows) {
  const auto again = dori_world::items::build_table();
  for (std::uint32_t id = 0; id < dori_world::items::kIds; ++id) {
    // Id 0 is the exception: it has a row in the table, the air that item serves, yet item_checked
    // refuses it.
    ASSERT_EQ(again[id].has_value(), id == 0 || item_checked(id) != nullptr) << id;
    if (again[id]) {
      EXPECT_EQ(again[id]->name, item(id).name);
    }
  }
}

TEST(ItemTable, ConcurrentLookupsSeeOneTable) {
  // Sized before the threads start, so each writes only its own slot and the vector never moves.
  // That is why no lock is needed, and the joins come before the slots are read.
  std::vector<const dori_world::items::Item*> seen(8);
  std::vector<std::thread> threads;
  // The index is captured by value, because the loop variable changes while the threads run.
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &item(3); });
  for (std::thread& t : threads) t.join();
  for (const auto* p : seen) EXPECT_EQ(p, &item(3));
}

}  // namespace
