// The combat helpers and the end of a boss fight: positional sound, the
// party's projectile and message lines with their two-decimal numbers, the
// loot of each mob kind, the pickaxe test, a defeat alone, from afar and
// with a full inventory, the new ore in old and new terrain, and a seeded
// run through the Crimson Crypt to the fallen Warden.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fake_link.hpp"
#include "sim/sim_support.hpp"
#include "dori/world/world/overworld.hpp"

namespace dori_world::world_game::combat_cases {
namespace {

using testing::FakeLink;

constexpr std::uint32_t kGate = 30;
constexpr std::uint32_t kBloodstoneOre = 36;

// The empty body is enough: the world w, the shared state and the heard sounds come from SimWorld,
// and the test framework builds a new fixture for each test, so no inventory, drop or sound
// carries over.
struct Fight : ::testing::Test, testing::SimWorld {};

TEST_F(Fight, ASoundFadesWithDistanceAndIsNotHeardFrom28Tiles) {
  // The volumes fit 1 - distance / 28 with a floor of 0.15: 14 tiles give 0.5, while 27.9 tiles
  // would give about 0.004 and are held at 0.15. The -1 stands for a sound that is not played.
  for (const auto& [distance, volume] : {std::pair{0.0, 1.0F}, std::pair{14.0, 0.5F}, std::pair{27.9, 0.15F},
                                         std::pair{28.0, -1.0F}}) {
    heard.clear();
    // A copy of the generator, not a reference, so its seed still shows the state before the call.
    // A needless draw would shift every later random result of a seeded run.
    const java::SplittableRandom before = w.rng;
    w.play_sound_at(shared, "hit", w.px + distance, w.py);
    listen();
    if (volume < 0) {
      EXPECT_TRUE(heard.empty()) << distance;
      EXPECT_EQ(w.rng.seed(), before.seed()) << "nothing drawn for a sound not played";
    } else {
      ASSERT_EQ(heard.size(), 1U) << distance;
      EXPECT_FLOAT_EQ(heard[0].second, volume) << distance;
    }
  }
}

TEST_F(Fight, OnlyTheHostAnnouncesProjectilesAndMessagesWithTwoDecimals) {
  sim::Projectile p;
  // Chosen for the rounding: ties go upwards, so 0.125 becomes 0.13 but -0.125 becomes -0.12, and
  // -0.004 becomes 0.0 without a minus sign.
  p.x = 0.125;
  p.y = -0.125;
  p.vx = 12.3456;
  p.vy = -0.004;
  p.gravity = 16;
  p.ttl = 4;
  p.kind = 1;
  p.damage = 2;
  p.hostile = true;
  w.send_projectile(Level::in_dungeon(1), p);  // no link: nothing to tell
  w.say("alone");
  EXPECT_EQ(w.banner, "alone");
  // The banner is set on both sides of the party; what differs is whether a line goes out on the
  // link.
  for (const bool host : {true, false}) {
    auto link = std::make_shared<FakeLink>();
    link->host = host;
    w.link = link;
    w.send_projectile(Level::in_dungeon(1), p);
    w.say("Crypt Warden");
    EXPECT_EQ(w.banner, "Crypt Warden");
    if (host) {
      // The array has no names, so its order is the contract: kind, x, y, vx, vy, damage, hostile
      // as 1.0, one field this test does not set, gravity, ttl. Whole numbers keep their ".0".
      EXPECT_EQ(link->sent, (std::vector<std::string>{
                                R"({"t":"proj","l":"dungeon1","p":[1.0,0.13,-0.12,12.35,0.0,2.0,1.0,0.0,16.0,4.0]})",
                                R"({"t":"say","text":"Crypt Warden"})"}));
    } else {
      EXPECT_TRUE(link->sent.empty()) << "a guest leaves the telling to the host";
    }
  }
}

TEST_F(Fight, EachMobKindLeavesItsOwnLoot) {
  struct Case {
    std::uint32_t kind;
    std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> items;  // item -> least, most per mob
  };
  // An empty list is a case of its own: the kind must leave nothing at all.
  const Case cases[] = {
      {0, {{68, {1, 2}}}},
      {1, {{72, {0, 1}}}},
      {2, {{72, {1, 1}}, {67, {0, 1}}}},
      {3, {{73, {3, 3}}}},
      {5, {{73, {2, 4}}}},
      {7, {{71, {0, 1}}, {80, {0, 1}}}},
      {8, {{80, {0, 1}}}},
      {9, {{68, {2, 2}}, {65, {0, 2}}}},
      {13, {{66, {1, 2}}, {80, {0, 1}}}},
      {14, {{73, {4, 8}}}},
      {11, {}},
      {12, {}},
      {15, {}},
      {20, {}},
  };
  for (const Case& c : cases) {
    std::map<std::uint32_t, std::set<std::int32_t>> seen;
    // Many runs, because the checks after this loop need both ends of every range to turn up at
    // least once.
    for (int run = 0; run < 200; ++run) {
      // Drops pile up in the world, so without this the counts of earlier runs would be added to
      // this one.
      w.drops.clear();
      const sim::Mob mob(1, c.kind, 10.5, 20);
      drop_loot(w, Level::world(), mob);
      std::map<std::uint32_t, std::int32_t> got;
      for (const Drop& d : w.drops) {
        // Counts are summed per item, so loot may come as one stack or as several.
        got[d.item] += static_cast<std::int32_t>(d.count);
        EXPECT_EQ(d.level, "world");
        EXPECT_EQ(d.x, 10.5);
        // A mob's y is at its feet and rows grow downwards, so half the height is subtracted to
        // reach its middle.
        EXPECT_EQ(d.y, 20 - sim::mob_height(c.kind) / 2);
      }
      for (const auto& [item, range] : c.items) {
        // An item that did not drop counts as 0, which passes just where the least is 0.
        const std::int32_t n = got.count(item) ? got[item] : 0;
        seen[item].insert(n);
        EXPECT_GE(n, range.first) << c.kind << " item " << item;
        EXPECT_LE(n, range.second) << c.kind << " item " << item;
        // Expected items are taken out, so whatever is left over is loot the kind should not have.
        got.erase(item);
      }
      EXPECT_TRUE(got.empty()) << "kind " << c.kind << " leaves only its own items";
    }
    for (const auto& [item, range] : c.items) {
      // The set is sorted, so its first and last entries are the smallest and largest counts seen.
      // This pins the range exactly, where the checks inside the loop merely bound it.
      EXPECT_EQ(*seen[item].begin(), range.first) << c.kind << " item " << item;
      EXPECT_EQ(*seen[item].rbegin(), range.second) << c.kind << " item " << item;
    }
  }
}

TEST_F(Fight, OnlyPickaxesOfIronAndBetterCount) {
  // The sword 106 has a higher id than the good pickaxes 98 to 101, so a plain "98 or more" would
  // fail here.
  for (const auto& [item, good] : {std::pair{96U, false}, std::pair{97U, false}, std::pair{98U, true},
                                   std::pair{99U, true}, std::pair{100U, true}, std::pair{101U, true},
                                   std::pair{106U, false}}) {
    w.inventory = {};
    // The last of the 36 slots, so the search has to cover the whole inventory and not just the
    // selected slot.
    w.inventory[35] = {item, 1};
    EXPECT_EQ(w.has_pickaxe(), good) << item;
  }
}

TEST_F(Fight, ASoloDefeatOpensTheGateMarksTheDungeonAndCelebrates) {
  w.enter_dungeon(0);
  // Entering a dungeon sets a banner with its name; clearing it makes sure that the text checked
  // below comes from the defeat.
  w.banner.clear();
  // The boss falls in column 130 but the gate is expected in column 128, so the gate's place does
  // not follow the place of death.
  w.boss_killed(shared, Level::in_dungeon(0), 130, 34.999);
  listen();
  const dungeon::Dungeon& d = w.dungeon(0);
  EXPECT_EQ(d.get(128, 33), kGate) << "a row above the boss's spawn";
  EXPECT_TRUE(d.boss_defeated);
  EXPECT_EQ(w.overworld.cleared, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(times_heard("victory"), 1U);
  EXPECT_EQ(shared.shake, 18);
  EXPECT_EQ(shared.save_in, 0.5);
  EXPECT_EQ(w.banner, "Crypt Warden defeated!");
  EXPECT_TRUE(std::any_of(w.popups.begin(), w.popups.end(),
                          [](const Popup& p) { return p.text == "Bloodstone ore now grows deep underground"; }));
  for (const auto& [item, n] : {std::pair{74U, 2}, std::pair{117U, 1}, std::pair{83U, 2}, std::pair{80U, 3}}) {
    EXPECT_EQ(count_item(w, item), n) << item;
  }
}

TEST_F(Fight, AHostTellsThePartyAndADefeatFromAfarOnlyChangesTheFlags) {
  auto link = std::make_shared<FakeLink>();
  w.link = link;
  // Makes the dungeon without moving the player there, which is what turns this into a defeat from
  // afar.
  w.ensure_dungeon(1);
  w.boss_killed(shared, Level::in_dungeon(1), 128, 34.999);
  listen();
  // The comparison is exact, order included: the gate block is sent before the news of the dead
  // boss.
  EXPECT_EQ(link->sent, (std::vector<std::string>{R"({"t":"set","l":"dungeon1","x":128,"y":33,"id":30})",
                                                  R"({"t":"boss_dead","d":1})"}));
  EXPECT_TRUE(w.dungeon(1).boss_defeated);
  EXPECT_TRUE(w.overworld.cleared[1]);
  EXPECT_EQ(times_heard("victory"), 0U) << "the player is on the overworld";
  EXPECT_TRUE(w.banner.empty());
  EXPECT_EQ(count_item(w, 75), 0);
  EXPECT_EQ(shared.save_in, 0.5);
  w.boss_killed(shared, Level::world(), 0, 0);
  EXPECT_EQ(link->sent.size(), 2U) << "no boss on the overworld";
}

TEST_F(Fight, AFullInventoryRefusesTheRewardsAndTheRestHappens) {
  w.enter_dungeon(2);
  // One item in each of the 36 slots leaves no empty one. The count of 36 below then also shows
  // that no reward pushed a pickaxe out.
  for (Slot& s : w.inventory) s = {96, 1};
  w.boss_defeated(shared, 2, 128, 34.999);
  listen();
  EXPECT_EQ(count_item(w, 96), 36);
  EXPECT_TRUE(std::any_of(w.popups.begin(), w.popups.end(), [](const Popup& p) { return p.text == "Inventory full"; }));
  EXPECT_EQ(w.banner, "Void Herald defeated!");
  EXPECT_EQ(times_heard("victory"), 1U);
  EXPECT_TRUE(w.overworld.cleared[2]);
}

TEST_F(Fight, BloodstoneGrowsAfterTheWardenFallsAlsoInTerrainMadeBefore) {
  // Counting has a side effect the test relies on: reading a block makes its chunk, so the first
  // call creates all the terrain that the second call counts again.
  const auto bloodstone = [&] {
    std::int32_t n = 0;
    for (std::int32_t x = 0; x < 640; ++x) {
      for (std::int32_t y = 0; y < 128; ++y) n += w.overworld.block_at(x, y) == kBloodstoneOre ? 1 : 0;
    }
    return n;
  };
  ASSERT_EQ(bloodstone(), 0) << "none before, and these chunks are now made";
  w.boss_defeated(shared, 0, 0, 0);
  EXPECT_GT(bloodstone(), 0);
  EXPECT_TRUE(w.dungeon(0).boss_defeated);
}

// The puzzle of dungeon k solved as its player would leave it.
void solve(WorldGame& w, std::uint8_t k) {
  // A copy, so the cells and the code read in the loop stay as they were while set_block changes
  // the world's own dungeon.
  const dungeon::Dungeon d = w.dungeon(k);
  const Level l = Level::in_dungeon(k);
  for (std::size_t i = 0; i < d.puzzle_cells.size(); ++i) {
    const auto [x, y] = d.puzzle_cells[i];
    switch (d.kind) {
      case 0: w.set_block(l, x, y, 24); break;
      case 1: w.set_block(l, x, y, 26); break;
      case 2: w.set_block(l, x, y, 0); break;
      // This kind alone is solved one row above the listed cell.
      case 3: w.set_block(l, x, y - 1, 46); break;
      case 4: w.set_block(l, x, y, 45); break;
      // The index stops at 3, so a fifth cell would reuse the last digit. A digit of 2 gives block
      // 48 + 2 = 50.
      default: w.set_block(l, x, y, 48U + static_cast<std::uint32_t>(d.code[std::min<std::size_t>(i, 3)])); break;
    }
  }
}

TEST_F(Fight, ASeededRunSolvesTheCryptAndFellsTheWarden) {
  w.enter_dungeon(0);
  w.inventory[0] = {106, 1};  // an Iron Sword
  w.selected = 0;
  std::vector<std::string> banners{w.banner};
  const auto note = [&] {
    // Notes a banner when it changes, not on every tick. The list starts with one entry, so back()
    // is valid from the first call.
    if (w.banner != banners.back()) banners.push_back(w.banner);
  };
  solve(w, 0);
  const dungeon::Dungeon& d = w.dungeon(0);
  const double dt = 1.0 / 60;
  // Setting the blocks is not enough; the door is expected to open in the tick that follows.
  w.tick(shared, dt);
  EXPECT_EQ(d.get(d.door_cells.front().x, d.door_cells.front().y), 0U) << "the door opened";
  w.px = 113.5;
  w.py = d.arena_y1 + 1 - 0.001;
  bool fell = false;
  // A limit of 14400 ticks, 240 seconds of game time, so a fight that stalls fails the test
  // instead of hanging it.
  for (int i = 0; i < 60 * 240 && !fell; ++i) {
    // Refilled before every tick, so damage does not add up over the fight and end it early.
    w.health = w.max_health;
    const sim::Sim& s = w.sims.at(w.level.key());
    const auto warden = std::find_if(s.mobs.begin(), s.mobs.end(), [](const sim::Mob& m) { return m.kind == 20; });
    if (warden != s.mobs.end()) {
      // Close behind it, pointing at its middle.
      w.px = std::clamp(warden->x - 2.2, d.arena_x0 + 0.5, d.arena_x1 + 0.5);
      w.py = warden->y;
      // The player is put in place anew each tick; speed left from the last one would carry it
      // away from there.
      w.vx = 0;
      w.vy = 0;
      // From world to screen: the distance to the camera in tiles, times the tile size, plus half
      // the view. At 32 pixels a tile and a view 640 wide, 2.2 tiles right of the camera is 70.4 +
      // 320 = 390.4.
      w.mouse_x = (warden->x - w.cam_x) * w.tile_px + w.view_w / 2;
      w.mouse_y = (warden->y - 1.6 - w.cam_y) * w.tile_px + w.view_h / 2;
      w.mouse_left = true;
    }
    w.tick(shared, dt);
    listen();
    note();
    // d refers to the world's own dungeon, so the flag set during the tick is seen here at once.
    fell = d.boss_defeated;
  }
  ASSERT_TRUE(fell);
  EXPECT_EQ(d.get(128, 33), kGate);
  EXPECT_EQ(w.overworld.cleared, (std::array<bool, 3>{true, false, false}));
  // The whole history in order, so a banner that is missing, repeated later or out of turn fails
  // too.
  EXPECT_EQ(banners, (std::vector<std::string>{"Crimson Crypt", "Crypt Warden", "Crypt Warden is enraged!",
                                               "Crypt Warden defeated!"}));
  EXPECT_EQ(times_heard("victory"), 1U);
  EXPECT_EQ(count_item(w, 74), 2) << "the Warden Sigils";
}

}  // namespace
}  // namespace dori_world::world_game::combat_cases
