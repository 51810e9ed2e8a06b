// What a party peer may change: the host's kinds taken from the host alone,
// a guest's changes at its rate and within its player's reach, a welcome
// asked for once a second, the relay's own events never from a peer, a
// player list that names only the party's members and fetches their skins
// one at a time, and every peer number read in its range.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/utf8.hpp"
#include "dori/world/coop/connection.hpp"
#include "dori/world/coop/guest_rules.hpp"
#include "dori/world/coop/host.hpp"
#include "dori/world/coop/messages.hpp"
#include "dori/world/coop/relay_client.hpp"
#include "dori/world/world_game/party.hpp"
#include "sim/sim_support.hpp"
#include "world_game/fake_link.hpp"

namespace dori_world::coop::peer_rule_cases {
namespace {

using dori::testsupport::eventually;
using world_game::Level;

// A fragment without braces, put in after `"y":` both in a "me" and in a row of a "players" list,
// so the two shapes share one set of state members. "f" is the facing, "h" the item held and "a"
// the armour, as the test of held items near the end reads them back.
constexpr std::string_view kStill = R"("f":1,"w":0,"s":1,"h":0,"a":0,"d":0,"fr":0)";

// A "me" of player state at (x, y) of `level`, from `from`.
std::string me(std::string_view from, double x, double y, std::string_view level = "world") {
  // Coordinates go through the same number writer as the game's own messages, while `from` and
  // `level` are pasted in unescaped, so pass only names that need no JSON escaping.
  return R"({"t":"me","l":")" + std::string(level) + R"(","x":)" + gson::format_double(x) + R"(,"y":)" +
         gson::format_double(y) + "," + std::string(kStill) + R"(,"_from":")" + std::string(from) + R"("})";
}

// One side of a party in a test: a world with a link that keeps what it
// was asked to send, members "g1", "g2", "hana-1" and its own "null".
struct Side : testing::SimWorld {
  std::shared_ptr<testing::FakeLink> link = std::make_shared<testing::FakeLink>();
  explicit Side(bool hosting) {
    link->host = hosting;
    w.link = link;
    // Member ids are kept here without dashes, yet the lists below name "hana-1" and still match,
    // so the comparison ignores dashes. "null" is this world's own id, which is why a "pvp" meant
    // for it is addressed `"to":"null"`.
    w.party_work.members = {"g1", "g2", "hana1", "null"};
  }
  // Feeds one line to the handler as if it had come off the link. The result converts to true when
  // the message raised no error, whatever bool it holds, and `error()` is read only when it
  // converts to false. A line that does not parse fails the test here and goes on as an empty
  // object, so a typo in a test's JSON shows as its own failure.
  gson::Checked<bool> take(std::string_view text) {
    auto parsed = gson::parse_object(text);
    EXPECT_TRUE(parsed) << text;
    return handle_message(w, shared, parsed ? std::move(*parsed) : gson::JsonObject{});
  }
};

// What the host-only kinds can change, taken before and after.
struct Seen {
  // Mobs and projectiles are only counted, so a change of a mob's health does not show in a
  // comparison. Tests that care about damage check the health on their own.
  std::int64_t seed;
  bool friendly_fire;
  std::string banner;
  std::size_t players;
  std::size_t mobs;
  std::size_t projectiles;
  bool boss1;
  std::int32_t potions;
  // The defaulted comparison covers every member, so a field added here is at once part of each
  // "nothing changed" check. `seen` must then fill it too, in the same order.
  friend bool operator==(const Seen&, const Seen&) = default;
};
Seen seen(world_game::WorldGame& w) {
  // Looked up with `find`, so taking a snapshot adds no sim to the world it measures. An area
  // without one counts as 0 mobs and 0 projectiles.
  const auto sim = w.sims.find(Level::world().key());
  return {w.overworld.seed,
          w.friendly_fire,
          w.banner,
          w.players.size(),
          sim == w.sims.end() ? 0 : sim->second.mobs.size(),
          sim == w.sims.end() ? 0 : sim->second.projectiles.size(),
          w.dungeons[1] && w.dungeons[1]->boss_defeated,
          world_game::count_item(w, 80)};
}

// Appends the sender to a message that has none yet and writes it back to text, so that one body
// can be sent once as "g1" and once as "host". The message is taken by value because it is changed
// here.
std::string with_sender(gson::JsonObject message, std::string_view from) {
  message.add_str("_from", from);
  std::string text;
  gson::write_object(text, message);
  return text;
}

// Runs each kind through two fresh worlds: in a host's world it comes from a guest and must leave
// the snapshot equal, in a guest's world it comes from the host and must pass its `applied` check.
// The second half keeps the first honest, since a body that was malformed would be refused by
// both. A new host-only kind needs a row here and, if its effect is not yet in `Seen`, a field
// there.
TEST(PeerRoles, TheHostsKindsChangeNothingFromAGuestAndStillApplyFromTheHost) {
  // The seed differs from the 12345 of the test world, so a welcome that was applied shows as a
  // changed seed.
  world_game::WorldGame elsewhere(4242);
  const struct {
    const char* kind;
    std::string body;  // the message without "_from"
    bool (*applied)(const Seen& before, const Seen& after);
  } cases[] = {
      {"welcome",
       [&] {
         std::string text;
         gson::write_object(text, elsewhere.world_state());
         return text;
       }(),
       [](const Seen&, const Seen& a) { return a.seed == 4242; }},
      {"rules", R"({"t":"rules","ff":true})", [](const Seen&, const Seen& a) { return a.friendly_fire; }},
      {"players", R"({"t":"players","p":[{"uuid":"hana-1","name":"Hana","l":"world","x":1,"y":2,)" + std::string(kStill) + "}]}",
       [](const Seen& b, const Seen& a) { return a.players == b.players + 1; }},
      {"sim", R"({"t":"sim","l":"world","m":[]})", [](const Seen& b, const Seen& a) { return b.mobs == 1 && a.mobs == 0; }},
      {"proj", R"({"t":"proj","l":"world","p":[0.0,1.0,2.0,3.0,0.0,2.0,1.0,0.0,0.0,3.0]})",
       [](const Seen& b, const Seen& a) { return a.projectiles == b.projectiles + 1; }},
      {"boss_dead", R"({"t":"boss_dead","d":1})", [](const Seen&, const Seen& a) { return a.boss1; }},
      {"loot", R"({"t":"loot","items":[80,2]})", [](const Seen&, const Seen& a) { return a.potions == 2; }},
      {"say", R"({"t":"say","text":"Hello there"})", [](const Seen&, const Seen& a) { return a.banner == "Hello there"; }},
  };
  for (const auto& c : cases) {
    auto parsed = gson::parse_object(c.body);
    ASSERT_TRUE(parsed) << c.kind;
    {
      Side host(true);
      // The one mob gives the "sim" row something to remove: its empty list must take the count
      // from 1 to 0.
      host.w.ensure_sim(Level::world()).push_mob(sim::Mob(1, 0, 3, 40));
      // Makes "g1" a player the host has seen. Changes from a guest never seen are refused as
      // well, and that refusal would hide whether the kind itself was the reason.
      ASSERT_TRUE(host.take(me("g1", 3, 40)));
      const Seen before = seen(host.w);
      // A deep clone, because the same parsed body is sent again to the guest's world further
      // down.
      const auto result = host.take(with_sender(parsed->deep_clone(), "g1"));
      EXPECT_FALSE(result) << c.kind;
      EXPECT_EQ(seen(host.w), before) << c.kind << " from a guest";
      EXPECT_TRUE(host.link->forwarded.empty() && host.link->sent.empty()) << c.kind;
    }
    Side guest(false);
    guest.w.ensure_sim(Level::world()).push_mob(sim::Mob(1, 0, 3, 40));
    const Seen before = seen(guest.w);
    const auto result = guest.take(with_sender(parsed->deep_clone(), "host"));
    EXPECT_TRUE(result) << c.kind << ": " << (result ? "" : result.error());
    EXPECT_TRUE(c.applied(before, seen(guest.w))) << c.kind << " from the host";
  }
}

TEST(PeerRoles, AGuestTakesNothingButFromTheHostAndNeverAHelloArrowOrHit) {
  Side guest(false);
  guest.w.ensure_sim(Level::world()).push_mob(sim::Mob(1, 0, 3, 40));
  EXPECT_FALSE(guest.take(R"({"t":"rules","ff":true,"_from":"g2"})"));
  EXPECT_FALSE(guest.take(R"({"t":"say","text":"hi"})")) << "no sender at all";
  EXPECT_FALSE(guest.w.friendly_fire);
  // These three come from the right sender and raise no error, but a guest does not act on them.
  // The results alone therefore prove nothing; the checks on `sent_to`, the projectiles and the
  // mob's health do.
  EXPECT_TRUE(guest.take(R"({"t":"hello","_from":"host"})"));
  EXPECT_TRUE(guest.take(R"({"t":"shoot","l":"world","p":[3,39,22,0,4],"_from":"host"})"));
  EXPECT_TRUE(guest.take(R"({"t":"hit","l":"world","id":1,"dmg":2,"dir":1,"_from":"host"})"));
  EXPECT_TRUE(guest.link->sent_to.empty()) << "a guest sends no welcome";
  EXPECT_TRUE(guest.w.sims.at(Level::world().key()).projectiles.empty());
  EXPECT_EQ(guest.w.sims.at(Level::world().key()).mobs[0].health, 6) << "no hit on a guest's mob";
}

// "_join" and "_leave" report who is in the party, and the link makes them itself, so a line from
// a peer that carries one yields no message. Other kinds pass, with the sender taken from the
// connection they came in on.
TEST(PeerRoles, APeersLineOfTheRelaysOwnKindsNeverReachesTheInbox) {
  EXPECT_FALSE(read_data_line(R"({"t":"_join","name":"Mallory"})", "g1"));
  EXPECT_FALSE(read_data_line(R"({"t":"_leave"})", "g1"));
  // The handler judges a message by its "_from". Were the written "host" kept, a line from "g1"
  // would be obeyed as the host's.
  const auto kept = read_data_line(R"({"t":"say","text":"hi","_from":"host"})", "g1");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept->get_str("_from"), "g1") << "the sender's own \"_from\" is replaced";
}

// A guest "g1" whose player stands at (10, 30) of the overworld.
struct Guest : ::testing::Test {
  dori::testsupport::FakeClock clock;  // still: no allowance comes back while the test runs
  // Declared after the clock, so the clock already exists when the constructor feeds the first
  // message.
  Side host{true};
  // Places "g1" at (10, 30), the point from which its reach is measured in the tests below. It
  // also spends one message of the guest's allowance, which tests that count up to the burst have
  // to subtract.
  Guest() { EXPECT_TRUE(host.take(me("g1", 10, 30))); }
  std::size_t edits() const { return host.w.overworld.edits().size(); }
};

// Reach is measured along each axis. The tile at (42, 62) lies 32 from the player both ways and is
// taken, though some 45 away in a straight line; the one at (10, 63) is 33 below and refused. The
// area must be the one the player stands in and must be spelled exactly "world". The rows share
// one world and a clock that stands still, so what is taken stays and counts against the same
// allowances.
TEST_F(Guest, ChangesLandOnlyWithinItsPlayersReach) {
  const struct {
    const char* what;
    std::string line;
    bool taken;
  } cases[] = {
      {"a tile beside it", R"({"t":"set","l":"world","x":12,"y":31,"id":3,"_from":"g1"})", true},
      {"a tile at the edge", R"({"t":"set","l":"world","x":42,"y":62,"id":3,"_from":"g1"})", true},
      {"a tile far along", R"({"t":"set","l":"world","x":4000,"y":31,"id":3,"_from":"g1"})", false},
      {"a tile far below", R"({"t":"set","l":"world","x":10,"y":63,"id":3,"_from":"g1"})", false},
      {"a tile in a dungeon", R"({"t":"set","l":"dungeon0","x":10,"y":30,"id":3,"_from":"g1"})", false},
      {"a tile of an area named otherwise", R"({"t":"set","l":"overworld","x":13,"y":31,"id":3,"_from":"g1"})", false},
      {"a stack thrown beside it", R"({"t":"drop","pid":1,"l":"world","id":3,"n":99,"x":10,"y":29,"vx":6,"vy":-4,"_from":"g1"})", true},
      {"more than a stack", R"({"t":"drop","pid":2,"l":"world","id":3,"n":100,"x":10,"y":29,"vx":6,"vy":-4,"_from":"g1"})", false},
      {"a stack thrown far off", R"({"t":"drop","pid":3,"l":"world","id":3,"n":1,"x":900,"y":29,"vx":6,"vy":-4,"_from":"g1"})", false},
      {"a stack thrown in an area named otherwise", R"({"t":"drop","pid":4,"l":"World","id":3,"n":1,"x":10,"y":29,"vx":6,"vy":-4,"_from":"g1"})", false},
      {"an arrow from beside it", R"({"t":"shoot","l":"world","p":[10,28.65,22,0,4],"_from":"g1"})", true},
      {"an arrow from far off", R"({"t":"shoot","l":"world","p":[500,28.65,22,0,4],"_from":"g1"})", false},
      {"an arrow too fast", R"({"t":"shoot","l":"world","p":[10,28.65,500,0,4],"_from":"g1"})", false},
      {"an arrow too strong", R"({"t":"shoot","l":"world","p":[10,28.65,22,0,100000],"_from":"g1"})", false},
      {"a tile from one never seen", R"({"t":"set","l":"world","x":12,"y":31,"id":3,"_from":"g2"})", false},
  };
  for (const auto& c : cases) {
    const std::size_t forwarded = host.link->forwarded.size();
    // A row that is taken adds exactly one edit, drop or projectile, so a single sum serves all
    // three kinds. This needs each accepted "set" to name a cell not edited before, since changing
    // a cell again leaves the number of edits as it was.
    const std::size_t before = edits() + host.w.drops.size() + host.w.ensure_sim(Level::world()).projectiles.size();
    const auto result = host.take(c.line);
    EXPECT_EQ(static_cast<bool>(result), c.taken) << c.what << ": " << (result ? "" : result.error());
    const std::size_t after = edits() + host.w.drops.size() + host.w.ensure_sim(Level::world()).projectiles.size();
    EXPECT_EQ(after, before + (c.taken ? 1 : 0)) << c.what;
    if (!c.taken) {
      EXPECT_EQ(host.link->forwarded.size(), forwarded) << c.what << ": not passed on";
    }
  }
}

TEST_F(Guest, NewCellsStopWhereTheWelcomeWouldPassTheLineAGuestReads) {
  // The host's world edited far off until its welcome is 2,000 characters
  // short of the line a guest reads: each "10000000,100,200," of it is 17.
  const std::size_t rest = host.w.welcome_line().size();
  // The edits are put straight into the map, past the rules for guests, to fill the welcome
  // quickly. With `i` added the x still has eight digits, so the 17 characters per cell hold.
  const auto far_cells = static_cast<std::int32_t>((kDataLineLimit - 2000 - rest) / 17);
  for (std::int32_t i = 0; i < far_cells; ++i) host.w.overworld.edits_map.put(jmap::cell_key(10'000'000 + i, 100), 200);
  const auto set_at = [](std::int32_t x, std::int32_t y) {
    return R"({"t":"set","l":"world","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"id":3,"_from":"g1"})";
  };
  // The guest changes the cells around it one by one, at its rate.
  std::size_t taken = 0;
  std::size_t refused = 0;
  // The 610 cells lie at most 30 from the player, so none is refused for reach. Each adds 7 to 9
  // characters, such as "-20,20,3,", about 4,900 in all. That is more than the 2,000 left, so both
  // `taken` and `refused` must end above zero.
  for (std::int32_t x = -20; x <= 40; ++x) {
    for (std::int32_t y = 20; y < 30; ++y) {
      // 20 ms a message is 50 a second, below the 60 a guest is allowed, so the rate refuses none
      // of these and the error checked below is the one about space.
      clock.advance(std::chrono::milliseconds(20));
      const auto result = host.take(set_at(x, y));
      // The conditional picks one of the two counters itself, and that one is incremented.
      ++(result ? taken : refused);
      if (!result) {
        EXPECT_EQ(result.error(), "the world holds no more changes");
      }
    }
  }
  EXPECT_GT(taken, 0U);
  EXPECT_GT(refused, 0U);
  EXPECT_EQ(host.link->forwarded.size(), taken) << "a refused change is not passed on";
  const std::string welcome = host.w.welcome_line();
  // The limit counts characters, not bytes, hence code points rather than `size()`.
  EXPECT_LE(dori::utf8::code_points(welcome), kDataLineLimit);
  EXPECT_TRUE(read_data_line(welcome, "host")) << "a joining guest still reads the welcome";
  clock.advance(std::chrono::milliseconds(20));
  // (-20, 20) was the first cell of the loop and was taken. Setting it again replaces its entry
  // and makes the welcome no longer, so it is allowed although the world takes no new cells.
  EXPECT_TRUE(host.take(set_at(-20, 20))) << "a cell changed before changes again";
  // Calls the world directly, not through a peer's message, so the limit on a guest's cells does
  // not apply.
  host.w.set_block(Level::world(), 5, 5, 3);
  EXPECT_EQ(host.w.overworld.block_at(5, 5), 3U) << "the host's own changes land";
}

// A hit is checked against where its mob stands, and a pick-up against where the drop lies, both
// from the guest's own place at (10, 30). The mob at x 12 is in reach and goes from 6 to 4 health;
// the mob at x 300 and the drop at x 600 are not, and stay as they were.
TEST_F(Guest, AHitMustReachItsMobAndAPickUpItsDrop) {
  sim::Sim& s = host.w.ensure_sim(Level::world());
  s.push_mob(sim::Mob(7, 0, 12, 30));
  s.push_mob(sim::Mob(8, 0, 300, 30));
  EXPECT_TRUE(host.take(R"({"t":"hit","l":"world","id":7,"dmg":2,"dir":1,"_from":"g1"})"));
  EXPECT_EQ(s.mobs[0].health, 4);
  EXPECT_FALSE(host.take(R"({"t":"hit","l":"world","id":8,"dmg":2,"dir":1,"_from":"g1"})"));
  EXPECT_EQ(s.mobs[1].health, 6) << "a mob out of reach";
  // The mob is the one in reach, so the damage alone is the reason for the refusal. It is refused
  // whole, not cut down to the strongest weapon.
  EXPECT_FALSE(host.take(R"({"t":"hit","l":"world","id":7,"dmg":99999,"dir":1,"_from":"g1"})"));
  EXPECT_EQ(s.mobs[0].health, 4) << "harder than any weapon";

  world_game::Drop far;
  far.level = "world";
  far.party_id = 55;
  far.x = 600;
  far.y = 30;
  far.item = 3;
  far.count = 1;
  host.w.push_dropped(far);
  EXPECT_FALSE(host.take(R"({"t":"took","pid":55,"_from":"g1"})"));
  EXPECT_EQ(host.w.drops.size(), 1U) << "a drop out of reach stays";
}

TEST_F(Guest, MessagesBeyondTheBurstAreRefusedUntilTheRateRefills) {
  // The "me" of the fixture came first.
  std::size_t taken = 0;
  for (int i = 0; i < 1000; ++i) {
    // Cells run over x 0 to 19 and y 20 to 39, all within 10 or so of the player, so only the
    // allowance can refuse them. `taken` counts messages and not edits, so it does not matter that
    // cells repeat after 400.
    const std::string line = R"({"t":"set","l":"world","x":)" + std::to_string(i % 20) + R"(,"y":)" +
                             std::to_string(20 + i / 20 % 20) + R"(,"id":3,"_from":"g1"})";
    if (host.take(line)) ++taken;
  }
  // One less than the burst, because the fixture's "me" was charged to the same allowance.
  EXPECT_EQ(taken, static_cast<std::size_t>(kGuestMessages.burst) - 1);
  EXPECT_EQ(host.link->forwarded.size(), taken);

  // The allowance is now driven by hand with times in nanoseconds. Half a message left is not
  // enough to send one. After 16,666,666 ns at 60 a second, 0.99999996 is added, giving just under
  // 1.5; one is spent and just under 0.5 remains.
  world_game::Allowance allowance;
  EXPECT_TRUE(spend(allowance, 1'000, kGuestMessages));
  allowance.left = 0.5;
  EXPECT_FALSE(spend(allowance, 1'000, kGuestMessages));
  EXPECT_TRUE(spend(allowance, 1'000 + 1'000'000'000 / static_cast<std::int64_t>(kGuestMessages.rate), kGuestMessages))
      << "one more after 1/60 s";
  EXPECT_FALSE(spend(allowance, 500, kGuestMessages)) << "a clock that went back gives nothing";
  // A minute at 60 a second would add 3,600, but the allowance fills no further than the burst,
  // and this call takes one from it.
  EXPECT_TRUE(spend(allowance, 60'000'000'000, kGuestMessages));
  EXPECT_NEAR(allowance.left, kGuestMessages.burst - 1, 1e-9) << "never more than the burst";
}

// Attacks have an allowance of their own, shared by hits on mobs, arrows and hits on players. An
// honest pace must pass without a single refusal, and a flood must stop at the burst. Other
// messages must go on being taken once attacks are used up.
TEST_F(Guest, HitsAndArrowsComeNoFasterThanAPlayerAttacks) {
  sim::Sim& s = host.w.ensure_sim(Level::world());
  s.push_mob(sim::Mob(7, 0, 12, 30));
  // Enough health to outlast the hits, so the mob stays and each hit remains readable as one
  // missing point.
  s.mobs[0].health = s.mobs[0].max_health = 1000;
  const std::string hit = R"({"t":"hit","l":"world","id":7,"dmg":1,"dir":1,"_from":"g1"})";
  const std::string shot = R"({"t":"shoot","l":"world","p":[10,28.65,22,0,4],"_from":"g1"})";
  // What landed: a point of damage per hit, an arrow per shot.
  const auto landed = [&] { return static_cast<std::size_t>(1000 - s.mobs[0].health) + s.projectiles.size(); };

  // A swing or a shot every 0.3 s, the quickest a player attacks: all land.
  for (int i = 0; i < 40; ++i) {
    const auto result = host.take(i % 2 == 0 ? hit : shot);
    EXPECT_TRUE(result) << i << ": " << (result ? "" : result.error());
    clock.advance(std::chrono::milliseconds(300));
  }
  EXPECT_EQ(landed(), 40u);

  // Faster than that: the burst lands, hits and arrows counted together.
  clock.advance(std::chrono::seconds(5));
  std::size_t refused = 0;
  for (int i = 0; i < 40; ++i) refused += !host.take(i % 2 == 0 ? hit : shot);
  EXPECT_EQ(landed(), 40u + static_cast<std::size_t>(kGuestAttacks.burst));
  EXPECT_EQ(refused, 40u - static_cast<std::size_t>(kGuestAttacks.burst));
  const auto late = host.take(hit);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "attacks too fast");
  const auto struck = host.take(R"({"t":"pvp","to":"host","dmg":1,"x":10,"_from":"g1"})");
  ASSERT_FALSE(struck) << "a hit on a player shares the cooldown";
  EXPECT_EQ(struck.error(), "attacks too fast");
  EXPECT_TRUE(host.take(R"({"t":"set","l":"world","x":12,"y":31,"id":3,"_from":"g1"})")) << "other messages still come";
}

// The welcome is kept in part as text: `head` holds what depends on the world, while the host's
// place is written anew for each welcome. Every check compares what was sent with a welcome
// written in full from the current state, so kept text that has gone stale shows as a difference.
TEST_F(Guest, AHelloIsAnsweredOnceASecondAndTheWelcomeTextIsKept) {
  // All hundred come at one instant of the still clock, so only the first is answered.
  for (int i = 0; i < 100; ++i) (void)host.take(R"({"t":"hello","_from":"g1"})");
  ASSERT_EQ(host.link->sent_to.size(), 1U);
  // `rfind` with position 0 looks only at the start of the text, so this tests for a prefix.
  EXPECT_EQ(host.link->sent_to[0].second.rfind(R"({"t":"welcome","seed":12345,)", 0), 0U);
  std::string whole;
  gson::write_object(whole, host.w.world_state());
  EXPECT_EQ(host.link->sent_to[0].second, whole) << "the kept text is the message";
  const std::string head = host.w.party_work.welcome.head;

  // Two seconds is past the one-second wait, so this hello is due an answer.
  clock.advance(std::chrono::seconds(2));
  host.w.px += 3;
  EXPECT_TRUE(host.take(R"({"t":"hello","_from":"g1"})"));
  EXPECT_EQ(host.w.party_work.welcome.head, head) << "the host moved, the world did not: not made again";
  whole.clear();
  gson::write_object(whole, host.w.world_state());
  EXPECT_EQ(host.link->sent_to.back().second, whole) << "where the host stands is new";

  // Changing a block makes the kept text out of date, so the next welcome must be built from the
  // changed world.
  host.w.set_block(Level::world(), 5, 5, 3);
  // A join is answered with a welcome like a hello. "g1" was answered at this same instant, and
  // that must not hold back the one for "g2".
  EXPECT_TRUE(host.take(R"({"t":"_join","name":"Ivy","_from":"g2"})"));
  whole.clear();
  gson::write_object(whole, host.w.world_state());
  EXPECT_EQ(host.link->sent_to.back().second, whole) << "a changed world is told anew";
}

// The launcher's side for a guest: a party of three, skins that count who
// asked for them and how many fetches ran at once.
struct CountingHost : Host {
  std::mutex lock;
  std::vector<std::string> asked;
  std::set<std::thread::id> threads;
  std::atomic<int> running{0};
  std::atomic<int> most_at_once{0};
  std::optional<PartyInfo> party() override { return PartyInfo{{"me-0", "hana-1", "ivy-3"}, "hana-1"}; }
  std::optional<std::string> session_token() override { return "t"; }
  std::optional<std::string> self_id() override { return "me-0"; }
  std::string display_name() override { return "Me"; }
  bool is_leader() override { return false; }
  Outcome<std::shared_ptr<Link>> open_relay(bool, const std::string&) override { return std::string("not used"); }
  std::optional<Skin> skin_of(const std::string& id) override {
    const int now = ++running;
    // Raises `most_at_once` to `now` if that is larger. When another thread changes it first, the
    // exchange fails and loads the new value into `seen`, and the loop compares again.
    for (int seen = most_at_once.load(); now > seen && !most_at_once.compare_exchange_weak(seen, now);) {
    }
    {
      const std::lock_guard hold(lock);
      asked.push_back(id);
      threads.insert(std::this_thread::get_id());
    }
    // Holds each fetch open for a moment, so that two running side by side would overlap and push
    // `running` to 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --running;
    // No skin is found, and the test below still expects each member to be asked for only once: an
    // empty answer is not asked again.
    return std::nullopt;
  }
};

// The list names 3,000 strangers and the three members, and only two entries may come of it, since
// the player's own row makes none. The members' rows spell their ids with a dash, in capitals and
// with a dash again, and all must match "hana1", "ivy3" and "me0".
TEST(PeerPlayers, AHostsListOfThousandsMakesEntriesAndSkinFetchesForMembersOnly) {
  Side guest(false);
  auto launcher = std::make_shared<CountingHost>();
  guest.w.host = launcher;
  guest.w.party_work.members = {"me0", "hana1", "ivy3"};
  std::string line = R"({"t":"players","_from":"host","p":[)";
  for (int i = 0; i < 3000; ++i) {
    line += R"({"uuid":"stranger-)" + std::to_string(i) + R"(","l":"world","x":1,"y":2,)" + std::string(kStill) + "},";
  }
  line += R"({"uuid":"hana-1","l":"world","x":1,"y":2,)" + std::string(kStill) + "},";
  line += R"({"uuid":"IVY3","l":"world","x":1,"y":2,)" + std::string(kStill) + "},";
  line += R"({"uuid":"me-0","l":"world","x":1,"y":2,)" + std::string(kStill) + "}]}";
  // The empty list after each round removes the players, so each later round adds them afresh. A
  // fetch tied to adding a player would then run again, and `asked` would grow past 2.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(guest.take(line));
    EXPECT_EQ(guest.w.players.size(), 2U) << "the host and the other guest";
    ASSERT_TRUE(guest.take(R"({"t":"players","_from":"host","p":[]})"));
  }
  ASSERT_TRUE(eventually([&] {
    const std::lock_guard hold(launcher->lock);
    return launcher->asked.size() == 2;
  }));
  // The wait above ends as soon as there are two fetches. This pause gives a surplus one time to
  // show before the list is compared.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::lock_guard hold(launcher->lock);
  // A multiset ignores the order of the fetches but keeps duplicates. Each id is asked for as the
  // list spelled it, not in the form members are stored in.
  EXPECT_EQ(std::multiset<std::string>(launcher->asked.begin(), launcher->asked.end()),
            (std::multiset<std::string>{"IVY3", "hana-1"}))
      << "once per member, however often the list names it";
  EXPECT_EQ(launcher->most_at_once.load(), 1) << "one fetch at a time";
  EXPECT_LE(launcher->threads.size(), 2U);
}

// A bad number makes the handler refuse the whole message, and nothing of it may stay behind. In
// the loot of [80,2,300,1] the first pair is good, yet the two potions must not arrive. The values
// cross different edges: 1e400 reads as infinity, 4294967296 is the first past 32 bits unsigned,
// and 1e300 is a finite double no integer here can hold.
TEST(PeerNumbers, ANumberOutOfItsRangeRefusesTheMessageAndChangesNothing) {
  const struct {
    const char* what;
    bool hosting;
    std::string line;
  } cases[] = {
      {"a projectile kind of 9.3e18", false, R"({"t":"proj","l":"world","p":[9.3e18,1,2,3,0,2,1,0,0,3],"_from":"host"})"},
      {"a projectile damage of 1e300", false, R"({"t":"proj","l":"world","p":[0,1,2,3,0,1e300,1,0,0,3],"_from":"host"})"},
      {"a projectile at infinity", false, R"({"t":"proj","l":"world","p":[0,1e400,2,3,0,2,1,0,0,3],"_from":"host"})"},
      {"a tile at INT64_MIN", false, R"({"t":"set","l":"world","x":-9223372036854775808,"y":3,"id":3,"_from":"host"})"},
      {"a tile id below 0", false, R"({"t":"set","l":"world","x":1,"y":3,"id":-1,"_from":"host"})"},
      {"a mob far past the world", false, R"({"t":"sim","l":"world","m":[[5,0,1e300,2,6,6,1,0,0,0,0,1,0]],"_from":"host"})"},
      {"a mob id past 32 bits", false, R"({"t":"sim","l":"world","m":[[4294967296,0,1,2,6,6,1,0,0,0,0,1,0]],"_from":"host"})"},
      {"loot of no item", false, R"({"t":"loot","items":[80,2,300,1],"_from":"host"})"},
      {"loot of air", false, R"({"t":"loot","items":[0,1],"_from":"host"})"},
      {"loot past a stack", false, R"({"t":"loot","items":[80,100000],"_from":"host"})"},
      {"a welcome beyond reach", false, R"({"t":"welcome","seed":1,"cleared":[0,0,0],"dungeons":[{},{},{}],"l":"world","x":1e300,"y":3,"_from":"host"})"},
      {"a drop thrown at 1e300", false, R"({"t":"drop","pid":1,"l":"world","id":3,"n":1,"x":1,"y":2,"vx":1e300,"vy":0,"_from":"host"})"},
      {"a host's hit of 1e300", false, R"({"t":"pvp","to":"null","dmg":1e300,"x":0,"_from":"host"})"},
      {"a guest far out of the world", true, R"({"t":"me","l":"world","x":-9.2e18,"y":2,"f":1,"w":0,"s":1,"h":0,"a":0,"d":0,"fr":0,"_from":"g1"})"},
      {"a guest facing past 32 bits", true, R"({"t":"me","l":"world","x":1,"y":2,"f":1e300,"w":0,"s":1,"h":0,"a":0,"d":0,"fr":0,"_from":"g1"})"},
      {"a guest's hit of 1e300", true, R"({"t":"hit","l":"world","id":1,"dmg":1e300,"dir":1,"_from":"g1"})"},
      {"a guest's hit turning 9", true, R"({"t":"hit","l":"world","id":1,"dmg":1,"dir":9,"_from":"g1"})"},
  };
  for (const auto& c : cases) {
    Side side(c.hosting);
    // Set so that the "pvp" row cannot be refused merely because players may not hurt each other.
    side.w.friendly_fire = true;
    sim::Sim& s = side.w.ensure_sim(Level::world());
    s.push_mob(sim::Mob(1, 0, 3, 40));
    if (c.hosting) {
      // The guest stands where the mob does, so its hits are in reach and only the damage or the
      // direction can be at fault.
      ASSERT_TRUE(side.take(me("g1", 3, 40)));
    }
    const Seen before = seen(side.w);
    const std::int32_t health = side.w.health;
    const std::size_t edits = side.w.overworld.edits().size();
    const double guest_x = c.hosting ? side.w.players.get("g1")->x : 0;
    const auto result = side.take(c.line);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(seen(side.w), before) << c.what;
    EXPECT_EQ(side.w.health, health) << c.what;
    EXPECT_EQ(s.mobs[0].health, 6) << c.what;
    EXPECT_EQ(side.w.overworld.edits().size(), edits) << c.what;
    EXPECT_TRUE(side.w.drops.empty()) << c.what;
    if (c.hosting) {
      // For the rows that are a "me" this shows that the good members were not stored ahead of the
      // bad one.
      EXPECT_EQ(side.w.players.get("g1")->x, guest_x) << c.what << ": nothing stored";
    }
  }
}

// A "sim" of `rows` mobs of kind 0 standing in a row.
std::string mob_rows(std::size_t rows) {
  std::string line = R"({"t":"sim","l":"world","_from":"host","m":[)";
  for (std::size_t i = 0; i < rows; ++i) {
    line += (i == 0 ? "[" : ",[") + std::to_string(i + 1) + ",0," + std::to_string(i) + ",40,6,6,1,1,0,0,0,1,0]";
  }
  return line + "]}";
}

TEST(PeerBounds, AHostsMobsAndMessagesWithinWhatAnHonestHostSends) {
  const std::string wide_256 = [] {
    std::string text;
    // Two bytes of UTF-8 for one character. The 256 of them fill 512 bytes and are still taken, so
    // the limit on a "say" is in characters.
    for (int i = 0; i < 256; ++i) text += "\xC3\xA9";
    return text;
  }();
  const struct {
    const char* what;
    std::string line;
    bool taken;
  } cases[] = {
      {"512 mobs", mob_rows(512), true},
      {"513 mobs", mob_rows(513), false},
      {"a say of 256 characters", R"({"t":"say","_from":"host","text":")" + wide_256 + R"("})", true},
      {"a say of 257 characters", R"({"t":"say","_from":"host","text":")" + wide_256 + R"(e"})", false},
      {"a projectile flying 7 s", R"({"t":"proj","l":"world","_from":"host","p":[2,1,2,3,0,2,1,1,0,7]})", true},
      {"a projectile flying 8 s", R"({"t":"proj","l":"world","_from":"host","p":[2,1,2,3,0,2,1,1,0,8]})", true},
      {"a projectile flying 1e8 s", R"({"t":"proj","l":"world","_from":"host","p":[2,1,2,3,0,2,1,1,0,1e8]})", false},
      {"a projectile flying 8.01 s", R"({"t":"proj","l":"world","_from":"host","p":[2,1,2,3,0,2,1,1,0,8.01]})", false},
  };
  for (const auto& c : cases) {
    Side guest(false);
    // One mob to begin with, so the count shows what happened: 512 after a list that was taken,
    // still 1 after one that was refused.
    guest.w.ensure_sim(Level::world()).push_mob(sim::Mob(9999, 0, 3, 40));
    const Seen before = seen(guest.w);
    const auto result = guest.take(c.line);
    EXPECT_EQ(static_cast<bool>(result), c.taken) << c.what << ": " << (result ? "" : result.error());
    if (c.taken) {
      EXPECT_NE(seen(guest.w), before) << c.what;
    } else {
      EXPECT_EQ(seen(guest.w), before) << c.what;
    }
  }
}

// No step of the sim runs, so no projectile leaves the area and the count can only rise to its
// cap. Later ones are refused and do not push out older ones.
TEST(PeerBounds, AHostsProjectilesStopAtWhatAnAreaOfAnHonestHostHolds) {
  Side guest(false);
  const std::string shot = R"({"t":"proj","l":"world","_from":"host","p":[0,1,2,3,0,2,1,0,0,3]})";
  std::size_t refused = 0;
  for (int i = 0; i < 10'000; ++i) refused += !guest.take(shot);
  EXPECT_EQ(guest.w.ensure_sim(Level::world()).projectiles.size(), 2048U);
  EXPECT_EQ(refused, 10'000U - 2048U);
  // The error text shows that the cap is the reason, and not some limit on how fast messages come.
  const auto late = guest.take(shot);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "too many projectiles");
}

// Drops are capped in the same way as projectiles, at 4,096. Each has its own "pid", so none of
// them can be turned away as a repeat of another.
TEST(PeerBounds, APeersDropsStopAtWhatAnAreaOfAnHonestGameHolds) {
  Side guest(false);
  const auto drop = [](int pid, int item) {
    return R"({"t":"drop","_from":"host","pid":)" + std::to_string(pid) + R"(,"l":"world","id":)" +
           std::to_string(item) + R"(,"n":1,"x":10,"y":29,"vx":0,"vy":0})";
  };
  std::size_t refused = 0;
  for (int i = 0; i < 5'000; ++i) refused += !guest.take(drop(i, 3));
  EXPECT_EQ(guest.w.drops.size(), 4096U);
  EXPECT_EQ(refused, 5'000U - 4096U);
  const auto late = guest.take(drop(9'999, 3));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "too many drops");
}

// These odd values are put right and not refused: an id with no item becomes 0, and a facing is
// reduced to its sign, so -2147483648 gives -1. That differs from a facing of 1e300, which does
// not fit 32 bits and loses the whole message. The rows go to the same player, so each also
// overwrites what the one before it left.
TEST_F(Guest, ItsPlayerHoldsAndWearsOnlyItemsOfTheGameAndFacesOneWay) {
  const struct {
    const char* what;
    std::string state;  // the members after the place
    std::int32_t held, armour, facing;
  } cases[] = {
      {"a sword and a helmet, to the left", R"("f":-1,"w":0,"s":1,"h":3,"a":120,"d":0,"fr":0)", 3, 120, -1},
      {"ids no item has", R"("f":1,"w":0,"s":1,"h":2000000000,"a":-7,"d":0,"fr":0)", 0, 0, 1},
      {"an id past the table, facing far left", R"("f":-2147483648,"w":0,"s":1,"h":256,"a":300,"d":0,"fr":0)", 0, 0,
       -1},
      {"facing far right", R"("f":2147483647,"w":0,"s":1,"h":0,"a":0,"d":0,"fr":0)", 0, 0, 1},
  };
  for (const auto& c : cases) {
    clock.advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(host.take(R"({"t":"me","l":"world","x":10,"y":30,)" + c.state + R"(,"_from":"g1"})")) << c.what;
    const world_game::RemotePlayer& p = *host.w.players.get("g1");
    EXPECT_EQ(p.held, c.held) << c.what;
    EXPECT_EQ(p.armor, c.armour) << c.what;
    EXPECT_EQ(p.facing, c.facing) << c.what;
  }
}

// The size of a message is what the caller passes to `push`, not something the inbox measures.
// When room runs out the oldest ordinary messages go first, so the last "say" is kept, and so is
// the "_join" although it is older than all of them.
TEST(PeerInbox, TheInboxIsBoundedInBytesAndKeepsItsMembershipEvents) {
  Inbox inbox;
  gson::JsonObject join;
  join.add_str("t", "_join");
  inbox.push(std::move(join), 40);
  for (int i = 0; i < 40; ++i) {
    gson::JsonObject m;
    m.add_str("t", "say");
    m.add_int("i", i);
    inbox.push(std::move(m), 1U << 20U);
  }
  EXPECT_LE(inbox.bytes(), kInboxBytes);
  const std::vector<gson::JsonObject> kept = inbox.take_all();
  // With room for N messages of 1 MiB, the 40 bytes of the "_join" leave space for only N - 1 of
  // them. Together with the "_join" that makes N again.
  ASSERT_EQ(kept.size(), kInboxBytes / (1U << 20U));
  EXPECT_EQ(*kept[0].get_str("t"), "_join");
  EXPECT_EQ(*kept.back().get_int("i"), 39);
  EXPECT_EQ(inbox.bytes(), 0U);
}

}  // namespace
}  // namespace dori_world::coop::peer_rule_cases
