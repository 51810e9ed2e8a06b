// The player's actions at fixed steps with the pointer set in tiles: the
// bow, potions, Heart Crystals and armour, mining a tile that needs a
// better pickaxe, traders and gates; then what breaking tiles yields, the
// rune puzzle, the traders' offers and where tiles may go.

#include <gtest/gtest.h>

#include <algorithm>

#include "dori/world/items/table.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/actions.hpp"

namespace dori_world::world_game::action_cases {
namespace {

// Tiles and items share one numbering: dirt broken as tile 2 lands in the inventory as item 2. A
// trunk, 14, gives logs instead, item 4.
constexpr std::uint32_t kStone = 3;
constexpr std::uint32_t kLeaves = 5;
constexpr std::uint32_t kTorch = 11;
constexpr std::uint32_t kTrunk = 14;
constexpr std::uint32_t kStick = 64;
constexpr std::uint32_t kArrow = 73;
constexpr std::uint32_t kBow = 116;

// A stone floor on row 20 high in the sky of seed 12345, the player on it
// and the pointer's position given in tiles.
struct Hands : ::testing::Test {
  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  WorldGame w{12345};
  Hands() {
    for (std::int32_t x = -20; x <= 60; ++x) w.overworld.set_block(x, 20, kStone);
    w.px = 5.5;
    // The feet sit a hair above the floor's top edge, so rounding down gives row 19 and the player
    // does not stand inside the stone.
    w.py = 20 - 0.0001;
    w.view_w = 640;
    w.view_h = 360;
    w.tile_px = 32;
    w.cam_x = 5.5;
    w.cam_y = 18;
    // At 1 the arm is at rest, so the first step of a test may swing at once.
    w.hand_anim = 1;
  }
  // Turns tiles into screen pixels through the camera: (8.5, 18.5) with the camera at (5.5, 18)
  // becomes (416, 196). The result is fixed when set, so a test that moves the camera has to point
  // again afterwards.
  void point(double x, double y) {
    w.mouse_x = (x - w.cam_x) * w.tile_px + w.view_w / 2;
    w.mouse_y = (y - w.cam_y) * w.tile_px + w.view_h / 2;
  }
  std::size_t popups(std::string_view text) const {
    return static_cast<std::size_t>(
        std::count_if(w.popups.begin(), w.popups.end(), [&](const Popup& p) { return p.text == text; }));
  }
  // Replaces whatever slot 0 held and selects it, so the item in hand is known.
  void hold(std::uint32_t id, std::int32_t count = 1) {
    w.inventory[0] = {id, count};
    w.selected = 0;
  }
};

TEST_F(Hands, ABowWithoutArrowsSaysSoOnceUntilTheArmIsBackAtRest) {
  hold(kBow);
  point(8.5, 18.5);
  w.mouse_left = true;
  w.act(shared, 0.05);
  EXPECT_EQ(popups("No arrows"), 1U);
  // The failed shot still starts the arm's movement, and that keeps the message from coming back
  // on each step while the button is held.
  EXPECT_EQ(w.hand_anim, 0);
  w.act(shared, 0.05);
  w.hand_anim = 0.6;
  w.act(shared, 0.05);
  EXPECT_EQ(popups("No arrows"), 1U) << "not again while the arm is moving";
  // The last step has an older popup and the arm back at rest. The count of 2 includes the first
  // message, which is still in the list.
  for (Popup& p : w.popups) p.age = 0.6;
  w.hand_anim = 1;
  w.act(shared, 0.05);
  EXPECT_EQ(popups("No arrows"), 2U);
}

TEST_F(Hands, ArrowsComeFromTheLastSlotHoldingAny) {
  hold(kBow);
  // Both stacks hold five, so the one that drops to four shows where the arrow came from: slot 30,
  // not slot 2.
  w.inventory[2] = {kArrow, 5};
  w.inventory[30] = {kArrow, 5};
  point(8.5, 18.5);
  w.mouse_left = true;
  w.act(shared, 0.05);
  EXPECT_EQ(w.inventory[30].second, 4);
  EXPECT_EQ(w.inventory[2].second, 5);
  ASSERT_EQ(w.ensure_sim(w.level).projectiles.size(), 1U);
  const sim::Projectile& p = w.ensure_sim(w.level).projectiles[0];
  EXPECT_EQ(p.kind, 5U);
  EXPECT_EQ(p.damage, static_cast<std::int32_t>(items::item(kBow).bow_damage));
  // The speed is checked as a length, so the test need not know the angle of the shot.
  EXPECT_NEAR(std::hypot(p.vx, p.vy), 22, 1e-9);
}

TEST_F(Hands, HeartCrystalsStopAtThirtyAndPotionsWaitForAWound) {
  point(5.5, 15);
  w.mouse_right = true;
  hold(83);
  w.max_health = 30;
  w.health = 30;
  w.act(shared, 0.05);
  EXPECT_EQ(w.inventory[0], (Slot{83, 1}));
  EXPECT_EQ(w.max_health, 30);
  // The limit is tested before the gain is added: at 30 the crystal is refused, at 29 it still
  // gives its full two and ends at 31.
  w.max_health = 29;
  // A use starts a waiting time. Setting it to 0 lets the next step act at once instead of
  // ignoring the button.
  w.use_cooldown = 0;
  w.act(shared, 0.05);
  EXPECT_EQ(w.max_health, 31);
  EXPECT_EQ(w.inventory[0], (Slot{0, 0})) << "the last one used empties the slot";
  EXPECT_EQ(popups("Max health 31"), 1U);

  hold(80);
  w.health = w.max_health;
  w.use_cooldown = 0;
  w.act(shared, 0.05);
  EXPECT_EQ(w.inventory[0], (Slot{80, 1})) << "full health: the potion stays";
  // The potion gives back 8, from 20 to 28, and is used up; at full health just before, it was
  // kept.
  w.health = 20;
  w.use_cooldown = 0;
  w.act(shared, 0.05);
  EXPECT_EQ(w.health, 28);
  EXPECT_EQ(w.inventory[0].second, 0);
}

TEST_F(Hands, NewArmourSendsTheOldPieceIntoTheSlotItLeft) {
  point(5.5, 15);
  w.mouse_right = true;
  // The piece worn and the piece in hand change places, so no free slot is needed for the old
  // armour.
  w.armor = 120;
  hold(121);
  w.act(shared, 0.05);
  EXPECT_EQ(w.armor, 121);
  EXPECT_EQ(w.inventory[0], (Slot{120, 1}));
  EXPECT_EQ(popups("Wearing Ruby Armor"), 1U);
}

TEST_F(Hands, ATileNeedingABetterPickaxeSaysSoWithEachSwing) {
  std::uint32_t hard = 0;
  // Takes the first tile that asks for a pickaxe tier, so the test does not depend on a particular
  // id. Tiles with negative hardness are passed over.
  for (std::uint32_t id = 1; id < 64 && hard == 0; ++id) {
    if (items::item(id).required_tier > 0 && items::item(id).hardness >= 0) hard = id;
  }
  ASSERT_NE(hard, 0U);
  w.overworld.set_block(7, 19, hard);
  point(7.5, 19.5);
  w.mouse_left = true;
  w.act(shared, 0.05);
  EXPECT_EQ(popups("Needs a better pickaxe"), 1U);
  w.hand_anim = 0.5;
  w.act(shared, 0.05);
  EXPECT_EQ(popups("Needs a better pickaxe"), 1U);
  for (Popup& p : w.popups) p.age = 0.6;
  w.hand_anim = 1;
  w.act(shared, 0.05);
  EXPECT_EQ(popups("Needs a better pickaxe"), 2U);
  // The refused swing must not build up progress, or the tile would break in the end without the
  // right pickaxe.
  EXPECT_EQ(w.mining_progress, 0);
  EXPECT_EQ(w.block_at(7, 19), hard);
}

TEST_F(Hands, DirtIsMinedByTheBareHandAndGivesItself) {
  w.overworld.set_block(7, 19, 2);
  point(7.5, 19.5);
  w.mouse_left = true;
  // Mining takes many steps. The limit of 200 steps, 10 units of time, ends the loop with a failed
  // check if the tile never breaks.
  for (int i = 0; i < 200 && w.block_at(7, 19) != 0; ++i) w.act(shared, 0.05);
  EXPECT_EQ(w.block_at(7, 19), 0U);
  EXPECT_EQ(w.inventory[0], (Slot{2, 1}));
}

TEST_F(Hands, ALeftClickOnATraderNeverAttacksIt) {
  sim::Sim& s = w.ensure_sim(w.level);
  // The second argument is the mob's kind: 11 is a trader here, 0 a slime. The feet are set on the
  // floor in the same way as the player's.
  s.push_mob(sim::Mob(7, 11, 7.5, 20 - 0.0001));
  point(7.5, 19);
  w.mouse_left = true;
  w.act(shared, 0.05);
  EXPECT_EQ(w.attack_cooldown, 0);
  EXPECT_EQ(popups("-1"), 0U);
  s.push_mob(sim::Mob(8, 0, 7.5, 20 - 0.0001));  // a slime in the same spot is hit
  // Trader and slime now share one spot. The click passes over the trader and still finds the
  // slime, and the bare hand takes 1 from it.
  w.act(shared, 0.05);
  EXPECT_GT(w.attack_cooldown, 0);
  EXPECT_EQ(popups("-1"), 1U);
}

TEST_F(Hands, TheMapTraderOpensItsPanelWithTheLockedMaps) {
  sim::Sim& s = w.ensure_sim(w.level);
  s.push_mob(sim::Mob(7, 11, 7.5, 20 - 0.0001));
  point(7.5, 19);
  w.mouse_right = true;
  w.act(shared, 0.05);
  EXPECT_EQ(w.trader_title, "MAP TRADER");
  EXPECT_EQ(w.trader_quote.size(), 56U);
  // The click opens the panel through a request left in the shared state, where exactly one is
  // expected.
  EXPECT_EQ(shared.requests, (std::vector<std::uint8_t>{0}));
  ASSERT_EQ(w.offers.size(), 6U);
  EXPECT_EQ(w.offers[1].lock, std::optional<std::string>("After the Crypt Warden"));
  // The two flags stand for the first two bosses. With the first beaten, offer 1 opens while offer
  // 2 still waits for the Furnace Golem.
  EXPECT_FALSE(map_trader_offers(true, false)[1].lock);
  EXPECT_EQ(map_trader_offers(true, false)[2].lock, std::optional<std::string>("After the Furnace Golem"));
}

TEST_F(Hands, AGateCellTwoCellsFromTheGateDoesNothing) {
  const auto [gx, gy] = gate_cell(w.overworld, 0);
  w.px = gx + 2.5;
  w.py = gy + 1 - 0.001;
  // The camera follows the player to the gate before the pointer is set, since point() works from
  // the camera's place.
  w.cam_x = w.px;
  w.cam_y = w.py;
  // A gate tile is put down away from the real gate. At two cells it starts nothing and the
  // transition stays at -1; at one cell, below, it counts as part of the gate and leads to dungeon
  // 0.
  w.overworld.set_block(gx + 2, gy, 30);
  point(gx + 2.5, gy + 0.5);
  w.mouse_right = true;
  w.act(shared, 0.05);
  EXPECT_EQ(shared.transition, -1);
  w.overworld.set_block(gx + 1, gy, 30);
  point(gx + 1.5, gy + 0.5);
  w.use_cooldown = 0;
  w.act(shared, 0.05);
  EXPECT_EQ(shared.transition, 0);
  EXPECT_EQ(shared.target, 0U);
  EXPECT_EQ(shared.title, std::optional<std::string>("Crimson Crypt"));
}

TEST_F(Hands, FellingATreeTakesTheLogsAboveAndBurstsTheCrown) {
  std::int32_t x = 0;
  // x stays 0 when no tree is found, which cannot be mistaken for one, as the search begins at
  // column 3.
  for (std::int32_t c = 3; c < 300 && x == 0; ++c) {
    if (world::has_tree(w.overworld, c)) x = c;
  }
  ASSERT_NE(x, 0);
  // Walks down from the top row to the highest trunk tile, then on to the lowest, so that breaking
  // the bottom one has to bring down the rest.
  std::int32_t top = 0;
  while (w.overworld.block_at(x, top) != kTrunk) ++top;
  std::int32_t bottom = top;
  while (w.overworld.block_at(x, bottom + 1) == kTrunk) ++bottom;
  const std::int32_t logs = bottom - top + 1;
  ASSERT_GE(logs, 2);
  ASSERT_LE(logs, 10);
  w.break_block(shared, x, bottom, kTrunk);
  for (std::int32_t y = top; y <= bottom; ++y) EXPECT_EQ(w.overworld.block_at(x, y), 0U) << y;
  EXPECT_EQ(w.inventory[0], (Slot{4, logs})) << "Log x (1 + removed)";
  EXPECT_GE(shared.particles.size(), 50U) << "ten for the tile, forty for the crown";

  w.enter_dungeon(0);
  dungeon::Dungeon& d = w.ensure_dungeon(0);
  // Dungeon tiles lie row by row, x + width * y. The two trunks are at (5, 5) and, above it, (5,
  // 4), but here the upper one stays.
  d.tiles[static_cast<std::size_t>(5 + d.width * 5)] = kTrunk;
  d.tiles[static_cast<std::size_t>(5 + d.width * 4)] = kTrunk;
  w.break_block(shared, 5, 5, kTrunk);
  EXPECT_EQ(d.get(5, 4), kTrunk) << "only the tile itself in a dungeon";
}

TEST_F(Hands, LeavesGiveAStickAboutOneTimeInEight) {
  // A fixed seed makes the number of sticks the same on each run.
  w.rng = java::SplittableRandom(99);
  std::int32_t sticks = 0;
  for (int i = 0; i < 10000; ++i) {
    w.overworld.set_block(0, 10, kLeaves);
    w.break_block(shared, 0, 10, kLeaves);
    shared.particles.clear();
    // The slots are emptied after each break, so the inventory cannot fill up and refuse a stick
    // that should be counted.
    for (Slot& s : w.inventory) {
      if (s.second == 0) continue;
      ASSERT_EQ(s.first, kStick) << "nothing but sticks";
      sticks += s.second;
      s = {0, 0};
    }
  }
  // One in eight would be 1250 of 10000, inside the accepted 1050 to 1350.
  EXPECT_NEAR(sticks, 1200, 150);
}

TEST_F(Hands, RunesLitOutOfOrderAllGoOutAndALitRuneIsLeftAlone) {
  w.enter_dungeon(0);
  dungeon::Dungeon& d = w.ensure_dungeon(0);
  d.kind = 1;
  d.puzzle_cells = {{10, 5}, {12, 5}, {14, 5}, {16, 5}};
  // Each entry is the turn of the cell at the same index: the second cell, (12, 5), comes first
  // and (10, 5) second. Tile 25 is an unlit rune, 26 a lit one.
  d.rune_order = {1, 0, 2, 3};
  for (const auto& c : d.puzzle_cells) d.tiles[static_cast<std::size_t>(c.x + d.width * c.y)] = 25;
  w.touch_rune(shared, 12, 5);
  EXPECT_EQ(d.get(12, 5), 26U) << "no rune lit yet: the one of order 0";
  EXPECT_EQ(shared.shake, 0);
  w.touch_rune(shared, 12, 5);
  EXPECT_EQ(shared.shake, 0) << "a lit rune does nothing";
  // The rune at (16, 5) has turn 3 while turn 1 is due, so the one already lit goes out as well
  // and the screen shakes.
  w.touch_rune(shared, 16, 5);
  for (const auto& c : d.puzzle_cells) EXPECT_EQ(d.get(c.x, c.y), 25U);
  EXPECT_GE(shared.shake, 5);
}

TEST(Placing, TorchesFloatInDungeonsAndTilesNeedSupportOutside) {
  WorldGame w(12345);
  // The player is far off, so the body is not in the way. That the second check succeeds also
  // shows that can_place does not test the distance.
  w.px = 500.5;
  w.py = 5;
  EXPECT_FALSE(w.can_place(3, 10, kStone)) << "in the open sky";
  w.overworld.set_block(3, 11, kStone);
  EXPECT_TRUE(w.can_place(3, 10, kStone)) << "a neighbour below";
  w.px = 3.5;
  // Now the player stands on the stone in row 11, with the body in the very cell that was free
  // before.
  w.py = 11;
  EXPECT_FALSE(w.can_place(3, 10, kStone)) << "not into the player's body";
  EXPECT_TRUE(w.can_place(3, 10, kTorch)) << "a torch is not solid";
  w.enter_dungeon(0);
  // The same open cell accepts a torch and tile 19 but not stone, so the dungeon goes by the kind
  // of tile.
  EXPECT_TRUE(w.can_place(70, 3, kTorch));
  EXPECT_TRUE(w.can_place(70, 3, 19));
  EXPECT_FALSE(w.can_place(70, 3, kStone));
}

TEST(Offers, TheMerchantsSixOffers) {
  const std::vector<TradeOffer> o = trader_offers();
  ASSERT_EQ(o.size(), 6U);
  // Offers are checked by position: the first turns two of item 65 into ten torches, and the last
  // yields one Heart Crystal.
  EXPECT_EQ(o[0].cost, (std::vector<Slot>{{65, 2}}));
  EXPECT_EQ(o[0].result, (Slot{11, 10}));
  EXPECT_EQ(o[5].result, (Slot{83, 1}));
  // Unlike the map trader's, none of these offers waits for a boss.
  for (const TradeOffer& offer : o) EXPECT_FALSE(offer.lock);
}

}  // namespace
}  // namespace dori_world::world_game::action_cases
