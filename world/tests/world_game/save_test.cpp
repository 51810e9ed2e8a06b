// The world's record in arcade.json: what is read and what is refused,
// the values held to their ranges, a round trip of edits, the own world
// written from a party world, area names and their parsing, and the way
// back from a party world.

#include "dori/world/world_game/save.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dori_world::world_game::record_cases {
namespace {

// The world starts with seed 77 while load() writes seed 5, so a seed of 77 after a load shows
// that nothing was taken over.
struct Record : ::testing::Test {
  WorldGame w{77};
  // Reads `members` (the inside of an object) after "v" 2, seed 5 and a
  // position in the sky.
  gson::Checked<bool> load(const std::string& members) {
    // The members come after the position, so a case can repeat "py" and count on the later one
    // winning, as the respawn cases do. Empty members add no comma, which keeps the text valid
    // JSON.
    auto parsed = gson::parse_object(R"({"v":2,"seed":5,"px":3.5,"py":20)" + (members.empty() ? "" : "," + members) +
                                     "}");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one
    // to return.
    EXPECT_TRUE(parsed) << members;
    return load_save_record(w, *parsed);
  }
};

// A refused record is not an error: the load reports success and leaves the world as it was, so a
// caller can't tell from the result alone that nothing was read.
TEST_F(Record, AnOldOrIncompleteRecordIsNotReadAtAll) {
  w.inventory[0] = {3, 4};
  // The third text has the right version but no seed, so the version alone doesn't admit a record.
  // The last version is 2^32 + 1, which is not 2 even when cut to 32 bits, where it is 1.
  for (const char* text : {R"({"v":1,"seed":5,"px":1,"py":2})", R"({"seed":5,"px":1,"py":2})",
                           R"({"v":2,"px":1,"py":2})", R"({"v":4294967297,"seed":5})"}) {
    auto parsed = gson::parse_object(text);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(load_save_record(w, *parsed)) << text;
    EXPECT_EQ(w.overworld.seed, 77) << text;
    EXPECT_EQ(w.inventory[0], (Slot{3, 4})) << text;
  }
}

// One world is loaded over and over, so a member left out must fall back to its default and not
// keep the last case's value.
TEST_F(Record, MembersAreHeldToTheirRanges) {
  struct Case {
    const char* members;
    std::int32_t health;
    std::int32_t max_health;
    std::uint64_t selected;
  };
  // Health is cut to the maximum, 25 of 10 giving 10, and when left out it becomes the maximum,
  // hence 14 for "maxHealth" 14. A selected slot outside 0 to 35 goes back to 0 instead of to the
  // nearest end.
  const Case cases[] = {
      {R"("health":25,"maxHealth":10)", 10, 10, 0},
      {R"("health":0)", 0, 10, 0},
      {R"("maxHealth":14)", 14, 14, 0},
      {R"("selected":36)", 10, 10, 0},
      {R"("selected":-1)", 10, 10, 0},
      {R"("selected":35)", 10, 10, 35},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.members)) << c.members;
    EXPECT_EQ(w.health, c.health) << c.members;
    EXPECT_EQ(w.max_health, c.max_health) << c.members;
    EXPECT_EQ(w.selected, c.selected) << c.members;
  }
}

// Flags are stored as they are read, so a list that ends early fails the load but has already
// changed the world: [1,0] leaves true, false, false. Elements past the third are ignored.
TEST_F(Record, TheClearedFlagsNeedThreeElements) {
  const auto short_list = load(R"("cleared":[1,0])");
  ASSERT_FALSE(short_list);
  EXPECT_EQ(short_list.error(), "short array");
  EXPECT_EQ(w.overworld.cleared, (std::array<bool, 3>{true, false, false})) << "the flags read stay";
  ASSERT_TRUE(load(R"("cleared":[1,1,1,1])"));
  EXPECT_EQ(w.overworld.cleared, (std::array<bool, 3>{true, true, true}));
  // Just the number 1 sets a flag; 2 counts as false, not as "nonzero".
  ASSERT_TRUE(load(R"("cleared":[0,2,1])"));
  EXPECT_EQ(w.overworld.cleared, (std::array<bool, 3>{false, false, true}));
  EXPECT_EQ(load(R"("cleared":7)").error(), "not an array: Num(\"7\")");
}

TEST_F(Record, TheInventoryKeepsOnlyDefinedItemsInWholePairs) {
  // The list is read as id and count pairs, each pair filling the next slot: (3,5), (0,9),
  // (200,4), then a lone 6. A refused pair still uses up its slot, so later items don't move
  // forward.
  ASSERT_TRUE(load(R"("inventory":[3,5,0,9,200,4,6])"));
  EXPECT_EQ(w.inventory[0], (Slot{3, 5}));
  EXPECT_EQ(w.inventory[1], (Slot{0, 0})) << "id 0";
  EXPECT_EQ(w.inventory[2], (Slot{0, 0})) << "id 200 is no item";
  EXPECT_EQ(w.inventory[3], (Slot{0, 0})) << "an id without its count";
  ASSERT_TRUE(load(R"("inventory":[3,-5,6,100000])"));
  EXPECT_EQ(w.inventory[0], (Slot{0, 0})) << "a count below 1 is empty";
  EXPECT_EQ(w.inventory[1].second, 99) << "a count is held to the stack";
  // A value out of range is mended, but one of the wrong type fails the whole load.
  EXPECT_EQ(load(R"("inventory":[3,"x"])").error(), "not a number: x");
}

// Each text goes through the parser alone and then through a whole record, so the two must agree
// on what is accepted.
TEST_F(Record, LevelTextsNameTheOverworldOrAnExistingDungeon) {
  struct Case {
    const char* level;
    bool ok;
    Level level_read;
  };
  // Text that doesn't begin with "dungeon" means the overworld, even "cave" or nothing at all.
  // After that prefix a number of an existing dungeon must follow, with a plus sign allowed; 3,
  // -1, no digits and a number too long for an integer are refused.
  const Case cases[] = {
      {"dungeon2", true, Level::in_dungeon(2)}, {"dungeon+1", true, Level::in_dungeon(1)},
      {"dungeon+2", true, Level::in_dungeon(2)}, {"world", true, Level::world()},
      {"", true, Level::world()},                {"cave", true, Level::world()},
      {"dungeon3", false, {}},                   {"dungeon", false, {}},
      {"dungeon-1", false, {}},                  {"dungeonx", false, {}},
      {"dungeon+", false, {}},                   {"dungeon99999999999999999999", false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<Level> parsed = parse_dungeon_key(c.level);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.level;
    if (c.ok) {
      EXPECT_EQ(*parsed, c.level_read) << c.level;
    }
    const auto read = load(std::string(R"("level":")") + c.level + "\"");
    EXPECT_EQ(static_cast<bool>(read), c.ok) << c.level;
    if (!c.ok) {
      EXPECT_EQ(read.error(), "no such level") << c.level;
    }
    if (c.ok) {
      EXPECT_EQ(w.level, c.level_read) << c.level;
      if (c.level_read.dungeon) {
        EXPECT_TRUE(w.dungeons[*c.level_read.dungeon]) << "made when entered";
      }
    }
  }
  // The first argument picks the kind of area and the second the dungeon. Kinds 0 and 7 both give
  // "world", whatever the second says.
  EXPECT_EQ(area_name(1, 0), "dungeon0");
  EXPECT_EQ(area_name(0, 2), "world");
  EXPECT_EQ(area_name(7, 1), "world");
}

TEST_F(Record, ALoadedWorldStartsWithoutTheOldSimulationsAndLiquids) {
  w.ensure_sim(Level::world());
  w.set_block(Level::world(), 4, 4, 52);
  // Without this check the test would also pass if block 52 had never made a liquid entry.
  ASSERT_FALSE(w.liquids.empty());
  ASSERT_TRUE(load(""));
  EXPECT_TRUE(w.sims.empty());
  EXPECT_TRUE(w.liquids.empty());
}

TEST_F(Record, APositionInsideRockRespawnsAndAMissingOneFails) {
  // Rows grow downward, so 127.5 is deep below the surface. The player is put at the spawn and the
  // load still succeeds.
  ASSERT_TRUE(load(R"("py":127.5)")) << "in the bedrock";
  EXPECT_EQ(w.px, 0.5);
  EXPECT_EQ(w.py, 44.0);
  ASSERT_TRUE(load(""));
  EXPECT_EQ(w.px, 3.5);
  EXPECT_EQ(w.py, 20.0);
  // 1e300 is a finite number but lies off the world. -1e309 is beyond the range of a double, and
  // one bad half drops the pair: ry goes to 0 although 4 was fine.
  ASSERT_TRUE(load(R"("px":1e300,"rx":-1e309,"ry":4)"));
  EXPECT_EQ(w.px, 0.5) << "off the world";
  EXPECT_EQ(std::pair(w.rx, w.ry), std::pair(0.0, 0.0));
  ASSERT_TRUE(load(R"("py":-1000)"));
  EXPECT_EQ(w.py, 44.0);
  // A position that can't be used is replaced, but one that is absent is an error.
  auto parsed = gson::parse_object(R"({"v":2,"seed":5,"py":20})");
  EXPECT_EQ(load_save_record(w, *parsed).error(), "missing member px");
}

TEST_F(Record, AWorldWrittenAndReadBackKeepsItsEditsAndState) {
  w.overworld.set_block(3, 10, 6);
  // Block 0 is an edit too: a removed tile must be recorded, or it would come back on loading.
  w.overworld.set_block(-400, 60, 0);
  w.ensure_dungeon(0).set_block(10, 5, 0);
  w.ensure_dungeon(2).set_block(20, 6, 19);
  w.ensure_dungeon(2).set_block(21, 6, 19);
  w.dungeons[2]->boss_defeated = true;
  w.overworld.cleared[2] = true;
  w.inventory[5] = {97, 1};
  // Written as 1, so that a player who was dead when saving doesn't load dead.
  w.health = 0;
  w.armor = 121;
  w.selected = 4;
  w.friendly_fire = true;
  w.play_time = 13;
  w.rx = 12.5;
  w.ry = 33.25;
  w.level = Level::in_dungeon(2);
  w.px = 40.5;
  w.py = 10.999;
  const gson::JsonObject out = save_record(w);
  EXPECT_EQ(*out.get_int("health"), 1) << "dead at save time";
  EXPECT_EQ(*out.get_str("level"), "dungeon2");
  std::string text;
  // Going through text covers the writer and the parser as well as the record itself.
  gson::write_object(text, out);
  auto parsed = gson::parse_object(text);
  ASSERT_TRUE(parsed);
  WorldGame back{1};
  ASSERT_TRUE(load_save_record(back, *parsed));
  EXPECT_EQ(back.overworld.seed, 77);
  EXPECT_TRUE(back.overworld.cleared[2]);
  // Two edit maps count as equal when they would be saved as the same text.
  const auto same = [](const jmap::EditMap& a, const jmap::EditMap& b) {
    std::string x;
    std::string y;
    gson::write_value(x, gson::Value::array(jmap::edits_array(a)));
    gson::write_value(y, gson::Value::array(jmap::edits_array(b)));
    return x == y;
  };
  EXPECT_TRUE(same(back.overworld.edits(), w.overworld.edits()));
  EXPECT_EQ(back.overworld.block_at(3, 10), 6u);
  ASSERT_TRUE(back.dungeons[0] && back.dungeons[2]);
  EXPECT_FALSE(back.dungeons[1]) << "an empty slot stays empty";
  EXPECT_TRUE(same(back.dungeons[2]->edits(), w.dungeons[2]->edits()));
  EXPECT_TRUE(same(back.dungeons[0]->edits(), w.dungeons[0]->edits()));
  EXPECT_EQ(back.dungeons[2]->tiles, w.dungeons[2]->tiles) << "the edits are laid over the tiles";
  EXPECT_TRUE(back.dungeons[2]->boss_defeated);
  EXPECT_FALSE(back.dungeons[0]->boss_defeated);
  EXPECT_EQ(back.level, Level::in_dungeon(2));
  EXPECT_EQ(back.inventory[5], (Slot{97, 1}));
  EXPECT_EQ(back.health, 1);
  EXPECT_EQ(back.armor, 121);
  EXPECT_EQ(back.selected, 4u);
  EXPECT_TRUE(back.friendly_fire);
  // Nothing above sets hint_seen on w, yet it is true after the load.
  EXPECT_TRUE(back.hint_seen);
  EXPECT_EQ(back.rx, 12.5);
  EXPECT_EQ(back.ry, 33.25);
  // A position inside a tile would have been replaced by the spawn, so it is compared only where
  // the saved world leaves that place free.
  if (!w.collides(40.5, 10.999)) {
    EXPECT_EQ(std::pair(back.px, back.py), std::pair(40.5, 10.999));
  }
  // Left false so that the next tick puts the camera on the player at once instead of easing it
  // there.
  EXPECT_FALSE(back.camera_placed);
}

TEST_F(Record, FromAPartyWorldTheOwnWorldIsWrittenAtItsSpawn) {
  world::Overworld own(31);
  own.set_block(1, 1, 6);
  // In a party world, overworld and dungeons hold the host's areas while the player's own wait in
  // own_world and own_dungeons.
  w.own_world = std::move(own);
  w.own_dungeons = DungeonSlots{};
  w.ensure_dungeon(1);  // the host's
  w.in_party_world = true;
  w.level = Level::in_dungeon(1);
  w.px = 70.5;
  w.py = 20;
  const gson::JsonObject out = save_record(w);
  EXPECT_EQ(*out.get_long("seed"), 31);
  EXPECT_EQ(*out.get_str("level"), "world");
  EXPECT_EQ(*out.get_number("px"), 0.5);
  // The player stands in the host's dungeon at (70.5, 20), a place that means nothing in the own
  // world, so the spawn is written: column 0.5 at the surface height of column 0.
  EXPECT_EQ(*out.get_number("py"), static_cast<double>(world::surface_height(*w.own_world, 0)));
  std::string edits;
  gson::write_value(edits, *out.get("edits"));
  EXPECT_EQ(edits, "[1,1,6]");
  std::string dungeons;
  gson::write_value(dungeons, *out.get("dungeons"));
  EXPECT_EQ(dungeons, "[{},{},{}]") << "the host's dungeon is not written";
  EXPECT_EQ(w.overworld.seed, 77) << "the host's world stays in place";

  // A drop and a simulation of the host's area, which must not follow the player home.
  w.drops.push_back({});
  w.ensure_sim(Level::in_dungeon(1));
  EXPECT_TRUE(w.restore_own_world());
  EXPECT_TRUE(w.sims.empty());
  EXPECT_EQ(w.overworld.seed, 31);
  EXPECT_FALSE(w.dungeons[1]);
  EXPECT_FALSE(w.own_world);
  EXPECT_FALSE(w.own_dungeons);
  EXPECT_TRUE(w.drops.empty());
  EXPECT_EQ(w.level, Level::world());
  EXPECT_EQ(w.px, 0.5);
  // Moved off the spawn, so a second restore that respawned the player would show.
  w.px = 9;
  EXPECT_FALSE(w.restore_own_world()) << "twice in a row";
  EXPECT_EQ(w.px, 9);
}

}  // namespace
}  // namespace dori_world::world_game::record_cases
