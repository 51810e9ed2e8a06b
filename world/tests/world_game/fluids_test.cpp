// Water and lava: where they meet, a full cell falling whole, levels read
// back, the least side spread, the step budget, one queue entry per cell;
// the party-aware block setter and the simulations it and the tick make.

#include "dori/world/world_game/fluids.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/world/coop/link.hpp"
#include "fake_link.hpp"

namespace dori_world::world_game::fluid_cases {
namespace {

using fluids::kLava;
using fluids::kStone;
using fluids::kWater;

using testing::FakeLink;

// High in the sky of seed 12345, where every cell is air.
struct Flow : ::testing::Test {
  WorldGame w{12345};
  FluidState state;
  fluids::Context context{w, Level::world()};
  // Writes straight to the terrain, past the world's own setter, so no liquid is woken and a test
  // decides itself which cells are queued.
  void put(std::int32_t x, std::int32_t y, std::uint32_t id) { w.overworld.set_block(x, y, id); }
  std::uint32_t at(std::int32_t x, std::int32_t y) const { return w.overworld.block_at(x, y); }
  void queue(std::int32_t x, std::int32_t y) {
    const CellKey key = fluids::key_of(x, y);
    // mark_queued returns true for a cell that was already queued, which is then not added again.
    // The block picks the queue, so put the liquid before queueing it.
    if (!fluids::mark_queued(state.queued, key)) (at(x, y) == kWater ? state.water : state.lava).push_back(key);
  }
};

TEST_F(Flow, WaterOntoLavaMakesStoneBelowAndLavaOntoWaterTurnsToStoneItself) {
  put(5, 10, kWater);
  put(5, 11, kLava);
  put(5, 12, kStone);
  // A floor under the lava, so the result comes from the meeting of the two and not from lava
  // falling away.
  queue(5, 10);
  fluids::step(state, context, kWater);
  EXPECT_EQ(at(5, 11), kStone);
  EXPECT_EQ(at(5, 10), kWater) << "the water keeps what the lava did not take, and spreads it";
  // Some water went into making the stone and some to both sides, so the cell must hold well under
  // a full one.
  EXPECT_LT(state.level(fluids::key_of(5, 10)), 0.7F);
  EXPECT_EQ(at(4, 10), kWater);
  EXPECT_EQ(at(6, 10), kWater);

  // Four columns away from the first pair, so the water spread there does not reach this one.
  put(9, 10, kLava);
  put(9, 11, kWater);
  put(9, 12, kStone);
  queue(9, 10);
  fluids::step(state, context, kLava);
  EXPECT_EQ(at(9, 10), kStone);
  EXPECT_EQ(at(9, 11), kWater);
}

TEST_F(Flow, AFullCellOverAirFallsWholeAndLevelsNearFullReadAsFull) {
  put(5, 10, kWater);
  put(5, 12, kStone);
  queue(5, 10);
  fluids::step(state, context, kWater);
  EXPECT_EQ(at(5, 10), 0u);
  EXPECT_EQ(at(5, 11), kWater);
  // The map holds partial levels; a liquid cell without an entry counts as full, and the emptied
  // cell must leave no entry behind either.
  EXPECT_EQ(state.levels.count(fluids::key_of(5, 11)), 0u) << "full";
  EXPECT_EQ(state.levels.count(fluids::key_of(5, 10)), 0u);

  // Levels from 0.995 up are treated as full, so 0.996 reads back as exactly 1, while 0.5 stays
  // and leaves room for more.
  fluids::set_cell(state, context, 20, 10, kWater, 0.996F);
  EXPECT_EQ(state.level(fluids::key_of(20, 10)), 1.0F);
  fluids::set_cell(state, context, 20, 10, kWater, 0.5F);
  EXPECT_EQ(state.level(fluids::key_of(20, 10)), 0.5F);
  EXPECT_TRUE(fluids::can_flow_into(state, context, 20, 10, kWater));
  fluids::set_cell(state, context, 20, 10, kWater, 0.995F);
  EXPECT_FALSE(fluids::can_flow_into(state, context, 20, 10, kWater)) << "a full cell takes nothing";
  // Rows -1 and 128 are just outside the world's rows 0 to 127.
  EXPECT_FALSE(fluids::can_flow_into(state, context, 20, -1, kWater));
  EXPECT_FALSE(fluids::can_flow_into(state, context, 20, 128, kWater));
}

TEST_F(Flow, ALowCellDoesNotSpreadBesideItself) {
  for (const float level : {0.05F, 0.3F}) {
    // Each level gets its own columns, so water from the first pass cannot be taken for spread in
    // the second.
    const std::int32_t x = level < 0.1F ? 30 : 40;
    put(x, 11, kStone);
    put(x - 1, 11, kStone);
    put(x + 1, 11, kStone);
    fluids::set_cell(state, context, x, 10, kWater, level);
    // Drops whatever setting the cell has queued, so one known cell is stepped. The queue and the
    // set must be cleared together: a key left in the set would make queue() skip the cell.
    state.water.clear();
    state.queued.clear();
    queue(x, 10);
    fluids::step(state, context, kWater);
    const bool spread = at(x - 1, 10) == kWater || at(x + 1, 10) == kWater;
    EXPECT_EQ(spread, level > 0.06F) << level;
    for (const std::int32_t side : {x - 1, x + 1}) {
      if (at(side, 10) == kWater) {
        // If water does move sideways, the share must be at least 0.02, so no endless thin film
        // forms.
        EXPECT_GE(state.level(fluids::key_of(side, 10)), 0.02F);
      }
    }
  }
}

TEST_F(Flow, AThousandCellsDrainInTwoStepsAndACellIsQueuedOnce) {
  // A still pool of 50 x 20 full cells in a stone basin.
  for (std::int32_t x = 99; x <= 150; ++x) put(x, 21, kStone);
  for (std::int32_t y = 1; y <= 21; ++y) {
    put(99, y, kStone);
    put(150, y, kStone);
  }
  for (std::int32_t x = 100; x < 150; ++x) {
    for (std::int32_t y = 1; y <= 20; ++y) put(x, y, kWater);
  }
  for (std::int32_t x = 100; x < 150; ++x) {
    for (std::int32_t y = 1; y <= 20; ++y) queue(x, y);
  }
  ASSERT_EQ(state.water.size(), 1000u);
  fluids::step(state, context, kWater);
  // One step handles at most 600 cells: 1000 - 600 leaves 400 for the second step.
  EXPECT_EQ(state.water.size(), 400u);
  fluids::step(state, context, kWater);
  EXPECT_EQ(state.water.size(), 0u) << "still water stays out of the queue";

  fluids::wake(state, w.overworld, 120, 10);
  fluids::wake(state, w.overworld, 120, 10);
  fluids::wake(state, w.overworld, 121, 10);
  // Waking a cell queues the 3 x 3 block around it. One column to the right shares six of those
  // cells and adds three, so 9 + 3 = 12.
  EXPECT_EQ(state.water.size(), 12u) << "nine cells, three more: each once";
  EXPECT_TRUE(fluids::mark_queued(state.queued, fluids::key_of(120, 10)));
  // A negative column has a key of its own and is new here, hence false.
  EXPECT_FALSE(fluids::mark_queued(state.queued, fluids::key_of(-5, 7)));
}

TEST_F(Flow, TheBlockSetterWakesLiquidsOnceAndMakesAnUnvisitedDungeon) {
  put(5, 10, kWater);
  put(7, 11, kLava);
  put(6, 11, kStone);
  w.set_block(Level::world(), 6, 10, 0);
  w.set_block(Level::world(), 6, 11, 0);  // beside both again
  // The setter uses the world's own liquids for the level, not the fixture's state.
  const FluidState& s = w.liquids.at(Level::world().key());
  EXPECT_EQ(s.water, (std::deque<CellKey>{fluids::key_of(5, 10)}));
  EXPECT_EQ(s.lava, (std::deque<CellKey>{fluids::key_of(7, 11)})) << "diagonal to the first change";
  // An emptied cell is recorded as an edit with block 0, which differs from having no edit.
  EXPECT_EQ(*w.overworld.edits().get(jmap::cell_key(6, 10)), 0);

  w.set_block(Level::world(), 3, 0, 6);  // row -1 is not looked at
  EXPECT_EQ(w.overworld.block_at(3, 0), 6u);

  ASSERT_FALSE(w.dungeons[2]);
  w.set_block(Level::in_dungeon(2), 10, 5, 19);
  ASSERT_TRUE(w.dungeons[2]);
  EXPECT_EQ(w.dungeons[2]->block_at(10, 5), 19u);
  // Making the dungeon must not count as editing it: the one entry is the block set here.
  EXPECT_EQ(w.dungeons[2]->edits().size(), 1u);
  EXPECT_TRUE(w.liquids.contains(Level::in_dungeon(2).key()));
}

TEST_F(Flow, OnlyAnOpenLinkOfTheHostOrOfAGuestInTheHostsWorldSendsTheChange) {
  w.set_block(Level::world(), 6, 10, 3);  // no link at all
  auto link = std::make_shared<FakeLink>();
  w.link = link;
  w.set_block(Level::in_dungeon(1), 6, 7, 0);
  EXPECT_EQ(link->sent, (std::vector<std::string>{R"({"t":"set","l":"dungeon1","x":6,"y":7,"id":0})"}));
  // A guest that is not yet in the host's world changes its own terrain, so nothing may be sent.
  link->host = false;
  w.set_block(Level::world(), 6, 10, 0);
  EXPECT_EQ(link->sent.size(), 1u) << "a guest still joining";
  w.in_party_world = true;
  w.set_block(Level::world(), -6, 10, 4);
  EXPECT_EQ(link->sent.back(), R"({"t":"set","l":"world","x":-6,"y":10,"id":4})");
  link->open = false;
  w.set_block(Level::world(), 6, 11, 0);
  // The count stays at 2, though the fake would record the message, so the setter itself has to
  // check that the link is open.
  EXPECT_EQ(link->sent.size(), 2u) << "a closed link";
}

TEST_F(Flow, TheFirstSimulationOfADungeonHoldsItsMobsWithIdsInSpawnOrder) {
  sim::Sim& s = w.ensure_sim(Level::in_dungeon(1));
  const dungeon::Dungeon& d = w.dungeon(1);
  ASSERT_EQ(s.mobs.size(), d.spawns.size());
  for (std::size_t i = 0; i < d.spawns.size(); ++i) {
    const dungeon::Spawn& p = d.spawns[i];
    const sim::Mob& m = s.mobs[i];
    // Ids start at 1 and follow the spawn list, so the next free id is the number of spawns plus
    // 1.
    EXPECT_EQ(m.id, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(m.kind, p.variant == 0 ? 9u : 6u);
    EXPECT_EQ(m.x, p.x + 0.5);
    // Feet rest 0.001 above a row's edge; the other variant starts two rows higher.
    EXPECT_EQ(m.y, p.variant == 0 ? p.y - 0.001 : p.y - 2 - 0.001);
  }
  EXPECT_EQ(s.next_id, static_cast<std::int32_t>(d.spawns.size() + 1));
  EXPECT_EQ(s.generation, d.spawns.size());
  EXPECT_EQ(s.spawn_timer, 5);
  // Removing a mob marks this simulation: a second call that built it anew would bring the mob
  // back.
  s.mobs.pop_back();
  EXPECT_EQ(w.ensure_sim(Level::in_dungeon(1)).mobs.size(), d.spawns.size() - 1) << "a second call changes nothing";

  auto link = std::make_shared<FakeLink>();
  link->host = false;
  w.link = link;
  w.in_party_world = true;
  // Dungeon 0 has no simulation yet; asking for dungeon 1 would just return the one made above,
  // mobs and all.
  EXPECT_TRUE(w.ensure_sim(Level::in_dungeon(0)).mobs.empty()) << "a guest's come from the host";
  EXPECT_TRUE(w.ensure_sim(Level::world()).mobs.empty());
}

}  // namespace
}  // namespace dori_world::world_game::fluid_cases
