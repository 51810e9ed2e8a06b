// The simulation step at fixed steps with seeded area generators: the
// spawn timer and its chance, the cap on hostile mobs, crumbling stone, the
// brazier reset and the sealed door, player arrows that pass villagers and
// the trader, despawning by distance, height and lifetime, a guest's
// smoothing, and the Map Trader's pickaxe rule.

#include <gtest/gtest.h>

#include <cmath>

#include "dori/world/dungeon/dungeon.hpp"
#include "dori/world/world/overworld.hpp"
#include "sim_support.hpp"

namespace dori_world::sim::step_cases {
namespace {

using world_game::Level;

// Block ids as set_block and block_at use them; 0 is an empty cell, and 3 is also what floor()
// lays by default.
constexpr std::uint32_t kStone = 3;
constexpr std::uint32_t kCrumblingStone = 29;
constexpr std::uint32_t kBrazier = 44;
constexpr std::uint32_t kLitBrazier = 45;
constexpr std::uint32_t kSealedDoor = 22;

// The overworld cases stand their players just above surface() or on a floor() laid in the sky.
// Most of them push spawn_timer and structure_timer out to 1e9, so that no mob turns up which the
// case did not place itself.
struct Area : ::testing::Test, testing::SimWorld {
  double surface(std::int32_t x) const { return static_cast<double>(world::surface_height(w.overworld, x)); }
  // 11 is the Map Trader and 12 a villager; every other kind counts as hostile here.
  bool hostile(const Mob& m) const { return m.kind != 11 && m.kind != 12; }
};

TEST_F(Area, ASpawnWaitsForItsTimerAndPassesASeventyPercentChance) {
  const std::vector<Player> me{{"local", 0.5, surface(0) - 0.001}};
  w.px = me[0].x;
  w.py = me[0].y;
  Sim& s = area(Level::world());
  s.structure_timer = 1e9;
  int expiries = 0;
  int refused = 0;
  int spawned = 0;
  for (int i = 1; i <= 20 * 400; ++i) {
    // A copy of the generator taken before the step lets the test repeat the step's own draws. The
    // order matters: the first double sets the next timer, the second decides the chance.
    java::SplittableRandom g = s.rng;
    // The same subtraction the step makes, so both agree on the frame of expiry.
    const bool expires = s.spawn_timer - 0.05 <= 0;
    const std::size_t before = s.mobs.size();
    step(s, me, 0.05);
    const bool added = s.mobs.size() > before;
    // Emptied after every step, so the cap on hostile mobs cannot hold back a spawn and the size
    // comparison stays simple.
    s.mobs.clear();
    if (!expires) {
      ASSERT_FALSE(added) << "step " << i;
      continue;
    }
    if (++expiries == 1) {
      // 100 steps of 0.05 s, with one step of slack for rounding.
      EXPECT_NEAR(i, 100, 1) << "the first after 5 s";
    }
    // A draw of 0.5 gives 10 s. The comparison is exact because the copied generator yields the
    // very same double.
    const double next = 7 + 6 * g.next_double();
    ASSERT_EQ(s.spawn_timer, next) << "the next one 7 to 13 s later";
    if (g.next_double() < 0.3) {
      ASSERT_FALSE(added) << "the 30 % that spawn nothing, step " << i;
      ++refused;
    } else {
      // Passing the chance does not promise a mob, so a step that adds none is allowed here and
      // just goes uncounted.
      spawned += added ? 1 : 0;
    }
  }
  // Even with the longest waits, 5 s and then 13 s each, the 400 s hold 31 expiries.
  EXPECT_GT(expiries, 30);
  EXPECT_GT(refused, 0);
  EXPECT_GT(spawned, expiries / 3);
}

TEST_F(Area, AThirdHostileMobIsNeverSpawnedForOnePlayer) {
  const std::vector<Player> me{{"local", 0.5, surface(0) - 0.001}};
  w.px = me[0].x;
  w.py = me[0].y;
  Sim& s = area(Level::world(), 99);
  s.structure_timer = 1e9;
  std::size_t most = 0;
  for (int i = 0; i < 20 * 900; ++i) {
    // The mobs are kept between steps here, so the cap has something to count over the 900 s.
    step(s, me, 0.05);
    const auto n = static_cast<std::size_t>(std::count_if(s.mobs.begin(), s.mobs.end(), [&](const Mob& m) { return hostile(m); }));
    ASSERT_LE(n, 2U) << "step " << i;
    most = std::max(most, n);
  }
  // Shows that the cap was really reached; without this, a run with too few spawns would pass as
  // well.
  EXPECT_EQ(most, 2U);
}

TEST_F(Area, CrumblingStoneBreaksAfterAHalfSecondAndReturnsFourSecondsLater) {
  floor(-5, 15, 20);
  w.overworld.set_block(5, 20, kCrumblingStone);
  w.px = 5.5;
  w.py = 20 - 0.0001;
  // Two players on the same cell make one entry.
  const std::vector<Player> both{{"local", 5.5, 20 - 0.0001}, {"friend", 5.2, 20 - 0.0001}};
  Sim& s = area(Level::world());
  s.spawn_timer = 1e9;
  s.structure_timer = 1e9;
  double t = 0;
  const auto until = [&](double end) {
    // The small slack stops the rounding of summed steps from adding one step too many.
    while (t < end - 1e-9) {
      step(s, both, 0.05);
      t += 0.05;
    }
  };
  until(0.05);
  EXPECT_EQ(s.crumbles.size(), 1U);
  EXPECT_EQ(times_heard("crumble"), 1U);
  until(0.5);
  EXPECT_EQ(w.overworld.block_at(5, 20), kCrumblingStone);
  until(0.6);
  EXPECT_EQ(w.overworld.block_at(5, 20), 0U) << "gone after 0.55 s";
  // The entry outlives the stone, since the return is still to come.
  EXPECT_EQ(s.crumbles.size(), 1U);
  // Broken at 0.55 s, due back at 4.55 s: 4.5 lies just before that and 4.7 just after.
  until(4.5);
  EXPECT_EQ(w.overworld.block_at(5, 20), 0U);
  until(4.7);
  EXPECT_EQ(w.overworld.block_at(5, 20), kCrumblingStone) << "back 4 s later";
}

// The first world seed whose dungeon 0 holds the brazier puzzle.
std::int64_t brazier_seed() {
  for (std::int64_t seed = 1;; ++seed) {
    if (dungeon::generate(seed, 0).kind == 4) return seed;
  }
}

TEST_F(Area, AHalfLitBrazierPuzzleGoesOutAfterThirtyFiveSecondsAndAFullOneOpensTheDoor) {
  // The new seed has to be in place before the level, the player and the area's record are taken
  // from the world.
  w.reset(brazier_seed());
  const Level crypt = Level::in_dungeon(0);
  w.set_level(crypt);
  w.respawn();
  Sim& s = area(crypt);
  s.mobs.clear();
  // A reference, so the get() calls below see what set_block and the steps change.
  const dungeon::Dungeon& d = w.dungeon(0);
  ASSERT_GE(d.puzzle_cells.size(), 2U);
  // Keeps the spawn position for the simulated player; the later changes of w.px and w.py move
  // just the place the sounds are heard from.
  const std::vector<Player> me{{"local", w.px, w.py}};
  const dungeon::Cell first = d.puzzle_cells.front();
  w.set_block(crypt, first.x, first.y, kLitBrazier);
  w.px = first.x + 0.5;  // within hearing of the braziers
  w.py = first.y;
  // 35 s are 2100 steps of 1/60. The first 2099 stay short of that, and the two after them pass it
  // even if the sum rounds low.
  for (int i = 0; i < 2099; ++i) step(s, me, 1.0 / 60);
  EXPECT_EQ(d.get(first.x, first.y), kLitBrazier) << "still lit after 2099 steps";
  EXPECT_EQ(times_heard("rune_wrong"), 0U);
  for (int i = 0; i < 2; ++i) step(s, me, 1.0 / 60);
  EXPECT_EQ(d.get(first.x, first.y), kBrazier) << "out after 35 s of steps";
  EXPECT_EQ(times_heard("rune_wrong"), 1U);
  EXPECT_EQ(s.puzzle_timer, 0);

  // Longer than 35 s again, but with no brazier lit there is nothing to time.
  for (int i = 0; i < 2200; ++i) step(s, me, 1.0 / 60);
  EXPECT_EQ(times_heard("rune_wrong"), 1U) << "an untouched puzzle never resets";

  for (const dungeon::Cell& c : d.puzzle_cells) w.set_block(crypt, c.x, c.y, kLitBrazier);
  const dungeon::DoorCell door = d.door_cells.front();
  // Lighting the last brazier does not open the door by itself; the next step finds the full set
  // and unseals it.
  ASSERT_EQ(d.get(door.x, door.y), kSealedDoor);
  w.px = door.x - 3;
  w.py = door.y;
  step(s, me, 1.0 / 60);
  // Each door cell turns into the block its own record names in `state`.
  for (const dungeon::DoorCell& c : d.door_cells) EXPECT_EQ(d.get(c.x, c.y), static_cast<std::uint32_t>(c.state));
  EXPECT_EQ(times_heard("unseal"), 1U);
  for (int i = 0; i < 2200; ++i) step(s, me, 1.0 / 60);
  EXPECT_EQ(d.get(first.x, first.y), kLitBrazier) << "a finished puzzle stays lit";
}

TEST_F(Area, APlayersArrowFliesThroughTheVillagerAndTheTraderIntoTheSlime) {
  floor(-5, 30, 20);
  w.px = 0.5;
  w.py = 20 - 0.0001;
  const std::vector<Player> me{{"local", w.px, w.py}};
  Sim& s = area(Level::world());
  s.spawn_timer = 1e9;
  s.structure_timer = 1e9;
  // Lined up in the order of the flight, which is also their order in s.mobs, so the indices below
  // name them.
  for (const auto& [kind, x] : {std::pair{12U, 6.5}, std::pair{11U, 9.5}, std::pair{0U, 12.5}}) {
    Mob m(s.next_id++, kind, x, 20 - 0.0001);
    m.on_ground = true;
    // Holds back their attacks for the half second of the case.
    m.attack_timer = 100;
    s.push_mob(m);
  }
  Projectile arrow;
  arrow.x = 3;
  arrow.y = 19.5;
  // At 22 blocks a second from column 3, the arrow needs about 0.43 s to column 12.5, within the
  // 30 steps.
  arrow.vx = 22;
  arrow.ttl = 4;
  arrow.kind = 5;
  arrow.damage = 3;
  add_projectile(s, w, arrow);
  for (int i = 0; i < 30 && !s.projectiles.empty(); ++i) step(s, me, 1.0 / 60);
  EXPECT_TRUE(s.projectiles.empty());
  // The indices below hold only while none of the three is gone.
  ASSERT_EQ(s.mobs.size(), 3U);
  EXPECT_EQ(s.mobs[0].health, 999) << "the villager";
  EXPECT_EQ(s.mobs[1].health, 999) << "the trader";
  EXPECT_EQ(s.mobs[2].health, 3) << "the slime";
  EXPECT_EQ(s.mobs[2].vx, 7) << "knocked on in the arrow's direction";
}

TEST_F(Area, MobsDespawnByDistanceOnTheOverworldAndAnywhereByFallingOrAge) {
  floor(-5, 10, 20);
  w.px = 0.5;
  w.py = 20 - 0.0001;
  struct Case {
    const char* name;
    bool dungeon;
    std::uint32_t kind;
    double dx;
    double y;
    bool home;
    double lifetime;
    bool stays;
  };
  // The pairs close in on the limits: a slime goes between 55 and 57 columns, a mob with a home
  // between 94 and 96. The boss and the dungeon's slime stay at distances that would remove an
  // overworld slime.
  const Case cases[] = {
      {"a slime 55 columns away", false, 0, 55, 19.9999, false, 1e9, true},
      {"a slime 57 columns away", false, 0, 57, 19.9999, false, 1e9, false},
      {"a bandit 94 columns from its camp's players", false, 13, 94, 19.9999, true, 1e9, true},
      {"a bandit 96 columns away", false, 13, 96, 19.9999, true, 1e9, false},
      {"a boss 200 columns away", false, 20, 200, 19.9999, false, 1e9, true},
      {"a slime 80 columns away in a dungeon", true, 0, 80, 10, false, 1e9, true},
      {"a slime below the world", false, 0, 2, 133, false, 1e9, false},
      {"the Map Trader at the end of its time", false, 11, 3, 19.9999, false, 0.01, false},
  };
  for (const Case& c : cases) {
    const Level l = c.dungeon ? Level::in_dungeon(0) : Level::world();
    Sim& s = area(l);
    s.mobs.clear();
    // Marks the camp's region as populated, so its removal can be seen afterwards.
    s.populated = {640};
    s.spawn_timer = 1e9;
    s.structure_timer = 1e9;
    Mob m(s.next_id++, c.kind, 0.5 + c.dx, c.y);
    m.lifetime = c.lifetime;
    if (c.home) {
      m.home_x = m.x;
      m.home_region = 640;
    }
    s.push_mob(m);
    // One step decides; it is also longer than the trader's remaining 0.01 s.
    step(s, {{"local", 0.5, 20 - 0.0001}}, 0.05);
    EXPECT_EQ(s.mobs.size(), c.stays ? 1U : 0U) << c.name;
    // Losing a mob with a home clears its region's mark, while losing any of the others leaves it
    // alone.
    EXPECT_EQ(s.populated.count(640), c.home && !c.stays ? 0U : 1U) << c.name << ": the camp is populated anew";
  }
}

TEST_F(Area, AGuestsMobsOnlyGlideToTheHostsPositionsAndItsTrapsStayQuiet) {
  const Level crypt = Level::in_dungeon(0);
  w.set_level(crypt);
  w.respawn();
  Sim& s = area(crypt);
  // Without traps in this dungeon, the still trap clock below would prove nothing.
  ASSERT_FALSE(w.dungeon(0).traps.empty());
  ASSERT_GE(s.mobs.size(), 2U);
  const Mob still = s.mobs[1];
  // Just the first mob gets a target away from its place; the second is the control that must not
  // move.
  s.mobs[0].sync_x = s.mobs[0].x + 2;
  const Mob moving = s.mobs[0];
  for (int i = 0; i < 200; ++i) step(s, {}, 1.0 / 60, false);
  EXPECT_NEAR(s.mobs[0].x, moving.sync_x, 1e-6);
  EXPECT_EQ(s.mobs[0].y, moving.y);
  EXPECT_EQ(s.mobs[1].x, still.x);
  EXPECT_EQ(s.mobs[1].y, still.y) << "no gravity, no behaviour";
  // Age runs on for a guest too, 200 steps of 1/60.
  EXPECT_NEAR(s.mobs[1].age, 200.0 / 60, 1e-9);
  EXPECT_EQ(s.trap_clock, 0);
  EXPECT_TRUE(s.projectiles.empty());
  // Ids start at 1 and each placed mob used one, so the next id gives away a spawn even if the mob
  // has since gone.
  EXPECT_EQ(s.next_id, static_cast<std::int32_t>(s.mobs.size()) + 1) << "nothing spawned";
}

TEST_F(Area, TheMapTraderComesOnlyWhenTheLocalPlayerCarriesAGoodPickaxe) {
  // A two-row corridor 30 rows under column 40, with a floor: the only
  // usable cells for a cave spawn are on that floor.
  const std::int32_t x0 = 40;
  const auto row = static_cast<std::int32_t>(surface(x0)) + 30;
  for (std::int32_t x = x0 - 45; x <= x0 + 45; ++x) {
    // Solid stone from 8 rows above to 3 below, with `row` and the one over it left empty.
    for (std::int32_t y = row - 8; y <= row + 3; ++y) w.overworld.set_block(x, y, y == row || y == row - 1 ? 0 : kStone);
  }
  w.px = x0 + 0.5;
  w.py = row + 1 - 0.001;
  // The spawn is drawn for either player; the friend's tries reach columns
  // the local player's never do.
  const std::vector<Player> both{{"local", w.px, w.py}, {"friend", x0 - 9.5, w.py}};
  const auto traders = [&](bool pickaxe) {
    w.inventory = {};
    // The inventory is the local player's; the friend brings nothing but a position.
    if (pickaxe) w.inventory[20] = {98, 1};
    // Seeded alike for both runs, so they start from the same draws and differ by the pickaxe.
    Sim& s = area(Level::world(), 5);
    s.structure_timer = 1e9;
    std::vector<double> at;
    for (int i = 0; i < 1500; ++i) {
      // Forces an expiry in every step, which gives 1500 tries in place of a handful.
      s.spawn_timer = 0;
      step(s, both, 0.05);
      for (const Mob& m : s.mobs) {
        if (m.kind == 11) at.push_back(m.x);
      }
      // Keeps the cap from stopping later tries and a trader from being noted twice.
      s.mobs.clear();
    }
    return at;
  };
  EXPECT_TRUE(traders(false).empty()) << "no pickaxe of Iron or better";
  const std::vector<double> at = traders(true);
  ASSERT_FALSE(at.empty());
  // Column 15 is 25.5 from the local player but 15.5 from the friend, so a trader beyond it
  // belongs to the friend's tries.
  EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](double x) { return x < x0 - 25; })) << "drawn for the friend";
  EXPECT_EQ(w.banner, "You hear someone humming in the dark...");
}

}  // namespace
}  // namespace dori_world::sim::step_cases
