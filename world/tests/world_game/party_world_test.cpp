// The world the party shares: the player's state object, the host's
// "welcome" taken by a guest (the same tiles, the edits in the host's map
// order, the cleared flags, the landing spot, the own world kept aside
// across a second welcome), the readers' failures, and leaving the party.

#include <gtest/gtest.h>

#include "dori/world/coop/host.hpp"
#include "dori/world/coop/readers.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/jmap.hpp"
#include "dori/world/shared/shared.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/world_game.hpp"
#include "fake_link.hpp"

namespace dori_world::world_game::party_world_cases {
namespace {

using testing::FakeLink;

// Stands in for the host program with fixed answers: no party, no session token, no skin, and a
// relay that fails with an error text. Only id can be changed, so a test decides whether the
// player has an identity.
struct FakeHost : coop::Host {
  std::optional<std::string> id;
  std::optional<coop::PartyInfo> party() override { return std::nullopt; }
  std::optional<std::string> session_token() override { return std::nullopt; }
  std::optional<std::string> self_id() override { return id; }
  std::string display_name() override { return "Dori"; }
  bool is_leader() override { return true; }
  coop::Outcome<std::shared_ptr<coop::Link>> open_relay(bool, const std::string&) override {
    return std::string("no relay");
  }
  std::optional<coop::Skin> skin_of(const std::string&) override { return std::nullopt; }
};

// Writes the object out as JSON text, so a test can compare the order of members and the form of
// numbers as well as their values.
std::string text(const gson::JsonObject& m) {
  std::string out;
  gson::write_object(out, m);
  return out;
}

// Text that does not parse is recorded as a test failure, but the caller still gets an empty
// object and carries on.
gson::JsonObject parse(std::string_view s) {
  auto parsed = gson::parse_object(s);
  EXPECT_TRUE(parsed) << s;
  return parsed ? std::move(*parsed) : gson::JsonObject{};
}

// Both games live in one process and meet only through welcome(), which turns the host's state
// into text and parses it again. What the tests see on the guest has therefore survived the trip
// as JSON.
struct Party : ::testing::Test {
  shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  WorldGame host{12345};
  // The seeds differ so that a check on overworld.seed tells whose world the guest is in: 12345
  // for the host's, 777 for its own.
  WorldGame guest{777};
  // The guest takes the host's welcome, as text over the wire.
  gson::Checked<bool> welcome() { return guest.apply_world_state(shared, parse(text(host.world_state()))); }
};

TEST_F(Party, ThePlayerStateCarriesItsMembersInOrderWithTwoDecimals) {
  auto h = std::make_shared<FakeHost>();
  // 10.125 is exact in binary and sits halfway between two hundredths, so the expected 10.13 pins
  // the half case as rounding up. 40.004 loses its last digit and is written 40.0, not 40.00.
  host.px = 10.125;
  host.py = 40.004;
  host.facing = -1;
  host.walk_phase = 0.5;
  host.walk_blend = 0.5;
  host.hand_anim = 1;
  // The item goes into slot 2, the slot selected below, and so shows up as "h":106.
  host.inventory[2] = {106, 1};
  host.selected = 2;
  host.armor = 121;
  host.pose_blend = 0.333;
  // No host object is attached yet, so uuid is the text "null" in quotes and the name is empty.
  EXPECT_EQ(text(host.player_state()),
            R"({"uuid":"null","name":"","l":"world","x":10.13,"y":40.0,"f":-1,"w":0.25,"s":1.0,"h":106,"a":121,"d":0,"fr":0.33})");
  h->id = "1234-abcd";
  host.host = h;
  host.dead_timer = 1;
  host.enter_dungeon(2);
  const std::string state = text(host.player_state());
  // The first 49 characters end right after the comma that follows the level. What comes next is
  // the position, which depends on where the dungeon puts the player.
  EXPECT_EQ(state.substr(0, 49), R"({"uuid":"1234-abcd","name":"Dori","l":"dungeon2",)");
  EXPECT_NE(state.find(R"("d":1,)"), std::string::npos);
}

TEST_F(Party, AGuestBuildsTheHostsWorldFromItsWelcome) {
  // Edits far apart, so that their order in the host's map is not the
  // order of their positions.
  for (const auto& [x, y, id] : {std::tuple{3, 60, 0}, std::tuple{-40, 50, 6}, std::tuple{900, 20, 3}, std::tuple{17, 71, 11}}) {
    host.set_block(Level::world(), x, y, static_cast<std::uint32_t>(id));
  }
  host.overworld.cleared = {true, false, true};
  host.overworld.drop_caches();  // as a boss defeat does: the new ores in every chunk
  host.friendly_fire = true;
  const gson::JsonObject state = host.world_state();
  const gson::Array& edits = **state.get_array("world");
  gson::Array expected = jmap::edits_array(host.overworld.edits_map);
  // Four edits of three numbers each, in one flat array. The test stops here on another size,
  // before comparing elements by index.
  ASSERT_EQ(edits.size(), 12U);
  // Compares position by position, so the same edits in a different order would fail.
  for (std::size_t i = 0; i < edits.size(); ++i) EXPECT_EQ(*edits[i].as_long(), *expected[i].as_long()) << i;
  EXPECT_NE(text(state).find(R"("cleared":[1,0,1],)"), std::string::npos);
  EXPECT_NE(text(state).find(R"("dungeons":[{},{},{}],)"), std::string::npos) << "no dungeon entered";

  // This edit is made before the first welcome and looked up in own_world after the second, which
  // shows that the world set aside keeps its edits and not just its seed.
  guest.set_block(Level::world(), 5, 5, 3);  // the guest's own world
  ASSERT_TRUE(welcome());
  EXPECT_TRUE(guest.in_party_world);
  EXPECT_TRUE(guest.friendly_fire);
  EXPECT_EQ(guest.overworld.seed, 12345);
  EXPECT_EQ(guest.overworld.cleared, (std::array<bool, 3>{true, false, true}));
  // Samples every seventh column over all 128 rows. Unedited ground has to match too, which shows
  // the guest regenerates the terrain from the seed. ASSERT stops at the first differing cell
  // instead of reporting thousands.
  for (std::int32_t x = -60; x <= 920; x += 7) {
    for (std::int32_t y = 0; y < 128; ++y) ASSERT_EQ(guest.overworld.block_at(x, y), host.overworld.block_at(x, y)) << x << "," << y;
  }
  // The stride above starts at -60 and hits columns 3 and 17 but steps over -40 and 900, so the
  // edited cells are checked by name.
  for (const auto& [x, y] : {std::pair{3, 60}, std::pair{-40, 50}, std::pair{900, 20}, std::pair{17, 71}}) {
    EXPECT_EQ(guest.overworld.block_at(x, y), host.overworld.block_at(x, y));
  }
  ASSERT_TRUE(guest.own_world);
  EXPECT_EQ(guest.own_world->seed, 777);
  EXPECT_EQ(guest.party_status, "In the party leader's world");
  EXPECT_EQ(guest.banner, "Joined the party's world");

  // A fresh edit tells the second welcome from the first. By now the guest's overworld is the
  // host's, so setting it aside again would replace the own world and its seed would read 12345.
  host.set_block(Level::world(), 3, 61, 6);
  ASSERT_TRUE(welcome()) << "a second welcome";
  EXPECT_EQ(guest.own_world->seed, 777) << "the own world stays aside";
  EXPECT_EQ(guest.own_world->block_at(5, 5), 3U);
  EXPECT_EQ(guest.overworld.block_at(3, 61), 6U);

  guest.link = std::make_shared<FakeLink>();
  guest.leave_party("The party ended");
  EXPECT_FALSE(guest.link);
  EXPECT_FALSE(guest.in_party_world);
  EXPECT_EQ(guest.overworld.seed, 777);
  EXPECT_EQ(guest.banner, "The party ended - back in your own world");
  // Emptied so that a banner set by the second leave_party would show. The first call already
  // cleared in_party_world, so this one has nothing to announce.
  guest.banner.clear();
  guest.leave_party("Hosting stopped");
  EXPECT_TRUE(guest.banner.empty()) << "no party world to come back from";
}

TEST_F(Party, AVisitedDungeonTravelsWithItsEditsAndBossFlag) {
  host.enter_dungeon(1);
  host.set_block(Level::in_dungeon(1), 20, 10, 11);
  // Set directly on the dungeon, with no fight, since only the transfer of the flag is tested.
  host.ensure_dungeon(1).boss_defeated = true;
  ASSERT_TRUE(welcome());
  EXPECT_EQ(guest.level, Level::in_dungeon(1)) << "where the host stands";
  ASSERT_TRUE(guest.dungeons[1]);
  // The host never entered dungeon 0, so its entry in the welcome is an empty object and the
  // guest's slot stays empty.
  EXPECT_FALSE(guest.dungeons[0]) << "generated plainly on a first visit";
  EXPECT_EQ(guest.dungeons[1]->get(20, 10), 11U);
  EXPECT_TRUE(guest.dungeons[1]->boss_defeated);
  // Compares the whole tile grid, so the generated part must agree as well as the edited cell.
  EXPECT_EQ(guest.dungeons[1]->tiles, host.dungeon(1).tiles);
}

TEST_F(Party, TheGuestLandsBesideTheHostOrOnItsSpotWhenThatIsSolid) {
  for (const bool wall : {false, true}) {
    for (std::int32_t x = 0; x <= 12; ++x) host.overworld.set_block(x, 20, 3);
    // Column 6 is the one right of the host, and rows 19 and 18 are the two cells above the floor
    // there. Filling them blocks the spot beside the host; the pass without a wall clears them.
    host.overworld.set_block(6, 19, wall ? 3 : 0);
    host.overworld.set_block(6, 18, wall ? 3 : 0);
    host.px = 5.5;
    host.py = 20 - 0.0001;
    ASSERT_TRUE(welcome());
    // The free spot is one tile to the right, 5.5 + 1 = 6.5. With the wall in place the guest
    // shares the host's 5.5.
    EXPECT_EQ(guest.px, wall ? 5.5 : 6.5) << wall;
    EXPECT_EQ(guest.py, 20.0);
  }
}

TEST_F(Party, AWelcomeReadsItsMembersOrFailsWithTheirMessage) {
  struct Case {
    const char* message;
    const char* error;
  };
  // Each message gets further than the one before, so the list also fixes the reading order: seed,
  // cleared, world, dungeons, level. The fourth and fifth have no "world" and still fail on
  // dungeons, so a missing world is not an error.
  const Case cases[] = {
      {R"({"t":"welcome"})", "missing member seed"},
      {R"({"t":"welcome","seed":1,"cleared":[1,1]})", "short array"},
      {R"({"t":"welcome","seed":1,"cleared":[1,0,0],"world":5})", R"(not an array: Num("5"))"},
      {R"({"t":"welcome","seed":1,"cleared":[1,0,0],"dungeons":[{},{}]})", "short array"},
      {R"({"t":"welcome","seed":1,"cleared":[1,0,0],"dungeons":[{},{},[]]})", "not an object: Array([])"},
      {R"({"t":"welcome","seed":1,"cleared":[0,0,0],"dungeons":[{},{},{}],"l":"dungeon7","x":0,"y":0})", "no such level"},
  };
  for (const Case& c : cases) {
    // A new game for each case keeps whatever a failed message had already applied from reaching
    // the next one.
    WorldGame g(3);
    const auto result = g.apply_world_state(shared, parse(c.message));
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error(), c.error) << c.message;
  }
  WorldGame g(3);
  // This message has no "t" and is still accepted, so apply_world_state does not check the message
  // type itself.
  ASSERT_TRUE(g.apply_world_state(
      shared, parse(R"({"seed":9,"cleared":[0,0,0],"world":[1,2,3,4,5,6,7],"dungeons":[{},{},{}],"l":"world","x":0,"y":0})")));
  EXPECT_EQ(g.overworld.edits_map.size(), 2U) << "two triples, the seventh number ignored";
}

TEST(PartyReaders, ElementsIdsAndAreaNames) {
  auto m = gson::parse_object(R"({"a":[1,2.9,"x",-3.5]})");
  ASSERT_TRUE(m);
  const gson::Array& a = **m->get_array("a");
  EXPECT_EQ(*coop::int_at(a, 0), 1);
  EXPECT_EQ(*coop::int_at(a, 1), 2) << "cut toward zero";
  // Rounding down would give -4 here, so this tells cutting from flooring.
  EXPECT_EQ(*coop::int_at(a, 3), -3);
  EXPECT_EQ(*coop::number_at(a, 1), 2.9);
  EXPECT_EQ(coop::int_at(a, 2).error(), "not a number: x");
  // The array has four elements, so index 4 is the first one past the end.
  EXPECT_EQ(coop::number_at(a, 4).error(), "short array");
  EXPECT_EQ(coop::as_object(a[0]).error(), R"(not an object: Num("1"))");
  EXPECT_EQ(coop::strip_dashes("1a-2b-3c"), "1a2b3c");
  EXPECT_TRUE(coop::same_area_name(Level::in_dungeon(2), "dungeon2"));
  // Reading the digits as a number could let the plus sign through. The name has to match as text,
  // and so does the one with a trailing space below.
  EXPECT_FALSE(coop::same_area_name(Level::in_dungeon(2), "dungeon+2"));
  EXPECT_FALSE(coop::same_area_name(Level::world(), "world "));
}

}  // namespace
}  // namespace dori_world::world_game::party_world_cases
