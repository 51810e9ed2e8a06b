// Received party messages applied to a world game: players by relay key
// and their jumps, the player list, mob rows, projectiles and arrows, hits,
// friendly fire, loot, drops and their pick-ups, tiles, the boss's defeat,
// joins and departures, and what the host passes on.

#include <gtest/gtest.h>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/world/coop/messages.hpp"
#include "dori/world/world_game/party.hpp"
#include "fake_link.hpp"
#include "sim/sim_support.hpp"

namespace dori_world::world_game::party_message_cases {
namespace {

using testing::FakeLink;

// Cases act as the host unless they set link->host to false first. Each message goes straight into
// coop::handle_message, with "_from" written into the text by the case, since no relay is there to
// add it.
struct Received : ::testing::Test, testing::SimWorld {
  std::shared_ptr<FakeLink> link = std::make_shared<FakeLink>();
  Received() {
    w.link = link;
    w.party_work.members = {"a", "b", "g", "k1", "k2"};
  }
  // A guest "g" the host has heard of, standing at (x, y) of the overworld.
  void guest_at(double x, double y) {
    // The text carries a full state, because a "me" that lacks one of its numbers is refused. Its
    // "_from" files the player under "g", the key that later messages of the case are sent by.
    ok(R"({"t":"me","l":"world","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) +
       R"(,"f":1,"w":0,"s":1,"h":0,"a":0,"d":0,"fr":0,"_from":"g"})");
  }
  // Text that does not parse fails the case, yet an empty object is still handled so that the
  // helper can return. The result is left to the caller, so that refusals can be checked by their
  // error text.
  gson::Checked<bool> take(std::string_view text) {
    auto parsed = gson::parse_object(text);
    EXPECT_TRUE(parsed) << text;
    return coop::handle_message(w, shared, parsed ? std::move(*parsed) : gson::JsonObject{});
  }
  void ok(std::string_view text) {
    const auto result = take(text);
    // The error is read only when there is one; a successful result has none to print.
    EXPECT_TRUE(result) << text << ": " << (result ? "" : result.error());
  }
};

// Members without braces, so that the same state can be spliced behind a "uuid", with or without a
// "name", in a player list entry.
constexpr std::string_view kState = R"("l":"world","x":3,"y":40,"f":-1,"w":0.5,"s":0.2,"h":106,"a":0,"d":0,"fr":0)";

// The first message also carries a "uuid" of someone else. Finding the player under "key-1" shows
// that a sender cannot pick the key it is filed by.
TEST_F(Received, AMeIsKeyedByTheRelayKeyAndALongJumpIsDrawnAtOnce) {
  dori::testsupport::FakeClock clock;
  ok(R"({"t":"me","uuid":"someone-else","l":"world","x":3,"y":4,"f":-1,"w":0.5,"s":0.2,"h":106,"a":0,"d":0,"fr":0,"_from":"key-1"})");
  ASSERT_EQ(w.players.size(), 1U);
  const RemotePlayer* p = w.players.get("key-1");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->x, 3);
  // A new player is shown at 0. The first report is 3 tiles across and 4 down from there, 5 in a
  // straight line and so under the 6 that would move the figure at once.
  EXPECT_EQ(p->shown_x, 0) << "a short step is eased";
  EXPECT_EQ(p->facing, -1);
  EXPECT_EQ(p->held, 106);
  EXPECT_EQ(p->hand_anim, 0.2);
  EXPECT_TRUE(p->skin_requested);
  // As far as a player runs in 4 s.
  clock.advance(std::chrono::seconds(4));
  // The step from x 3 to x 30 is 27 tiles. At 8 tiles a second the 4 s on the fake clock allow 32,
  // so the report is taken whole; without the advance it would be cut short.
  ok(R"({"t":"me","l":"world","x":30,"y":4,"f":1,"w":0,"s":1,"h":0,"a":0,"d":1,"fr":0,"_from":"key-1"})");
  EXPECT_EQ(p->shown_x, 30) << "a jump of more than 6 tiles is drawn at once";
  // The message says "s":1 while the player holds 0.2, and the smaller of the two stays.
  EXPECT_EQ(p->hand_anim, 0.2) << "a report only lowers the hand";
  EXPECT_TRUE(p->down);
  // "l", "x" and "y" are there, so the error names the first member that is lacking.
  EXPECT_EQ(take(R"({"t":"me","l":"world","x":1,"y":2,"_from":"key-1"})").error(), "missing member f");
}

TEST_F(Received, ThePlayerListSkipsTheOwnEntryAndRemovesWhoIsMissing) {
  link->host = false;
  // The fixture sets no launcher host, so this game has no id and goes by the text "null". The
  // list below uses the same text for its own entry.
  w.party_work.members.insert("null");
  // The entry for "b" has no name and is still taken; only the state members are required.
  ok(std::string(R"({"t":"players","_from":"host","p":[{"uuid":"null","name":"Me",)") + std::string(kState) +
     R"(},{"uuid":"a","name":"Ann",)" + std::string(kState) + R"(},{"uuid":"b",)" + std::string(kState) + "}]}");
  EXPECT_EQ(w.players.size(), 2U) << "the own entry (no id: \"null\") is skipped";
  EXPECT_EQ(w.players.get("a")->name, "Ann");
  // Each list is the whole party, not a change to it: "a" goes because this one does not repeat
  // it, while "b" stays.
  ok(std::string(R"({"t":"players","_from":"host","p":[{"uuid":"b",)") + std::string(kState) + "}]}");
  EXPECT_EQ(w.players.get("a"), nullptr);
  ASSERT_NE(w.players.get("b"), nullptr);
  ok(R"({"t":"players","_from":"host","p":[]})");
  EXPECT_TRUE(w.players.empty());
  // An entry of the wrong type is refused, and the error quotes the value as it was parsed.
  EXPECT_EQ(take(R"({"t":"players","_from":"host","p":[5]})").error(), R"(not an object: Num("5"))");
}

TEST_F(Received, MobRowsUpdateTheCurrentAreaOnly) {
  link->host = false;
  w.enter_dungeon(0);
  sim::Sim& s = w.ensure_sim(w.level);
  // The dungeon may come with mobs of its own. Clearing them lets the counts and indices below
  // speak of the pushed mob and the received rows alone.
  s.mobs.clear();
  s.push_mob(sim::Mob(7, 5, 10, 11));
  ok(R"({"t":"sim","_from":"host","l":"world","m":[[9,0,1,1,6,6,1,1,0,0,0,1,0]]})");
  EXPECT_EQ(s.mobs.size(), 1U) << "another area's rows change nothing";
  // A row starts with id, kind, x, y and health. The first row has 13 numbers and the second a
  // fourteenth, so both lengths must be read.
  ok(R"({"t":"sim","_from":"host","l":"dungeon0","m":[[7,5,12.5,11,9,14,-1,1,0,0,0,1,1],[40,20,128,34.99,170,340,1,2,3,0.5,0.25,1,0,1.75]]})");
  ASSERT_EQ(s.mobs.size(), 2U);
  EXPECT_EQ(s.mobs[0].sync_x, 12.5);
  EXPECT_EQ(s.mobs[0].x, 10) << "the guest glides there itself";
  EXPECT_EQ(s.mobs[0].health, 9);
  // No row holds 0.18: the message tells only that the mob was hurt, and the receiver starts its
  // own timer.
  EXPECT_EQ(s.mobs[0].hurt_timer, 0.18);
  EXPECT_EQ(s.mobs[1].kind, 20U) << "an unknown id makes the mob";
  EXPECT_EQ(s.mobs[1].heat, 1.75) << "the fourteenth number";
  EXPECT_EQ(s.mobs[1].phase, 2);
  // The message has no field for the fight. It follows from the row of kind 20, whose id 40
  // becomes boss_id, and it ends once that row is gone.
  EXPECT_EQ(s.boss_active, 1);
  EXPECT_EQ(s.boss_id, 40);
  ok(R"({"t":"sim","_from":"host","l":"dungeon0","m":[[7,5,12.5,11,9,14,-1,1,0,0,0,1,0]]})");
  EXPECT_EQ(s.mobs.size(), 1U) << "a mob missing from the rows goes";
  EXPECT_EQ(s.boss_active, 0) << "and so does the fight";
  // Three numbers are too few for a row, and the message is refused with an error.
  EXPECT_EQ(take(R"({"t":"sim","_from":"host","l":"dungeon0","m":[[7,5,1]]})").error(), "short array");
}

TEST_F(Received, TheHostPassesTilesAndDropsOnEvenWhenItTakesNothing) {
  guest_at(99999990, 5);
  // The tile is 10 away from where the guest reported itself, but beyond what the world stores, so
  // no edit is kept. It is passed on all the same, as the count of forwards below shows.
  ok(R"({"t":"set","l":"world","x":100000000,"y":5,"id":3,"_from":"g"})");
  // It comes back elsewhere.
  ok(R"({"t":"_leave","_from":"g"})");
  // The departure removed the old entry, so this is a first report again and is not measured as a
  // move from near x 100,000,000.
  guest_at(3, 6);
  ok(R"({"t":"set","l":"world","x":4,"y":5,"id":3,"_from":"g"})");
  EXPECT_EQ(w.overworld.block_at(4, 5), 3U);
  EXPECT_FALSE(w.overworld.edits_map.get(jmap::cell_key(100000000, 5)));
  EXPECT_TRUE(link->sent.empty()) << "a received tile is not sent again";
  ok(R"({"t":"drop","pid":5,"l":"world","id":0,"n":1,"x":1,"y":2,"vx":0,"vy":0,"_from":"g"})");
  EXPECT_TRUE(w.drops.empty()) << "item 0 is nothing";
  ok(R"({"t":"drop","pid":6,"l":"world","id":80,"n":2,"x":1,"y":2,"vx":0,"vy":0,"_from":"g"})");
  ASSERT_EQ(w.drops.size(), 1U);
  // The message carries no delay; the receiver sets 0.4 itself.
  EXPECT_EQ(w.drops[0].delay, 0.4);
  ok(R"({"t":"took","pid":6,"_from":"g"})");
  EXPECT_TRUE(w.drops.empty());
  // Two tile changes, two drops and one pick-up make five. The two states and the departure are
  // not forwarded.
  EXPECT_EQ(link->forwarded.size(), 5U);
  // The sender is left out of each forward, or it would get its own change back.
  for (const auto& [except, text] : link->forwarded) EXPECT_EQ(except, "g") << text;
  EXPECT_EQ(take(R"({"t":"set","l":"dungeon9","x":1,"y":1,"id":1,"_from":"g"})").error(), "no such level");
  EXPECT_EQ(take(R"({"t":"drop","l":"world","_from":"g"})").error(), "missing member pid");
}

TEST_F(Received, LootBossDefeatsRulesFriendlyFireAndUnknownKinds) {
  link->host = false;
  // The list is read in pairs of item and count: 80 with 2, then 81 with no count behind it.
  ok(R"({"t":"loot","items":[80,2,81],"_from":"host"})");
  EXPECT_EQ(count_item(w, 80), 2);
  EXPECT_EQ(count_item(w, 81), 0) << "the lone 81 is ignored";
  EXPECT_EQ(take(R"({"t":"boss_dead","d":3,"_from":"host"})").error(), "no such dungeon");
  EXPECT_EQ(take(R"({"t":"boss_dead","_from":"host"})").error(), "missing member d");
  ok(R"({"t":"boss_dead","d":1,"_from":"host"})");
  // The defeat is kept in two places, on the dungeon and in the overworld's cleared list, and both
  // must change together.
  EXPECT_TRUE(w.dungeon(1).boss_defeated);
  EXPECT_TRUE(w.overworld.cleared[1]);
  EXPECT_EQ(count_item(w, 75), 0) << "not inside it: no rewards";

  w.health = 10;
  // "null" is this game's own id here, so the hit is aimed at this player and only the friendly
  // fire rule stops it.
  ok(R"({"t":"pvp","to":"null","dmg":3,"x":0,"_from":"host"})");
  EXPECT_EQ(w.health, 10) << "friendly fire off";
  ok(R"({"t":"rules","ff":true,"_from":"host"})");
  EXPECT_EQ(w.banner, "Friendly fire on");
  ok(R"({"t":"pvp","to":"null","dmg":3,"x":100,"_from":"host"})");
  EXPECT_LT(w.health, 10);
  // A kind nobody handles is accepted without effect, whereas a message with no "t" at all is an
  // error.
  ok(R"({"t":"ping","_from":"host"})");
  EXPECT_EQ(take(R"({"x":1})").error(), "missing member t");
}

TEST_F(Received, TheHostPassesAHitOnAnotherPlayerOnAndTakesOneOnItself) {
  w.friendly_fire = true;
  w.px = 3;
  w.py = 40;
  w.health = 10;
  guest_at(4, 40);
  // The target has to be a player the host knows, so "b" reports itself before the hit on it
  // arrives.
  ok(R"({"t":"me","l":"world","x":6,"y":40,"f":1,"w":0,"s":1,"h":0,"a":0,"d":0,"fr":0,"_from":"b"})");
  ok(R"({"t":"pvp","to":"b","dmg":3,"x":4,"_from":"g"})");
  EXPECT_EQ(w.health, 10) << "the host passes it on";
  ASSERT_EQ(link->sent_to.size(), 1U);
  EXPECT_EQ(link->sent_to[0].first, "b");
  ok(R"({"t":"pvp","to":"null","dmg":3,"x":100,"_from":"g"})");
  EXPECT_LT(w.health, 10);
}

TEST_F(Received, JoinsGetTheWorldAndDeparturesAreNamed) {
  ok(R"({"t":"_join","name":"Ann","_from":"k1"})");
  EXPECT_EQ(w.banner, "Ann joined your world");
  ASSERT_EQ(link->sent_to.size(), 1U);
  EXPECT_EQ(link->sent_to[0].first, "k1");
  // rfind with position 0 finds the text only at the start, so this checks a prefix: the kind,
  // then the seed of the host's world.
  EXPECT_EQ(link->sent_to[0].second.rfind(R"({"t":"welcome","seed":12345,)", 0), 0U);
  // The join already sent the world once; a hello is answered with another line to the same key.
  ok(R"({"t":"hello","_from":"k1"})");
  EXPECT_EQ(link->sent_to.size(), 2U);
  ok(R"({"t":"_leave","_from":"k1"})");
  EXPECT_EQ(w.banner, "Ann left");
  ok(R"({"t":"_join","name":"","_from":"k2"})");
  ok(R"({"t":"_leave","_from":"k2"})");
  EXPECT_EQ(w.banner, "A player left");
  // Without this the banner of the departure before would still stand, and the check for an
  // unknown key could not tell the two apart.
  w.banner.clear();
  ok(R"({"t":"_leave","_from":"k3"})");
  EXPECT_TRUE(w.banner.empty()) << "nobody of that key";
}

TEST_F(Received, ProjectilesArrowsAndHitsReachTheirArea) {
  link->host = false;
  ok(R"({"t":"proj","l":"world","p":[2.0,1.5,2.5,3,4,3.0,1.0,1.0,0.0,6.0],"_from":"host"})");
  sim::Sim& s = w.ensure_sim(Level::world());
  ASSERT_EQ(s.projectiles.size(), 1U);
  // Kind travels as 2.0 and is read back as a whole number; the last of the ten numbers is the
  // time to live.
  EXPECT_EQ(s.projectiles[0].kind, 2U);
  EXPECT_TRUE(s.projectiles[0].homing);
  EXPECT_EQ(s.projectiles[0].ttl, 6);
  EXPECT_TRUE(link->sent.empty()) << "not announced again";
  // The same game now turns host, because an arrow message is a guest's request that the host
  // carries out.
  link->host = true;
  guest_at(2, 20);
  ok(R"({"t":"shoot","l":"world","p":[1,2,22,0,4],"_from":"g"})");
  ASSERT_EQ(s.projectiles.size(), 2U);
  // The message names neither a kind nor a side. The host makes the arrow kind 5 and not hostile
  // by itself.
  EXPECT_EQ(s.projectiles[1].kind, 5U);
  EXPECT_FALSE(s.projectiles[1].hostile);
  ASSERT_EQ(link->sent.size(), 1U);
  EXPECT_EQ(link->sent[0].rfind(R"({"t":"proj",)", 0), 0U) << "the host announces the arrow";
  // The id comes from the area's own counter, so it cannot collide with another mob, and the hit
  // below names the mob by it.
  s.push_mob(sim::Mob(s.next_id++, 0, 3, 40));
  const std::int32_t id = s.mobs.back().id;
  ok(R"({"t":"hit","l":"world","id":)" + std::to_string(id) + R"(,"dmg":2,"dir":1,"_from":"g"})");
  EXPECT_EQ(s.mobs.back().health, 4);
  ok(R"({"t":"hit","l":"dungeon+0","id":1,"dmg":2,"dir":1,"_from":"g"})");
}

}  // namespace
}  // namespace dori_world::world_game::party_message_cases

namespace dori_world::world_game::party_message_cases {
namespace {

TEST_F(Received, TheHostsPeriodicStateRebuildsItsMobsAndPlayersOnAGuest) {
  testing::SimWorld host;
  host.w.enter_dungeon(0);
  sim::Sim& s = host.w.ensure_sim(host.w.level);
  s.mobs.clear();
  sim::Mob golem(4, 21, 120.125, 34.999);
  golem.heat = 1.234;
  golem.phase = 2;
  golem.state = 5;
  golem.hurt_timer = 0.1;
  s.push_mob(golem);
  s.push_mob(sim::Mob(5, 9, 118, 34.999));
  link->host = false;
  w.enter_dungeon(0);
  w.ensure_sim(w.level).mobs.clear();
  std::string text;
  // The host's message is written out and read back, so the guest sees only what survives the text
  // form.
  gson::JsonObject rows = party::sim_message(host.w.level, s);
  rows.add_str("_from", "host");
  gson::write_object(text, rows);
  ok(text);
  const sim::Sim& mine = w.sims.at(w.level.key());
  ASSERT_EQ(mine.mobs.size(), 2U);
  EXPECT_EQ(mine.mobs[0].kind, 21U);
  // Numbers are sent with two decimals: 120.125 arrives as 120.13 and the heat of 1.234 as 1.23.
  EXPECT_EQ(mine.mobs[0].sync_x, 120.13);
  EXPECT_EQ(mine.mobs[0].heat, 1.23);
  EXPECT_EQ(mine.mobs[0].state, 5);
  // The host's timer stood at 0.1, but the guest restarts its own at 0.18.
  EXPECT_EQ(mine.mobs[0].hurt_timer, 0.18);
  EXPECT_EQ(mine.boss_id, 4);

  host.w.players.compute_if_absent("guest-key", [] { return new_remote_player(); }).name = "Ann";
  host.w.players.compute_if_absent("other-key", [] { return new_remote_player(); }).name = "Bo";
  // Members are held without dashes, so "guestkey" covers the player whose relay key is
  // "guest-key".
  w.party_work.members = {"null", "guestkey", "otherkey"};
  text.clear();
  gson::JsonObject list = party::players_message(host.w);
  gson::write_object(text, list);
  EXPECT_EQ(text.rfind(R"({"t":"players","p":[{"uuid":"null","name":"","l":"dungeon0",)", 0), 0U);
  list.add_str("_from", "host");
  text.clear();
  gson::write_object(text, list);
  ok(text);
  EXPECT_EQ(w.players.size(), 2U) << "the host's own entry has the same \"null\" id here and is skipped";
  ASSERT_NE(w.players.get("other-key"), nullptr);
  EXPECT_EQ(w.players.get("other-key")->name, "Bo");
  text.clear();
  gson::write_object(text, party::me_message(w));
  // The nine characters of the kind and the closing brace end the text, so "t" comes last here.
  // Messages are read by member name, so its place does not matter.
  EXPECT_EQ(text.substr(text.size() - 9), R"("t":"me"})") << "the state, then its kind";
}

}  // namespace
}  // namespace dori_world::world_game::party_message_cases
