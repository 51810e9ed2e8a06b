// The world tick at fixed steps: falls never skip a tile, the jump buffer
// and coyote time, the Feather Charm's one air jump, fall damage, dropping
// through platforms, crates, drops of other areas, the pose blend, the mote
// limit, contact damage, the music of the area, the mob records, the status
// line, the process clock and a scripted walk.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "dori/world/items/table.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game::tick_cases {
namespace {

constexpr std::uint32_t kStone = 3;
constexpr std::uint32_t kPlatform = 19;
constexpr std::uint32_t kCrate = 46;
// An item id, put in an inventory slot, unlike the three block ids above.
constexpr std::uint32_t kFeatherCharm = 84;

// A stone floor on row 20 from column -20 to 60, high in the sky of seed
// 12345 (rows above 30 are air there).
struct Stage : ::testing::Test {
  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  WorldGame w{12345};
  Stage() {
    for (std::int32_t x = -20; x <= 60; ++x) w.overworld.set_block(x, 20, kStone);
    w.px = 5.5;
    // The feet rest 0.0001 above the top of row 20. The landing tests expect this exact value,
    // since a landing puts the player back on it.
    w.py = 20 - 0.0001;
    w.grounded = true;
    w.view_w = 800;
    w.view_h = 600;
    w.tile_px = 32;
    w.hand_anim = 1;
    w.ensure_sim(Level::world()).spawn_timer = 1e9;  // the player's own moves: no mob spawns to meet them
  }
  // A failed ASSERT leaves only this helper, and the calling test runs on.
  void tick(double dt, int n = 1) {
    for (int i = 0; i < n; ++i) ASSERT_FALSE(w.tick(shared, dt));
  }
  // Keys go through the real handler. In the tests below 3 walks right, and 9, 11 and 15 each
  // jump.
  void press(std::uint8_t key) { w.on_world_key(shared, key, 0, true); }
  void release(std::uint8_t key) { w.on_world_key(shared, key, 0, false); }
};

TEST_F(Stage, NoTickMovesThePlayerMoreThanOneAndAHalfTilesDown) {
  // The floor ends at column 60, so nothing is under the player here but the natural ground.
  w.px = 70.5;  // no floor: a fall to the ground far below
  w.py = 2;
  w.grounded = false;
  double deepest = 0;
  // 120 ticks of 0.05 s are 6 s, room for up to 168 tiles at 28 tiles a second, enough to reach
  // the ground.
  for (int i = 0; i < 120; ++i) {
    const double before = w.py;
    tick(0.05);
    deepest = std::max(deepest, w.py - before);
    // At the cap a tick moves 28 * 0.05 = 1.4 tiles. The small margin only takes up rounding.
    ASSERT_LE(std::abs(w.py - before), 1.4 + 1e-9) << i;
  }
  EXPECT_NEAR(deepest, 1.4, 1e-9) << "the fall reaches its cap of 28 tiles a second";
  EXPECT_TRUE(w.grounded);
  EXPECT_FALSE(w.collides(w.px, w.py)) << "standing on the ground, not in it";
}

TEST_F(Stage, AJumpPressedJustBeforeLandingFiresOnLanding) {
  const double dt = 1.0 / 60;
  // The tick the player lands in, pressing jump `press_before` ticks
  // before tick `landing`; whether a jump followed the landing.
  const auto fall = [&](int press_before, int landing) {
    // The runs share one world, so speed, jump buffer and coyote time are all cleared. Coyote time
    // left over from an earlier run would let a press in mid-air jump at once.
    w.px = 5.5;
    w.py = 17;
    w.vy = 0;
    w.grounded = false;
    w.jump_buffer = 0;
    w.coyote = 0;
    int landed = -1;
    bool jumped = false;
    for (int i = 0; i < 80; ++i) {
      if (i == landing - press_before) {
        // The key is up again before the tick, so a later jump comes from the buffer and not from
        // a held key.
        press(9);
        release(9);
      }
      tick(dt);
      if (landed < 0 && w.grounded) landed = i;
      if (landed >= 0 && w.vy < 0) jumped = true;
    }
    return std::pair(landed, jumped);
  };
  // With -1000 the press would fall on tick 1000, past the end of the loop, so this run has no
  // jump and just finds the landing tick the other runs aim at.
  const auto [landing, none] = fall(-1000, 0);
  ASSERT_GT(landing, 10);
  EXPECT_FALSE(none);
  // Four ticks are about 0.067 s, within the buffer. The landing tick must stay the same, which
  // shows that the early press did nothing in the air.
  EXPECT_EQ(fall(4, landing), std::pair(landing, true)) << "pressed a few ticks before landing";
  EXPECT_EQ(fall(9, landing).second, false) << "0.15 s before landing: the buffer ran out";
}

TEST_F(Stage, AJumpShortlyAfterLeavingTheGroundStillFires) {
  const double dt = 0.01;
  // At 0.01 s a tick the presses come 0.05, 0.08 and 0.10 s after the ground is gone, so the last
  // chance to jump lies between the second and the third.
  for (const auto& [ticks_after, fires] : {std::pair(5, true), std::pair(8, true), std::pair(10, false)}) {
    w.overworld.set_block(5, 20, kStone);
    w.px = 5.5;
    w.py = 20 - 0.0001;
    w.vy = 0;
    // A few ticks on the floor renew the coyote time before the ground is taken away.
    tick(dt, 3);
    ASSERT_TRUE(w.grounded);
    w.overworld.set_block(5, 20, 0);  // the ledge gives way
    w.overworld.set_block(4, 20, 0);
    w.overworld.set_block(6, 20, 0);
    tick(dt, ticks_after);
    ASSERT_FALSE(w.grounded);
    press(15);
    release(15);
    tick(dt);
    EXPECT_EQ(w.vy < 0, fires) << ticks_after << " ticks after leaving";
    // The floor is put back for the next round.
    for (const std::int32_t x : {4, 5, 6}) w.overworld.set_block(x, 20, kStone);
  }
}

TEST_F(Stage, TheFeatherCharmGivesOneAirJumpPerGroundContact) {
  // Having the charm in a slot is enough; no step here equips or selects it.
  w.inventory[10] = {kFeatherCharm, 1};
  // The second round shows that landing gives the air jump back.
  for (int round = 0; round < 2; ++round) {
    w.px = 5.5;
    w.py = 20 - 0.0001;
    w.vy = 0;
    tick(0.02, 2);
    ASSERT_TRUE(w.grounded);
    EXPECT_EQ(w.air_jumps, 1);
    press(11);
    release(11);
    tick(0.02);
    ASSERT_LT(w.vy, 0) << "from the ground";
    // Ten ticks are 0.2 s, longer than the coyote time, so the next jump can't pass as one from
    // the ground.
    tick(0.02, 10);
    press(11);
    release(11);
    tick(0.02);
    EXPECT_LT(w.vy, -10) << "the air jump";
    EXPECT_EQ(w.air_jumps, 0);
    tick(0.02, 5);
    press(11);
    release(11);
    const double before = w.vy;
    tick(0.02);
    // Upward speed is negative. A speed that only grew means gravity alone acted on it, while a
    // jump would have pushed it down to a large negative value.
    EXPECT_GT(w.vy, before) << "no second air jump";
    // Two seconds bring the player back to the floor, where the next round begins.
    tick(0.05, 40);
    ASSERT_TRUE(w.grounded);
  }
}

TEST_F(Stage, FallDamageStartsAbove25AndIsCappedAt3) {
  struct Case {
    double speed;  // the fall speed when the player lands
    std::int32_t health;
    bool dust;
  };
  const double dt = 1.0 / 32;  // gravity adds exactly 1.25 a tick
  // Health starts at 10, so 25 costs nothing, 25.1 costs one point and 28 costs three, and a
  // faster start costs no more. Dust needs a speed above 9: none at 9, some at 9.5.
  const Case cases[] = {{25, 10, true}, {25.1, 9, true}, {28, 7, true}, {40, 7, true}, {9, 10, false}, {9.5, 10, true}};
  for (const Case& c : cases) {
    w.health = 10;
    // A player still hurt from the last case takes no new damage, so the timer must be cleared for
    // each case.
    w.hurt_time = 0;
    w.dead_timer = 0;
    w.px = 5.5;
    w.py = 19.9;
    // The tick's gravity is added before the landing: for 25 the start is 23.75 and the landing
    // comes at 25. Even the slowest case moves 9 / 32 = 0.28 tiles, more than the 0.1 left to the
    // floor, so each one lands within this tick.
    w.vy = c.speed - 1.25;
    w.grounded = false;
    // Emptied so that any particle found afterwards comes from this landing.
    shared.particles.clear();
    tick(dt);
    EXPECT_EQ(w.py, 20 - 0.0001) << c.speed;
    EXPECT_EQ(w.health, c.health) << c.speed;
    EXPECT_EQ(shared.particles.empty(), !c.dust) << c.speed;
  }
}

TEST_F(Stage, HoldingDownDropsThroughAPlatform) {
  // The platform is on row 15 and the stone floor on row 20 below it, so the row the player ends
  // on tells whether the platform held.
  for (std::int32_t x = 30; x <= 34; ++x) w.overworld.set_block(x, 15, kPlatform);
  for (const bool down : {false, true}) {
    w.px = 32.5;
    w.py = 13;
    w.vy = 0;
    w.grounded = false;
    w.key_down = down;
    tick(1.0 / 60, 60);
    if (down) {
      EXPECT_EQ(w.py, 20 - 0.0001) << "through to the stone";
    } else {
      EXPECT_EQ(w.py, 15 - 0.0001) << "on the platform";
    }
  }
}

TEST_F(Stage, ACrateIsPushedOneColumnButNotIntoAnotherCrate) {
  w.overworld.set_block(9, 19, kCrate);
  w.px = 8.1;
  // The key is never released, so the player goes on pushing through the rest of the test.
  press(3);
  // Stops at the first move, so that exactly one push is looked at.
  for (int i = 0; i < 60 && w.overworld.block_at(9, 19) == kCrate; ++i) tick(1.0 / 60);
  EXPECT_EQ(w.overworld.block_at(9, 19), 0u);
  EXPECT_EQ(w.overworld.block_at(10, 19), kCrate) << "one column";
  // The second crate stands right behind the first. Pushing for another second must move neither,
  // so crates don't slide as a row.
  w.overworld.set_block(11, 19, kCrate);
  tick(1.0 / 60, 60);
  EXPECT_EQ(w.overworld.block_at(10, 19), kCrate) << "against a crate nothing moves";
  EXPECT_EQ(w.overworld.block_at(11, 19), kCrate);
  EXPECT_EQ(w.overworld.block_at(12, 19), 0u);
}

TEST_F(Stage, ADropOfAnotherAreaAgesAndFallsThereAndWaitsForItsAreaToBeCollected) {
  dungeon::Dungeon& d = w.ensure_dungeon(1);
  const std::int32_t x = d.entrance_x;
  const std::int32_t floor_row = d.entrance_y;
  // Gives the drop a floor of known height to land on.
  d.set_block(x, floor_row, 17);
  Drop drop;
  drop.level = "dungeon1";
  drop.x = x + 0.5;
  drop.y = floor_row - 3;
  drop.item = 3;
  drop.count = 2;
  w.push_dropped(drop);
  // Drop and player now share coordinates and differ only in their area, so a pickup that compared
  // positions alone would take it.
  w.px = x + 0.5;  // the same spot on the overworld, in the sky
  w.py = floor_row - 0.0001;
  w.overworld.set_block(x, floor_row, kStone);
  // 40 ticks of 0.05 s make the age of 2.0 checked below.
  tick(0.05, 40);
  ASSERT_EQ(w.drops.size(), 1u) << "not collected from the overworld";
  EXPECT_NEAR(w.drops[0].age, 2.0, 1e-9);
  EXPECT_EQ(w.drops[0].x, x + 0.5);
  EXPECT_EQ(w.drops[0].y, d.entrance_y - 0.25) << "it rests on the dungeon's floor";
  w.set_level(Level::in_dungeon(1));
  // The player now stands at the dungeon's own spawn, near the drop, and picks it up within the
  // second that follows.
  w.respawn();
  tick(0.05, 20);
  EXPECT_TRUE(w.drops.empty());
  EXPECT_EQ(w.inventory[0], (Slot{3, 2}));
}

TEST_F(Stage, ThePoseBlendEasesTowardTheViewerAndMotesStopAt160) {
  w.pose_target = 1;
  w.pose_blend = 0;
  tick(0.05);
  // The share of the way covered is 14 * dt, held to 1. Here it is 0.7; on the next tick of 0.1 it
  // would be 1.4 and carry the blend past its target, to 1.12.
  EXPECT_DOUBLE_EQ(w.pose_blend, std::min(14 * 0.05, 1.0));
  tick(0.1);
  EXPECT_DOUBLE_EQ(w.pose_blend, 0.7 + 1.0 * 0.3);
  // Walking ends the pose, so its target goes back to 0.
  press(3);
  EXPECT_EQ(w.pose_target, 0);
  release(3);

  w.cam_x = w.px;
  w.cam_y = w.py;
  w.camera_placed = true;
  w.ambient.assign(160, AmbientParticle{w.px, w.py, 0, 0, 100, 100, 0, 7});
  // 50 motes are owed while the list is already full at 160. None may be added, and the debt must
  // not be thrown away.
  w.ambient_acc = 50;
  tick(0.01);
  EXPECT_EQ(w.ambient.size(), 160u);
  EXPECT_GT(w.ambient_acc, 50) << "the accumulator keeps what it could not spend";
}

TEST_F(Stage, MobsHurtByTouchExceptTradersAndTheShieldCrystal) {
  sim::Sim& s = w.ensure_sim(Level::world());
  // These kinds stand close enough to touch the player and still do no harm.
  for (const std::uint32_t kind : {11U, 12U, 15U}) {
    s.mobs.assign(1, sim::Mob(1, kind, w.px + 0.2, w.py));
    tick(0.02);
    EXPECT_EQ(w.health, 10) << kind;
  }
  s.mobs.assign(1, sim::Mob(1, 2, w.px + 0.2, w.py));
  // Phase 2 is the enraged state: 2 + 1 = 3 points, so health goes from 10 to 7.
  s.mobs[0].phase = 2;
  tick(0.02);
  EXPECT_EQ(w.health, 7) << "kind 2 deals 2, enraged one more";
  tick(0.02);
  EXPECT_EQ(w.health, 7) << "no second hit while hurt";
}

TEST_F(Stage, EveryFortyFiveSecondsOfPlayTheWorldAsksToBeSaved) {
  int asked = 0;
  for (int i = 0; i < 20 * 95; ++i) {
    // Cleared before each tick, so a request counts only in the tick that makes it. Over 95 s they
    // come at about 45 and 90 s, which makes two.
    shared.save_in = -1;
    tick(0.05);
    asked += shared.save_in == 0.5 ? 1 : 0;
  }
  EXPECT_EQ(asked, 2) << "95 s of play";
  EXPECT_NEAR(w.play_time, 95, 1e-6);
}

TEST_F(Stage, TheSkyTakesTheClimateTintAndTheHillsFollowIt) {
  shared.palette.tone1 = {0, 0, 0, 1};
  shared.palette.tone3 = {0.2F, 0.4F, 0.6F, 1};
  w.cam_x = 0;  // forest: the tint is tone3
  w.camera_placed = true;
  tick(0.05);
  // There was no tint before, so the first tick takes the climate's colour whole. Later ticks ease
  // toward it.
  ASSERT_TRUE(w.tint);
  EXPECT_EQ(*w.tint, (std::array<float, 4>{0.2F, 0.4F, 0.6F, 1}));
  EXPECT_EQ(shared.palette.tone1, (shared::Colour{0.2F, 0.4F, 0.6F, 1}));
  EXPECT_FALSE(shared.palette.sky_gradient) << "made again by the backdrop";
  const shared::Colour far = shared.palette.hill_colors[0];
  // The farthest hill is tone2 moved 36 percent of the way to tone1, which now holds the tint, so
  // the hills change along with the sky.
  EXPECT_NEAR(far.red, shared.palette.tone2.red + 0.36 * (0.2 - shared.palette.tone2.red), 1e-6);
  EXPECT_EQ(shared.palette.tree_density, 1);
  shared.palette.tone3 = {1, 1, 1, 1};
  tick(0.05);
  // 1.5 * 0.05 = 0.075 of the way from 0.2 to 1, which gives 0.26.
  EXPECT_NEAR((*w.tint)[0], 0.2F + 0.075F * 0.8F, 1e-6) << "eased by 1.5 dt";
}

TEST_F(Stage, TheCameraJumpsToThePlayerOnceAndThenEases) {
  shared.active = true;
  w.facing = 1;
  tick(0.05);
  EXPECT_TRUE(w.camera_placed);
  // The camera looks 1.2 tiles ahead in the facing direction, plus the way the player covers in
  // 0.15 s.
  EXPECT_NEAR(w.cam_x, w.px + 1.2 + w.vx * 0.15, 1e-9);
  EXPECT_NEAR(w.cam_y, w.py - 1.6, 1e-9);
  w.px += 10;
  const double before = w.cam_x;
  tick(0.05);
  // Strictly between its old place and the player: it has moved but not jumped.
  EXPECT_GT(w.cam_x, before);
  EXPECT_LT(w.cam_x, w.px);
}

TEST(Music, TheThemeFollowsTheArea) {
  WorldGame w{12345};
  w.set_level(Level::in_dungeon(1));
  EXPECT_EQ(audio::music_for_area(w), "foundry");
  const dungeon::Dungeon& d = w.dungeon(1);
  w.px = d.arena_x0 + 3;
  w.py = d.arena_y1 + 1;
  EXPECT_EQ(audio::music_for_area(w), "foundry") << "no boss fight yet";
  // Being in the arena is not enough; the boss theme needs an active boss in this area's
  // simulation.
  w.ensure_sim(w.level).boss_active = 1;
  EXPECT_EQ(audio::music_for_area(w), "boss1");
  w.set_level(Level::in_dungeon(2));
  EXPECT_EQ(audio::music_for_area(w), "spire");
  w.set_level(Level::in_dungeon(0));
  EXPECT_EQ(audio::music_for_area(w), "crypt");

  w.set_level(Level::world());
  w.px = 0.5;
  w.cam_x = 0.5;
  // The player doesn't move here. The camera's row alone changes the theme: 51.5 gives the cave
  // and 40 the forest.
  w.cam_y = 44 + 7.5;
  EXPECT_EQ(audio::music_for_area(w), "cave");
  w.cam_y = 40;
  EXPECT_EQ(audio::music_for_area(w), "forest");
  std::map<std::string, double> at;
  // Looks for one column each of ash, frost and no clear climate, and stops once all three are
  // found.
  for (std::int64_t x = -4000; x <= 4000 && at.size() < 3; x += 3) {
    w.px = static_cast<double>(x);
    w.cam_x = w.px;
    w.cam_y = static_cast<double>(world::surface_height(w.overworld, x)) - 3;
    // Cleared each time, because an unclear column would otherwise repeat the last theme instead
    // of giving an empty one.
    w.last_biome_theme = "";
    const std::string theme = audio::music_for_area(w);
    if (theme.empty()) {
      at.emplace("none", w.px);
    } else if (theme != "forest") {
      at.emplace(theme, w.px);
    }
  }
  // operator[] on the map would make a missing entry with column 0, so all three must be there
  // first.
  ASSERT_TRUE(at.contains("ash") && at.contains("frost") && at.contains("none"));
  w.last_biome_theme = "frost";
  w.px = at["none"];
  w.cam_x = w.px;
  w.cam_y = static_cast<double>(world::surface_height(w.overworld, world_game::cell(w.px))) - 3;
  EXPECT_EQ(audio::music_for_area(w), "frost") << "no clear climate keeps the last";
}

TEST(Records, MobsStartWithTheirKindsHealthAndStatusLinesRestart) {
  const sim::Mob golem(7, 21, 3.5, 9);
  EXPECT_EQ(golem.health, 240);
  EXPECT_EQ(golem.max_health, 240);
  EXPECT_EQ(golem.facing, 1);
  EXPECT_EQ(golem.phase, 1);
  EXPECT_EQ(golem.sync_x, 3.5);
  EXPECT_EQ(golem.sync_y, 9);
  // NaN stands for no home yet. It is unequal even to itself, so it needs isnan.
  EXPECT_TRUE(std::isnan(golem.home_x));
  EXPECT_EQ(golem.lifetime, std::numeric_limits<double>::max());
  EXPECT_EQ(sim::Mob(1, 23, 0, 0).health, 5);
  // The largest 32-bit kind still makes a mob, with 5 health.
  EXPECT_EQ(sim::Mob(1, static_cast<std::uint32_t>(-1), 0, 0).health, 5);
  sim::Sim s(Level::world(), java::SplittableRandom(1));
  s.push_mob(golem);
  s.push_mob(golem);
  // Counts the pushes, even when the same mob is pushed twice.
  EXPECT_EQ(s.generation, 2u);

  WorldGame w{1};
  w.show_status("first");
  // Shortened by hand, so the 3.2 below proves that a new status starts the time again.
  w.banner_time = 1;
  w.show_status("second");
  EXPECT_EQ(w.banner, "second");
  EXPECT_EQ(w.banner_time, 3.2);
  w.push_dropped({});
  w.clear_dropped();
  EXPECT_TRUE(w.drops.empty());

  const EdgeShade top = edge_shade(w, 0);
  EXPECT_EQ(top.stops[0].colour, (std::array<float, 4>{0, 0, 0, 0.55F}));
  EXPECT_EQ(top.end, (std::array<double, 2>{0, 1}));
  EXPECT_EQ(edge_shade(w, 1).end, (std::array<double, 2>{1, 0}));
  // Side 9 doesn't exist and is drawn as the right edge. The sides are shaded at 0.4, the top at
  // 0.55.
  const EdgeShade right = edge_shade(w, 9);
  EXPECT_EQ(right.start, (std::array<double, 2>{1, 0}));
  EXPECT_EQ(right.stops[0].colour[3], 0.4F);
  EXPECT_EQ(w.edge_shades.size(), 3u);
}

// A wall clock that can be set back.
struct SetBackClock : dori::clock::Source {
  dori::clock::WallTime wall = dori::clock::WallTime(std::chrono::hours(500000));
  dori::clock::SteadyTime steady = dori::clock::SteadyTime(std::chrono::hours(1));
  // Members are set up in the order declared, so both times are ready before the clock is
  // installed and can be asked.
  dori::clock::Source* previous = dori::clock::install(this);
  ~SetBackClock() override { close(previous); }
  // Returns at once and moves neither time, so only the test advances them.
  dori::clock::Duration sleep(dori::clock::Duration d) override { return d; }
  dori::clock::SteadyTime steady_now() override { return steady; }
  dori::clock::WallTime wall_now() override { return wall; }
};

TEST(Records, TheProcessClockNeverGoesBackWhenTheWallClockDoes) {
  const ClockAnchor anchor{dori::clock::SteadyTime(std::chrono::seconds(10)), 1000};
  EXPECT_EQ(anchored_nanos(anchor, anchor.steady + std::chrono::nanoseconds(5)), 1005);
  // A steady time before the anchor is held at the anchor's 1000 instead of giving 995.
  EXPECT_EQ(anchored_nanos(anchor, anchor.steady - std::chrono::nanoseconds(5)), 1000);
  process_nanos();  // the anchor is taken from the real clock
  SetBackClock fake;
  const std::int64_t first = process_nanos();
  // The wall clock drops by two days while the steady clock gains 3 ms, and the result must follow
  // the steady one.
  fake.wall -= std::chrono::hours(48);
  fake.steady += std::chrono::milliseconds(3);
  const std::int64_t second = process_nanos();
  // Not strictly greater: the anchor comes from the real clock, and if the fake steady time lies
  // before it, both readings are held to the same value.
  EXPECT_GE(second, first);
}

TEST(Walk, TenSecondsOfWalkingRightFromTheSpawnOfSeed12345) {
  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  WorldGame w{12345};
  w.view_w = 800;
  w.view_h = 600;
  w.ensure_sim(Level::world()).spawn_timer = 1e9;  // the walk alone: no mob comes to meet it
  w.on_world_key(shared, 3, 0, true);
  // 600 equal steps make 10 s. With a fixed step, seed and input the walk ends in the same place
  // each run, so the end can be checked exactly.
  for (int i = 0; i < 600; ++i) ASSERT_FALSE(w.tick(shared, 1.0 / 60));
  // Up the hill, through three thornstalks of an ash patch (one point
  // healed again), and stopped by a wall two tiles high.
  EXPECT_DOUBLE_EQ(w.px, 36.6999);
  EXPECT_DOUBLE_EQ(w.py, 38.9999);
  // 10 - 3 + 1, from the three thorn hits and the healed point.
  EXPECT_EQ(w.health, 8);
  EXPECT_EQ(w.level, Level::world());
}

}  // namespace
}  // namespace dori_world::world_game::tick_cases
