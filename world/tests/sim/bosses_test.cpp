// The bosses at fixed steps: the start with its health for the party, the
// enrage and its pause, each boss's rule for hits, the Herald's crystals
// and their return, the summons' cap, the Warden's charge with and without
// a wall, and the frame a summon ends early.

#include <gtest/gtest.h>

#include "sim_support.hpp"

namespace dori_world::sim::boss_cases {
namespace {

using world_game::Level;

// Each case gets a fresh world, but inside a case the record of a dungeon outlives enter(), which
// empties the mobs and leaves the fight's flags alone. So a loop that enters the same dungeon
// again must set boss_active to 0 before the step that is to start a boss. The usual order is
// enter(), that reset, then wake() or a step with players.
struct Arena : ::testing::Test, testing::SimWorld {
  std::uint8_t k = 0;
  Level here() const { return Level::in_dungeon(k); }
  const dungeon::Dungeon& room() { return w.dungeon(k); }
  // Dungeon k's record, emptied, with the player on the arena's floor.
  Sim& enter(std::uint8_t dungeon_index, double x = 120.5) {
    // k comes first, since here() and room() both read it.
    k = dungeon_index;
    w.set_level(here());
    Sim& s = area(here());
    s.mobs.clear();
    w.px = x;
    // Rows grow downward, so this puts the feet a hair above the lower edge of row arena_y1.
    w.py = room().arena_y1 + 1 - 0.001;
    return s;
  }
  std::vector<Player> players(std::size_t n) const {
    std::vector<Player> out;
    // One block apart: p0 stands at w.px, p1 at w.px + 1.
    for (std::size_t i = 0; i < n; ++i) out.push_back({"p" + std::to_string(i), w.px + static_cast<double>(i), w.py});
    return out;
  }
  // Looked up by id at every use, because a step or push_mob may move the mobs and leave an older
  // reference dangling. ADD_FAILURE serves here since the ASSERT macros need a function that
  // returns void.
  Mob& boss(Sim& s) {
    for (Mob& m : s.mobs) {
      if (m.id == s.boss_id) return m;
    }
    ADD_FAILURE() << "no boss";
    return s.mobs.front();
  }
  // The boss of this dungeon woken by one player, its first attack far off.
  Mob& wake(Sim& s) {
    // A single step with a player in the arena creates the boss, here with the health for one
    // player.
    step(s, players(1), 1.0 / 60);
    Mob& b = boss(s);
    b.attack_timer = 1e9;
    return b;
  }
};

TEST_F(Arena, ABossWakesWithHealthForThePlayersInItsArea) {
  struct Case {
    std::uint8_t dungeon;
    std::size_t players;
    std::int32_t health;
    const char* name;
  };
  // Each player after the first adds half of the base: 170, then 170 + 85 = 255, then 170 + 2 * 85
  // = 340. The Herald's 560 for three is twice its 280 for one.
  for (const Case& c : {Case{0, 1, 170, "Crypt Warden"}, Case{0, 2, 255, "Crypt Warden"}, Case{0, 3, 340, "Crypt Warden"},
                        Case{1, 1, 240, "Furnace Golem"}, Case{2, 3, 560, "Void Herald"}}) {
    w.banner.clear();
    Sim& s = enter(c.dungeon);
    // The three Warden cases share dungeon 0's record, so the flags of the previous fight have to
    // go before the next can start.
    s.boss_active = 0;
    s.boss_intro_shown = false;
    step(s, players(c.players), 1.0 / 60);
    ASSERT_EQ(s.boss_active, 1) << c.name;
    const Mob& b = boss(s);
    EXPECT_EQ(b.kind, 20U + c.dungeon);
    EXPECT_EQ(b.health, c.health) << c.name << " with " << c.players;
    EXPECT_EQ(b.max_health, c.health);
    EXPECT_EQ(w.banner, c.name);
    EXPECT_EQ(count(s, 15), c.dungeon == 2 ? 3U : 0U) << "the Herald's crystals at once";
  }
  w.banner.clear();
  // boss_active is still 1 from the last Warden case, as enter() took away the mobs but not the
  // fight.
  Sim& s = enter(0);
  step(s, players(1), 1.0 / 60);
  EXPECT_EQ(s.mobs.size(), 0U) << "a fight in progress starts no second boss";
  // With the fight's flag cleared, boss_defeated alone holds the boss back.
  s.boss_active = 0;
  w.ensure_dungeon(0).boss_defeated = true;
  step(s, players(1), 1.0 / 60);
  EXPECT_EQ(s.mobs.size(), 0U) << "a beaten boss never returns";
}

TEST_F(Arena, AHitBelowHalfHealthEnragesAndThePauseTakesNoDamage) {
  Sim& s = enter(0);
  Mob& b = wake(s);
  // Half of 170 is 85, so a hit of 2 taken in full leads from just above half to 84, just below.
  // From the front the same hit would take 1 and stop at 85.
  b.health = 86;
  const std::int32_t id = b.id;
  damage_mob(s, w, shared, id, 2, 1);  // from behind: the full amount
  EXPECT_EQ(boss(s).health, 84);
  EXPECT_EQ(boss(s).phase, 2);
  EXPECT_EQ(boss(s).state, -1);
  EXPECT_EQ(w.banner, "Crypt Warden is enraged!");
  damage_mob(s, w, shared, id, 2, 1);
  EXPECT_EQ(boss(s).health, 84) << "the pause ignores hits";
  // Counted during the pause, so the two extra mobs below must have come after the hit itself.
  const std::size_t before = s.mobs.size();
  // 90 steps are 1.5 s, a little more than the pause.
  for (int i = 0; i < 90; ++i) step(s, players(1), 1.0 / 60);
  EXPECT_EQ(boss(s).state, 0) << "the pause ends after 1.4 s";
  EXPECT_EQ(count(s, 5), 2U) << "with two minions";
  EXPECT_EQ(s.mobs.size(), before + 2);
}

TEST_F(Arena, EachBossHasItsOwnRuleForAHit) {
  struct Case {
    const char* name;
    std::uint8_t dungeon;
    std::int32_t state;
    double heat;
    double direction;
    std::int32_t amount;
    std::int32_t taken;
  };
  // A frontal hit on the Warden fits half rounded down (5 gives 2), a stunned one takes double.
  // The Golem takes a quarter while cool and one and a half times the amount while its heat is
  // above zero. The Herald takes nothing, as wake() has just brought its three crystals too.
  const Case cases[] = {
      {"warden front 2", 0, 0, 0, -1, 2, 1},   {"warden front 5", 0, 0, 0, -1, 5, 2},
      {"warden back 5", 0, 0, 0, 1, 5, 5},     {"warden stunned 5", 0, 12, 0, -1, 5, 10},
      {"golem cool 4", 1, 0, 0, 1, 4, 1},      {"golem venting 4", 1, 0, 1.5, 1, 4, 6},
      {"herald shielded 9", 2, 0, 0, 1, 9, 0},
  };
  for (const Case& c : cases) {
    Sim& s = enter(c.dungeon);
    s.boss_active = 0;
    Mob& b = wake(s);
    b.state = c.state;
    b.heat = c.heat;
    const std::int32_t before = b.health;
    heard.clear();
    damage_mob(s, w, shared, b.id, c.amount, c.direction);
    // damage_mob is called directly here, not through step(), so its sounds must be collected by
    // hand before they can be counted.
    listen();
    EXPECT_EQ(before - boss(s).health, c.taken) << c.name;
    // A reduced hit clanks and still sounds as a hit if some damage got through; the shielded
    // Herald gives the clank alone.
    const bool glances = c.taken < c.amount && c.state != 12;
    EXPECT_EQ(times_heard("clank"), glances ? 1U : 0U) << c.name;
    EXPECT_EQ(times_heard("hit"), c.taken > 0 ? 1U : 0U) << c.name;
  }
}

TEST_F(Arena, TheHeraldsCrystalsComeBackEightSecondsAfterTheLastOneBreaks) {
  for (const bool enraged : {false, true}) {
    heard.clear();
    Sim& s = enter(2);
    s.boss_active = 0;
    Mob& herald = wake(s);
    herald.phase = enraged ? 2 : 1;
    const std::int32_t id = herald.id;
    // The clock counts up to the next summons, 9 s for an enraged Herald. Starting it far below
    // zero keeps minions out of the whole wait.
    s.summon_clock = -1e9;
    // The ids are gathered before the first hit, so no loop walks s.mobs while crystals break.
    std::vector<std::int32_t> crystals;
    for (const Mob& m : s.mobs) {
      if (m.kind == 15) crystals.push_back(m.id);
    }
    ASSERT_EQ(crystals.size(), 3U);
    // Stops one short of the end, leaving the last crystal to hold the shield.
    for (std::size_t i = 0; i + 1 < crystals.size(); ++i) damage_mob(s, w, shared, crystals[i], 14, 1);
    damage_mob(s, w, shared, id, 9, 1);
    EXPECT_EQ(boss(s).health, 280) << "one crystal left still shields it";
    damage_mob(s, w, shared, crystals.back(), 14, 1);
    listen();
    EXPECT_EQ(times_heard("shatter"), 3U);
    EXPECT_EQ(s.crystal_timer, enraged ? 7 : 8);
    damage_mob(s, w, shared, id, 9, 1);
    EXPECT_EQ(boss(s).health, 271) << "open to hits";
    const double wait = enraged ? 7 : 8;
    double t = 0;
    // Ends about 0.1 s early, which leaves room for the rounding of summed 0.05 s steps; the four
    // steps after it add 0.2 s and pass the mark.
    while (t < wait - 0.1) {
      boss(s).attack_timer = 1e9;
      step(s, players(1), 0.05);
      t += 0.05;
    }
    EXPECT_EQ(count(s, 15), 0U) << enraged;
    for (int i = 0; i < 4; ++i) step(s, players(1), 0.05);
    EXPECT_EQ(count(s, 15), enraged ? 4U : 3U) << "back, four when enraged";
  }
}

TEST_F(Arena, AnEnragedBossWithThreeMinionsStillCallsButAddsNone) {
  for (const auto& [dungeon_index, minion, every] : {std::tuple{0, 5U, 11.0}, std::tuple{2, 8U, 9.0}}) {
    Sim& s = enter(static_cast<std::uint8_t>(dungeon_index));
    s.boss_active = 0;
    Mob& b = wake(s);
    b.phase = 2;
    // Copied out of b now, since the first push_mob may leave that reference dangling.
    const double bx = b.x;
    const double by = b.y;
    for (int i = 0; i < 3; ++i) s.push_mob(Mob(s.next_id++, minion, bx - 6 + 6 * i, by));
    s.summon_clock = 0;
    heard.clear();
    std::vector<double> calls;
    for (int i = 1; i <= 20 * 24; ++i) {
      boss(s).attack_timer = 1e9;
      // Idle again before every step, so no attack or pause gets in the way of the summon clock.
      boss(s).state = 0;
      step(s, players(1), 0.05);
      // `heard` is not cleared inside the loop, so a count above the calls noted so far means a
      // new one in this step.
      if (times_heard("summon") > calls.size()) calls.push_back(i * 0.05);
      ASSERT_EQ(count(s, minion), 3U) << "step " << i;
    }
    // 24 s hold two calls either way: 24 / 11 and 24 / 9 both cut down to 2.
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(24 / every)) << dungeon_index;
    // The tolerance is just over one step of 0.05 s.
    EXPECT_NEAR(calls[0], every, 0.06) << "the clock passes " << every;
    EXPECT_NEAR(calls[1] - calls[0], every, 0.06);
  }
}

TEST_F(Arena, AChargeThatMeetsNoWallEndsWithoutAStun) {
  struct Case {
    double warden_x;
    double player_x;
    std::int32_t after;
  };
  for (const Case& c : {Case{116.5, 143.5, 0}, Case{137.5, 143.8, 12}}) {
    Sim& s = enter(0, c.player_x);
    s.boss_active = 0;
    step(s, players(1), 1.0 / 60);
    Mob& b = boss(s);
    b.x = c.warden_x;
    b.attack_timer = 1e9;
    for (int i = 0; i < 30; ++i) step(s, players(1), 1.0 / 60);  // settled on the floor
    // The charge is started by hand, with the time and the blocked count of the earlier steps
    // wiped so that they cannot end it early.
    boss(s).state = 1;
    boss(s).state_time = 0;
    boss(s).blocked = 0;
    std::int32_t ended = 1;
    // Runs until the state leaves 1, for 2 s at most; a charge that does not end keeps 1 and
    // matches neither case.
    for (int i = 0; i < 120 && ended == 1; ++i) {
      step(s, players(1), 1.0 / 60);
      ended = boss(s).state;
    }
    EXPECT_EQ(ended, c.after) << "from " << c.warden_x;
    EXPECT_EQ(times_heard("slam") > 0, c.after == 12);
    heard.clear();
  }
}

TEST_F(Arena, ASummonEndsTheMobLoopBeforeTheMobsAfterTheBoss) {
  Sim& s = enter(0);
  s.boss_active = 0;
  Mob& b = wake(s);
  b.phase = 2;
  // 10.99 + 1/60 is about 11.007, so the very next step passes the Warden's 11 s.
  s.summon_clock = 10.99;
  // Pushed after the boss, so the mob loop would reach it later in the same step.
  s.push_mob(Mob(s.next_id++, 10, w.px + 3, w.py));
  const double age = s.mobs.back().age;
  EXPECT_TRUE(step(s, players(1), 1.0 / 60));
  EXPECT_EQ(count(s, 5), 2U);
  // Searched afresh each time, as the new minions may have moved it. A missing slime gives -1,
  // which fails the comparisons instead of reading past the end.
  const auto slime_age = [&] {
    const auto it = std::find_if(s.mobs.begin(), s.mobs.end(), [](const Mob& m) { return m.kind == 10; });
    return it == s.mobs.end() ? -1.0 : it->age;
  };
  EXPECT_EQ(slime_age(), age) << "waits for the next frame";
  // No summons this time, so the loop runs to its end and the slime ages.
  EXPECT_FALSE(step(s, players(1), 1.0 / 60));
  EXPECT_GT(slime_age(), age);
}

}  // namespace
}  // namespace dori_world::sim::boss_cases
