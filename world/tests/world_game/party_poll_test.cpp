// The party poll with a stand-in launcher host: no session for a party of
// one, hosting and joining, the party's end, a lost host, leadership
// passing to a guest, departed guests, the periodic state, and a game
// launch closing the party.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dori/world/arcade/arcade.hpp"
#include "dori/world/coop/host.hpp"
#include "dori/world/world_game/party.hpp"
#include "fake_link.hpp"
#include "sim/sim_support.hpp"

namespace dori_world::world_game::party_poll_cases {
namespace {

using testing::FakeLink;

// The launcher's side: a party, a token, leadership, and relay sessions
// that open at once as the given link.
struct StandInHost : coop::Host {
  // The game asks for a session on a worker thread while the case runs on its own, so what both
  // touch is guarded.
  std::mutex lock;
  std::vector<std::string> members{"me-1", "Friend-2"};
  bool leader = true;
  int opened = 0;
  // The link the next session gets. The case keeps hold of it here, so it can queue messages and
  // read what was sent even after the game has let go of it.
  std::shared_ptr<FakeLink> next = std::make_shared<FakeLink>();
  std::optional<coop::PartyInfo> party() override {
    const std::lock_guard hold(lock);
    // The first member is given as the leader, whatever is_leader answers; a case sets that flag
    // apart.
    return coop::PartyInfo{members, members.front()};
  }
  std::optional<std::string> session_token() override { return "token"; }
  std::optional<std::string> self_id() override { return "me-1"; }
  std::string display_name() override { return "Me"; }
  bool is_leader() override {
    const std::lock_guard hold(lock);
    return leader;
  }
  coop::Outcome<std::shared_ptr<coop::Link>> open_relay(bool is_host, const std::string&) override {
    const std::lock_guard hold(lock);
    ++opened;
    // The link takes the role that was asked for, so w.link->is_host() tells which kind of session
    // the game opened.
    next->host = is_host;
    return std::shared_ptr<coop::Link>(next);
  }
  std::optional<coop::Skin> skin_of(const std::string&) override { return std::nullopt; }
};

struct Poll : ::testing::Test, testing::SimWorld {
  std::shared_ptr<StandInHost> host = std::make_shared<StandInHost>();
  Poll() { w.host = host; }
  void poll(double dt = 1.0 / 60) { party::poll(w, shared, dt); }
  // Polls until the attempt's result is in (the worker answers at once).
  bool until_linked() {
    // Each try is a poll of no time followed by a 1 ms sleep, so a result that never comes ends
    // the wait with false after some 5 s or more. As no game time passes, the cool-down is still
    // whole when the link arrives.
    for (int i = 0; i < 5000 && !w.link; ++i) {
      poll(0);
      if (!w.link) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return w.link != nullptr;
  }
  FakeLink& link() { return *host->next; }
  gson::JsonObject message(std::string_view text) {
    auto parsed = gson::parse_object(text);
    return parsed ? std::move(*parsed) : gson::JsonObject{};
  }
};

TEST_F(Poll, APartyOfOneOpensNoSession) {
  host->members = {"me-1"};
  // Thirty polls of one second each run past both cool-downs, 10 s for a host and 5 s for a guest,
  // so an attempt would have shown.
  for (int i = 0; i < 30; ++i) poll(1);
  EXPECT_EQ(host->opened, 0);
  EXPECT_FALSE(w.party_work.connecting);
  EXPECT_TRUE(w.party_status.empty());
}

TEST_F(Poll, TheLeaderHostsAndThePartysEndClosesTheSession) {
  ASSERT_TRUE(until_linked());
  EXPECT_EQ(w.party_status, "Hosting for your party");
  // Exactly 10, because the polls that waited for the link passed no time.
  EXPECT_EQ(w.party_work.connect_cooldown, 10);
  for (const std::string& m : link().sent) EXPECT_EQ(m.find("hello"), std::string::npos) << "a host says no hello";
  host->members = {"me-1"};
  poll();
  EXPECT_FALSE(w.link);
  EXPECT_FALSE(link().open);
  EXPECT_TRUE(w.party_status.empty());
  // The notice about being back in the own world is for guests; the host played in its own all
  // along.
  EXPECT_TRUE(w.banner.empty()) << "a host's world never left";
}

TEST_F(Poll, AGuestJoinsAndALostHostEndsItBeforeAnyQueuedMessage) {
  // Set before the first poll, so the only attempt made is a guest's.
  host->leader = false;
  ASSERT_TRUE(until_linked());
  EXPECT_EQ(w.party_status, "Joining the leader's world...");
  ASSERT_EQ(link().sent.size(), 1U);
  EXPECT_EQ(link().sent[0], R"({"t":"hello"})");
  EXPECT_EQ(w.party_work.connect_cooldown, 5);
  // Twelve ticks are 0.2 s, long enough for a state to be due twice; none may go out while the
  // guest is still in its own world.
  for (int i = 0; i < 12; ++i) poll();
  EXPECT_EQ(link().sent.size(), 1U) << "no \"me\" before the welcome";

  // A second game supplies a real welcome, with a seed that neither the test world nor a default
  // could be mistaken for.
  WorldGame leader(4242);
  gson::JsonObject welcome = leader.world_state();
  welcome.add_str("_from", "host");  // as the relay client marks what the host sent
  link().inbox.push_back(std::move(welcome));
  poll();
  EXPECT_TRUE(w.in_party_world);
  EXPECT_EQ(w.overworld.seed, 4242);
  // Six ticks are 0.1 s, more than the twelfth of a second between two states.
  for (int i = 0; i < 6; ++i) poll();
  ASSERT_GE(link().sent.size(), 2U);
  EXPECT_NE(link().sent.back().find(R"("t":"me"})"), std::string::npos);

  link().inbox.push_back(message(R"({"t":"say","text":"queued","_from":"host"})"));
  // The link closes with the line still in its inbox. The poll has to look at the link before it
  // drains it, or "queued" would reach a world the guest is about to leave.
  link().open = false;
  poll();
  EXPECT_FALSE(w.link);
  EXPECT_FALSE(w.in_party_world);
  EXPECT_EQ(w.overworld.seed, 12345) << "the own world back";
  EXPECT_EQ(w.banner, "Lost the connection to the host - back in your own world") << "the queued line never shown";
}

TEST_F(Poll, LeadershipPassingToAGuestStartsHostingInTheSameTick) {
  host->leader = false;
  ASSERT_TRUE(until_linked());
  // Kept apart before `next` is replaced, because the case must still see that the old session was
  // closed.
  const std::shared_ptr<FakeLink> guest_link = host->next;
  host->next = std::make_shared<FakeLink>();
  // The guest's attempt left 5 s on the cool-down, which would hold back the hosting attempt and
  // hide that it starts in the same tick.
  w.party_work.connect_cooldown = 0;
  {
    const std::lock_guard hold(host->lock);
    host->leader = true;
  }
  poll();
  EXPECT_FALSE(guest_link->open) << "the guest session ended";
  EXPECT_TRUE(w.party_work.connecting) << "and a hosting attempt started";
  EXPECT_EQ(w.party_work.connect_cooldown, 10);
  ASSERT_TRUE(until_linked());
  // This can only be the new link: the first one was opened as a guest's.
  EXPECT_TRUE(w.link->is_host());
}

TEST_F(Poll, TheHostRemovesGuestsThatLeftThePartyOrWentQuiet) {
  ASSERT_TRUE(until_linked());
  // "FRIEND2" and the member "Friend-2" are the same once case and dashes are set aside. "gone-3"
  // matches nobody in the party, so the poll that takes its join also removes and kicks it.
  link().inbox.push_back(message(R"({"t":"_join","name":"Friend","_from":"FRIEND2"})"));
  link().inbox.push_back(message(R"({"t":"_join","name":"Gone","_from":"gone-3"})"));
  poll();
  EXPECT_EQ(w.players.size(), 1U) << "a key in capitals without its dashes matches the member";
  ASSERT_NE(w.players.get("FRIEND2"), nullptr);
  EXPECT_EQ(link().kicked, (std::vector<std::string>{"gone-3"}));
  EXPECT_EQ(w.banner, "Gone left");
  // last_seen counts nanoseconds, so this puts the last report 9 s back, one more than the 8 s
  // allowed.
  w.players.get("FRIEND2")->last_seen -= 9'000'000'000;
  poll();
  EXPECT_TRUE(w.players.empty()) << "nothing heard for more than 8 s";
  // The quiet guest is kicked as well as removed, after "gone-3" before it.
  EXPECT_EQ(link().kicked.size(), 2U);
}

TEST_F(Poll, TheHostSendsPlayersAndTheSimOfEachGuestsArea) {
  ASSERT_TRUE(until_linked());
  link().inbox.push_back(message(R"({"t":"_join","name":"Friend","_from":"friend-2"})"));
  poll();
  // The join was answered with the world and may have sent other lines; the counts below start
  // from nothing.
  link().sent.clear();
  link().sent_to.clear();
  w.ensure_sim(Level::world());
  // The host sends mobs for areas where guests stand, so the guest needs an area before any sim
  // message can be due.
  w.players.get("friend-2")->level = "world";
  for (int i = 0; i < 12; ++i) poll(1.0 / 60);
  std::size_t players = 0;
  std::size_t sims = 0;
  for (const std::string& m : link().sent) {
    players += m.rfind(R"({"t":"players",)", 0) == 0 ? 1 : 0;
    sims += m.rfind(R"({"t":"sim","l":"world",)", 0) == 0 ? 1 : 0;
  }
  // A twelfth of a second is five ticks, and twelve ticks hold two whole turns of it.
  EXPECT_EQ(players, 2U) << "twelve times a second at most: 12 ticks of 1/60 s";
  EXPECT_EQ(sims, 2U);
  // The player is still listed, but the link has no member, and that alone stops the sending.
  link().members = 0;
  link().sent.clear();
  for (int i = 0; i < 12; ++i) poll(1.0 / 60);
  EXPECT_TRUE(link().sent.empty()) << "nobody to tell";
}

}  // namespace
}  // namespace dori_world::world_game::party_poll_cases

namespace dori_world::world_game::party_poll_cases {
namespace {

TEST(PartyLaunch, StoppingForALaunchClosesTheLinkAndBringsTheOwnWorldBackQuietly) {
  arcade::Arcade a("/nonexistent", 0xFF121015, 0xFFD7262D, true);
  // Read from the game and not written as a number, since the case does not choose this world's
  // seed.
  const std::int64_t own = a.world.overworld.seed;
  auto link = std::make_shared<FakeLink>();
  link->host = false;
  a.world.link = link;
  WorldGame leader(4242);
  // The leader's world is applied directly, which puts the game in the state of a joined guest
  // without a relay.
  ASSERT_TRUE(a.world.apply_world_state(a.shared, leader.world_state()));
  // Clears whatever joining announced, so that an empty banner at the end speaks of the stop
  // alone.
  a.world.banner.clear();
  a.stop();
  EXPECT_FALSE(link->open);
  EXPECT_FALSE(a.world.link);
  EXPECT_FALSE(a.world.in_party_world);
  EXPECT_EQ(a.world.overworld.seed, own);
  EXPECT_TRUE(a.world.banner.empty()) << "no banner for a launch";
}

}  // namespace
}  // namespace dori_world::world_game::party_poll_cases

namespace dori_world::world_game::party_poll_cases {
namespace {

TEST(PartyTick, TheHostStepsEveryAreaWhereAPlayerStandsAndEasesTheirFigures) {
  testing::SimWorld t;
  WorldGame& w = t.w;
  auto host = std::make_shared<StandInHost>();
  w.host = host;
  w.link = host->next;  // hosting, the friend a member of the party
  // The key matches the party's "Friend-2"; a player outside the party would be removed by the
  // poll within the first tick.
  RemotePlayer& friend_ = w.players.compute_if_absent("friend-2", [] { return new_remote_player(); });
  friend_.level = "dungeon1";
  const dungeon::Dungeon& d = w.ensure_dungeon(1);
  friend_.x = d.entrance_x + 0.5;
  friend_.y = d.entrance_y - 0.001;
  friend_.hand_anim = 0;
  for (int i = 0; i < 6; ++i) ASSERT_FALSE(w.tick(t.shared, 1.0 / 60));
  ASSERT_TRUE(w.sims.count(Level::in_dungeon(1).key()));
  const sim::Sim& crypt = w.sims.at(Level::in_dungeon(1).key());
  ASSERT_FALSE(crypt.mobs.empty());
  // Six ticks of 1/60 s make 0.1 s. The host itself is not in dungeon 1, so its mobs can have aged
  // only through the friend.
  EXPECT_NEAR(crypt.mobs.front().age, 0.1, 1e-9) << "the friend's dungeon runs with the host";
  EXPECT_GT(friend_.shown_x, 0);
  EXPECT_LT(friend_.shown_x, friend_.x) << "eased toward the report";
  // The hand moves from 0 to 1 in 0.26 s, so after 0.1 s it stands at about 0.385.
  EXPECT_NEAR(friend_.hand_anim, 6 / 60.0 / 0.26, 1e-9);
  friend_.down = true;
  const double age = crypt.mobs.front().age;
  ASSERT_FALSE(w.tick(t.shared, 1.0 / 60));
  // Compared exactly: the area must not be stepped at all, not merely by less.
  EXPECT_EQ(crypt.mobs.front().age, age) << "a fallen player stands nowhere";
}

}  // namespace
}  // namespace dori_world::world_game::party_poll_cases

namespace dori_world::world_game::party_poll_cases {
namespace {

// Six seconds without input leave the world only while no party plays in
// it: a host that left stopped answering its guests (their moves, the
// blocks they break, those it breaks), a guest stopped following the host.
TEST(PartyIdle, AWorldAPartyPlaysInNeverIdlesOut) {
  struct Case {
    const char* what;
    bool hosting;
    std::size_t members;
    bool in_party_world;
    bool stays;
  };
  // The world stays when the link has a member and this side either hosts or is in the leader's
  // world. The second and fourth cases each lack one of the two.
  for (const Case& c : {Case{"hosting a guest", true, 1, false, true}, Case{"hosting nobody yet", true, 0, false, false},
                        Case{"a guest in the leader's world", false, 1, true, true},
                        Case{"a guest not in it yet", false, 1, false, false}}) {
    arcade::Arcade a("/nonexistent", 0xFF121015, 0xFFD7262D, true);
    // One fixed world: a world from the clock may drop the player into water.
    a.world.reset(12345);
    auto host = std::make_shared<StandInHost>();
    host->leader = c.hosting;
    // The link is put in place by hand further down, so open_relay never sets its role.
    host->next->host = c.hosting;
    host->next->members = c.members;
    a.world.host = host;
    a.world.link = host->next;
    a.world.in_party_world = c.in_party_world;
    a.resize(32, 32);
    a.show();
    // The clock is in nanoseconds and each step adds 50 ms, so the 240 frames below cover 12 s.
    std::uint64_t now = 0;
    // The opening transition, a fall to the ground and more than 6 s
    // standing still.
    for (int frame = 0; frame < 12 * 20; ++frame) a.step(now += 50'000'000);
    // Checked first, since a player still falling would not count as standing still, and staying
    // active would then prove nothing.
    EXPECT_TRUE(a.world.grounded) << c.what;
    EXPECT_EQ(a.shared.active, c.stays) << c.what;
    EXPECT_EQ(a.world.link, host->next) << c.what << ": the party goes on";
  }
}

// The pause menu stops a world only while no party plays in it.
TEST(PartyPause, APartysWorldGoesOnUnderThePauseMenu) {
  // One member and none, with the game hosting in both, so the member count is all that differs.
  for (const std::size_t members : {1, 0}) {
    arcade::Arcade a("/nonexistent", 0xFF121015, 0xFFD7262D, true);
    a.world.reset(12345);
    auto host = std::make_shared<StandInHost>();
    host->next->members = members;
    a.world.host = host;
    a.world.link = host->next;
    a.resize(32, 32);
    a.show();
    std::uint64_t now = 0;
    while (a.shared.progress >= 0) a.step(now += 50'000'000);
    // The opening transition has to be over first, or its remaining time would be missing from the
    // second of play measured below.
    a.toggle_menu();
    ASSERT_TRUE(a.ui.pause_open);
    const double played = a.world.play_time;
    for (int frame = 0; frame < 20; ++frame) a.step(now += 50'000'000);
    // Twenty frames of 50 ms are one second, which counts as play only when someone else is in the
    // world.
    EXPECT_NEAR(a.world.play_time - played, members > 0 ? 1.0 : 0.0, 1e-9) << members << " members";
    EXPECT_TRUE(a.shared.active) << "a panel is open: no idling out";
  }
}

TEST(PartyMenu, TheHostDecidesFriendlyFireAndTellsTheParty) {
  for (const bool hosting : {true, false}) {
    arcade::Arcade a("/nonexistent", 0xFF121015, 0xFFD7262D, true);
    // Chosen by hand, as the case never shows the game; the pause menu is then the world's.
    a.game = arcade::kWorld;
    auto link = std::make_shared<FakeLink>();
    link->host = hosting;
    a.world.link = link;
    a.toggle_menu();
    ASSERT_TRUE(a.ui.pause_open);
    EXPECT_EQ(a.ui.menu_friendly_fire, 0) << hosting;
    EXPECT_EQ(a.ui.menu_is_host, hosting);
    a.set_friendly_fire(true);
    EXPECT_EQ(a.world.friendly_fire, hosting) << "a guest's setting comes from the host";
    // The rule goes out once from a host. A guest sends nothing, so its attempt changes neither
    // side.
    EXPECT_EQ(link->sent, hosting ? std::vector<std::string>{R"({"t":"rules","ff":true})"} : std::vector<std::string>{});
    link->members = 0;
    // Closing and opening again makes the menu take in the new member count. The host's value
    // turns from 0 to 2, the value without a row, although friendly fire is now on.
    a.toggle_menu();
    a.toggle_menu();
    EXPECT_EQ(a.ui.menu_friendly_fire, hosting ? 2 : 0) << "a host alone has no row";
  }
}

}  // namespace
}  // namespace dori_world::world_game::party_poll_cases
