// Two world games in one process playing through the stand-in relay on
// loopback, each with its own launcher side, on the test's clock: who opens
// a session and who does not, the party's end, a host that quits, the lead
// passing to the guest, guests that left the party or went quiet, and the
// skins fetched for the players each side sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "coop/fake_relay.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/world/coop/host.hpp"
#include "dori/world/world_game/draw.hpp"
#include "dori/world/world_game/party.hpp"
#include "sim/sim_support.hpp"

namespace dori_world::world_game::party_relay_cases {
namespace {

using dori::testsupport::eventually;

// The party as the service sees it, shared by both launchers.
struct Service {
  std::mutex lock;
  std::vector<std::string> members{"hana-1", "gil-2"};
  std::string leader = "hana-1";
  std::map<std::string, std::vector<std::uint8_t>> skins;  // player id to PNG
  std::vector<std::string> skins_asked;
};

// One launcher: its player, the party it belongs to (a party of one when
// the player is no longer in it), and sessions on the stand-in relay.
// Skin fetches may outlive the test: they share the service.
struct Launcher : coop::Host {
  std::shared_ptr<Service> service_;
  Service& service = *service_;
  coop::RelayAddress relay;
  std::string id;
  std::string name;
  Launcher(std::shared_ptr<Service> s, coop::RelayAddress r, std::string player, std::string shown)
      : service_(std::move(s)), relay(std::move(r)), id(std::move(player)), name(std::move(shown)) {}
  std::optional<coop::PartyInfo> party() override {
    const std::lock_guard hold(service.lock);
    const auto& m = service.members;
    if (std::find(m.begin(), m.end(), id) == m.end()) return coop::PartyInfo{{id}, id};
    return coop::PartyInfo{m, service.leader};
  }
  std::optional<std::string> session_token() override { return "party-code"; }
  std::optional<std::string> self_id() override { return id; }
  std::string display_name() override { return name; }
  bool is_leader() override {
    const std::lock_guard hold(service.lock);
    return service.leader == id;
  }
  coop::Outcome<std::shared_ptr<coop::Link>> open_relay(bool is_host, const std::string& code) override {
    return coop::relay_client(relay, is_host, code);
  }
  std::optional<coop::Skin> skin_of(const std::string& player) override {
    const std::lock_guard hold(service.lock);
    service.skins_asked.push_back(player);
    const auto found = service.skins.find(player);
    if (found == service.skins.end()) return std::nullopt;
    return coop::Skin{found->second, false};
  }
};

struct RelayParty : ::testing::Test {
  dori::testsupport::FakeClock clock;
  coop::testing::FakeRelay relay;
  std::shared_ptr<Service> shared_service = std::make_shared<Service>();
  Service& service = *shared_service;
  testing::SimWorld host_side;
  testing::SimWorld guest_side;
  WorldGame& host = host_side.w;
  WorldGame& guest = guest_side.w;
  // The relay's connections: the host's control line, the guest's line and
  // the data link the host opened for the guest.
  std::size_t control = 0;
  std::size_t guest_line = 0;
  std::size_t data_link = 0;

  RelayParty() {
    // The connections' keep-alive threads sleep in real time; only the
    // test moves the clock.
    clock.drive_from_this_thread();
    guest.reset(999);
    host.host = std::make_shared<Launcher>(shared_service, relay.address(), "hana-1", "Hana");
    guest.host = std::make_shared<Launcher>(shared_service, relay.address(), "gil-2", "Gil");
  }
  ~RelayParty() override {
    host.leave_party("");
    guest.leave_party("");
  }

  void poll_host(double dt = 1.0 / 60) { party::poll(host, host_side.shared, dt); }
  void poll_guest(double dt = 1.0 / 60) { party::poll(guest, guest_side.shared, dt); }
  // The relay carries what each side wrote since the last turn.
  void pump() {
    relay.pass(guest_line, data_link);
    relay.pass(data_link, guest_line);
  }
  // Frames of both games, the relay carrying between them, until `done`.
  template <class Done>
  bool frames_until(Done done) {
    return eventually([&] {
      poll_host();
      poll_guest();
      pump();
      return done();
    });
  }
  // Polls one side alone until its connection attempt came in.
  bool until_linked(testing::SimWorld& side) {
    return eventually([&] {
      party::poll(side.w, side.shared, 0);
      return side.w.link != nullptr;
    });
  }
  // The key the relay names the guest by: its player id unless a case
  // says otherwise.
  std::string guest_key = "gil-2";
  // Both sessions opened, the relay told the host of the guest, and the
  // guest in the host's world.
  void join() {
    ASSERT_TRUE(eventually([&] {
      poll_host();
      poll_guest();
      return host.link && guest.link;
    }));
    const auto c = relay.find("ARCADE HOST party-code");
    const auto g = relay.find("ARCADE JOIN party-code");
    ASSERT_TRUE(c && g);
    control = *c;
    guest_line = *g;
    relay.write(control, "OPEN 1 " + guest_key + " Gil\n");
    const auto d = relay.find("ARCADE DATA party-code 1");
    ASSERT_TRUE(d);
    data_link = *d;
    ASSERT_TRUE(frames_until([&] { return guest.in_party_world && host.players.get(guest_key) != nullptr; }));
  }
};

TEST_F(RelayParty, APartyOfOneOpensNoSession) {
  service.members = {"hana-1"};
  for (int i = 0; i < 30; ++i) {
    poll_host(1);
    poll_guest(1);
  }
  EXPECT_FALSE(host.party_work.connecting);
  EXPECT_FALSE(guest.party_work.connecting);
  EXPECT_EQ(relay.count(), 0U);
  EXPECT_TRUE(host.party_status.empty());
  EXPECT_TRUE(guest.party_status.empty());
}

TEST_F(RelayParty, TheGuestJoinsAndLosingAMemberEndsTheParty) {
  ASSERT_NO_FATAL_FAILURE(join());
  EXPECT_EQ(host.party_status, "Hosting for your party");
  EXPECT_EQ(guest.party_status, "In the party leader's world");
  EXPECT_EQ(guest.overworld.seed, 12345) << "the host's world";
  EXPECT_EQ(host.players.get("gil-2")->name, "Gil");
  ASSERT_TRUE(frames_until([&] { return guest.players.get("hana-1") != nullptr; })) << "the host's list names it";

  {
    const std::lock_guard hold(service.lock);
    service.members = {"hana-1"};
  }
  poll_host();
  poll_guest();
  EXPECT_FALSE(host.link);
  EXPECT_FALSE(guest.link);
  EXPECT_TRUE(relay.ended(control));
  EXPECT_TRUE(relay.ended(guest_line));
  EXPECT_EQ(host.banner.find("back in your own world"), std::string::npos) << "the host never left its world";
  EXPECT_EQ(guest.banner, "The party ended - back in your own world");
  EXPECT_FALSE(guest.in_party_world);
  EXPECT_EQ(guest.overworld.seed, 999);
  EXPECT_TRUE(guest.players.empty());
  EXPECT_TRUE(host.players.empty());
}

TEST_F(RelayParty, AHostThatQuitsEndsTheGuestsSessionBeforeAnyQueuedMessage) {
  ASSERT_NO_FATAL_FAILURE(join());
  relay.write(guest_line, "{\"t\":\"say\",\"text\":\"queued\"}\n");
  relay.hang_up(guest_line);
  ASSERT_TRUE(eventually([&] { return !guest.link->is_open(); }));
  poll_guest();
  EXPECT_FALSE(guest.link);
  EXPECT_EQ(guest.banner, "Lost the connection to the host - back in your own world");
  EXPECT_EQ(guest.overworld.seed, 999);
}

// The relay pairing a member's join with its host by itself, as it does for
// the launchers of the live party test. A host told of the guest that stops
// hosting before it opened the guest's data link leaves that guest with no
// host, and the host that comes next is never told of it: the relay ends the
// guest's session, and the guest joins again, into the next host's world,
// instead of waiting at "Joining the leader's world..." for good.
TEST_F(RelayParty, AGuestWhoseHostQuitBeforeItsDataLinkJoinsTheNextHost) {
  relay.member("party-code", guest_key, "Gil");
  // A host that reads its control line and opens no data link.
  coop::Outcome<dori::UniqueFd> quitting = coop::dial(relay.address());
  ASSERT_TRUE(quitting);
  ASSERT_TRUE(coop::write_fully(quitting->get(), "ARCADE HOST party-code\n"));
  EXPECT_EQ(coop::read_control_line(quitting->get()).text, "OK");
  coop::set_receive_timeout(quitting->get(), std::chrono::milliseconds(0));
  ASSERT_TRUE(until_linked(guest_side));
  EXPECT_EQ(guest.party_status, "Joining the leader's world...");
  EXPECT_EQ(coop::read_control_line(quitting->get()).text, "OPEN 1 gil-2 Gil") << "told of the guest";
  quitting->reset();

  ASSERT_TRUE(eventually([&] {
    poll_guest();
    return !guest.link;
  })) << "the guest's session ends with its host";
  ASSERT_TRUE(eventually([&] {
    poll_host(0.5);
    poll_guest(0.5);
    return guest.in_party_world;
  })) << guest.party_status;
  EXPECT_EQ(guest.party_status, "In the party leader's world");
  EXPECT_EQ(guest.overworld.seed, 12345) << "the next host's world";
}

TEST_F(RelayParty, TheLeadPassingToTheGuestMakesItTheHostInTheSameTick) {
  ASSERT_NO_FATAL_FAILURE(join());
  {
    const std::lock_guard hold(service.lock);
    service.leader = "gil-2";
  }
  poll_guest(5);  // past the guest's cool-down of 5 s
  EXPECT_TRUE(relay.ended(guest_line)) << "the guest session ended";
  EXPECT_EQ(guest.banner, "Lost the connection to the host - back in your own world");
  EXPECT_TRUE(guest.party_work.connecting) << "hosting started in the same tick";
  EXPECT_EQ(guest.party_work.connect_cooldown, 10);
  ASSERT_TRUE(until_linked(guest_side));
  EXPECT_TRUE(guest.link->is_host());
  EXPECT_EQ(guest.party_status, "Hosting for your party");

  poll_host(5);
  EXPECT_TRUE(relay.ended(control)) << "the old host stopped hosting";
  EXPECT_FALSE(host.link);
  EXPECT_FALSE(host.party_work.connecting) << "10 s after its own attempt at most";
  poll_host(5);
  EXPECT_TRUE(host.party_work.connecting) << "then it tries to join";
  EXPECT_EQ(host.party_work.connect_cooldown, 5);
  ASSERT_TRUE(until_linked(host_side));
  EXPECT_FALSE(host.link->is_host());
  EXPECT_EQ(host.party_status, "Joining the leader's world...");
}

// A three-member party whose third member never plays: the guest's
// departure leaves the host hosting.
// The relay's key for the guest is in capitals without the dash: it still
// names the member "gil-2".
struct Departure : RelayParty, ::testing::WithParamInterface<bool> {
  Departure() {
    service.members = {"hana-1", "gil-2", "ivy-3"};
    guest_key = "GIL2";
  }
};

TEST_P(Departure, TheHostRemovesAndKicksAGuestThatLeftThePartyOrWentQuiet) {
  const bool leaves_party = GetParam();
  ASSERT_NO_FATAL_FAILURE(join());
  if (leaves_party) {
    const std::lock_guard hold(service.lock);
    service.members = {"hana-1", "ivy-3"};
  } else {
    // The guest's last report, turned the other way where it stands, then
    // nothing more from it.
    const std::int32_t turned = -guest.facing;
    guest.facing = turned;
    poll_guest(1);
    ASSERT_TRUE(relay.received(guest_line, R"("f":)" + std::to_string(turned)));
    ASSERT_TRUE(eventually([&] {
      pump();
      poll_host();
      return host.players.get("GIL2")->facing == turned;
    }));
    clock.advance(std::chrono::seconds(7));
    poll_host();
    ASSERT_NE(host.players.get("GIL2"), nullptr) << "quiet for 7 s is not gone";
    clock.advance(std::chrono::seconds(2));
  }
  poll_host();
  EXPECT_TRUE(host.players.empty());
  EXPECT_EQ(host.banner, "Gil left");
  EXPECT_TRUE(relay.ended(data_link)) << "kicked";
  ASSERT_TRUE(host.link);
  EXPECT_TRUE(host.link->is_open()) << "still hosting";
}

INSTANTIATE_TEST_SUITE_P(LeftOrQuiet, Departure, ::testing::Bool());

// The relay names the guest by a key in another form than the guest's own
// id (capitals, without the dash or with it): the host lists the guest
// under that key, and the guest still finds itself in the list and draws
// only the host.
struct OwnKey : RelayParty, ::testing::WithParamInterface<const char*> {
  OwnKey() { guest_key = GetParam(); }
};

TEST_P(OwnKey, TheGuestSkipsItsOwnEntryInTheHostsList) {
  ASSERT_NO_FATAL_FAILURE(join());
  // A list that carries the host at a new place reached the guest; it
  // lists the guest too.
  host.px = 55.25;
  ASSERT_TRUE(frames_until([&] {
    const RemotePlayer* shown = guest.players.get("hana-1");
    return shown != nullptr && shown->x == 55.25;
  }));
  EXPECT_NE(relay.in(data_link).find(R"({"uuid":")" + guest_key + R"(",)"), std::string::npos);
  EXPECT_EQ(guest.players.size(), 1U) << "the guest drawn beside itself";
  EXPECT_EQ(guest.players.get(guest_key), nullptr);
}

INSTANTIATE_TEST_SUITE_P(KeyForms, OwnKey, ::testing::Values("gil-2", "GIL2", "Gil-2", "gil2"));

// A third member whose lines the test writes on its data link itself, as
// a hostile guest would; the host opens that link as it opens the guest's.
struct Hostile : RelayParty {
  std::size_t mallory = 0;  // the data link the host opened for "mal-3"
  Hostile() { service.members = {"hana-1", "gil-2", "mal-3"}; }
  void join_mallory() {
    relay.write(control, "OPEN 2 mal-3 Mal\n");
    const auto d = relay.find("ARCADE DATA party-code 2");
    ASSERT_TRUE(d);
    mallory = *d;
    relay.write(mallory, R"({"t":"me","l":"world","x":10,"y":30,"f":1,"w":0,"s":1,"h":0,"a":0,"d":0,"fr":0})" "\n");
    ASSERT_TRUE(frames_until([&] {
      const RemotePlayer* p = host.players.get("mal-3");
      return p != nullptr && p->reported;
    }));
  }
  // Writes Mallory's `line` and runs frames until the host took it: a
  // pick-up after it, which the host passes on, reached the other guest.
  std::int64_t marks = 100;
  bool host_takes(const std::string& line) {
    const std::string mark = R"("t":"took","pid":)" + std::to_string(++marks);
    const std::size_t seen = relay.in(data_link).size();
    relay.write(mallory, line + "\n{" + mark + "}\n");
    return frames_until([&] { return relay.in(data_link).find(mark, seen) != std::string::npos; });
  }
};

// A still player's state at (x, y) of `area`, each as the line writes it.
std::string me_at(const std::string& area, const std::string& x, const std::string& y) {
  return R"({"t":"me","l":")" + area + R"(","x":)" + x + R"(,"y":)" + y + R"(,"f":1,"w":0,"s":1,"h":0,"a":0,"d":0,"fr":0})";
}
std::string number(double v) { return gson::format_double(v); }

std::size_t longest_line(std::string_view text) {
  std::size_t longest = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    longest = std::max(longest, end - at);
    at = end + 1;
  }
  return longest;
}

TEST_F(Hostile, AGuestsOversizedAreasAndPaddingNeverReachTheOtherGuest) {
  ASSERT_NO_FATAL_FAILURE(join());
  ASSERT_NO_FATAL_FAILURE(join_mallory());
  const std::string huge(1'900'000, 'a');
  const std::string wide(3'000, 'a');
  const std::string still = R"("f":1,"w":0,"s":1,"h":0,"a":0,"d":0,"fr":0)";
  const auto me_in = [&](const std::string& area) { return R"({"t":"me","l":")" + area + R"(","x":10,"y":30,)" + still + "}"; };
  const auto drop_in = [&](const std::string& area) {
    return R"({"t":"drop","pid":7,"l":")" + area + R"(","id":3,"n":1,"x":10,"y":29,"vx":0,"vy":0})";
  };
  const auto padded_set = [&](const std::string& pad) {
    return R"({"t":"set","l":"world","x":12,"y":31,"id":3,"pad":")" + pad + R"("})";
  };
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"a state in an area of 1.9 MB", me_in(huge)},
      {"a state in an area of 3,000 characters", me_in(wide)},
      {"a drop in an area of 1.9 MB", drop_in(huge)},
      {"a drop in an area of 3,000 characters", drop_in(wide)},
      {"a tile change padded with 1.9 MB", padded_set(huge)},
      {"a tile change padded with 3,000 characters", padded_set(wide)},
  };
  int column = 20;
  for (const auto& c : cases) {
    const std::size_t seen = relay.in(data_link).size();
    // An honest change after it, and the host's player list after that:
    // once the other guest has both, what the host made of the case is
    // among what it got.
    const std::string mark = R"("x":)" + std::to_string(column++) + R"(,"y":5,"id":3)";
    relay.write(mallory, c.line + "\n" + R"({"t":"set","l":"world",)" + mark + "}\n");
    std::string got;
    ASSERT_TRUE(frames_until([&] {
      got = relay.in(data_link).substr(seen);
      const std::size_t marked = got.find(mark);
      const std::size_t list = marked == std::string::npos ? marked : got.find(R"({"t":"players")", marked);
      return list != std::string::npos && got.find('\n', list) != std::string::npos;
    })) << c.what;
    EXPECT_LT(longest_line(got), 1024U) << c.what;
    const std::string& area = host.players.get("mal-3")->level;
    EXPECT_TRUE(area == "world") << c.what << ": an area of " << area.size() << " characters kept";
    for (const Drop& d : host.drops) EXPECT_TRUE(d.level == "world") << c.what << ": a drop in an area of " << d.level.size();
    EXPECT_EQ(host.link->member_count(), 2U) << c.what << ": the other guest stays";
  }
  EXPECT_TRUE(guest.link && guest.link->is_open());
  EXPECT_TRUE(guest.in_party_world);
}

// Mallory's reported places, one after another from where it joined at
// (10, 30), each some time after the last: the host moves its player no
// farther than the game's player gets in that time, sideways at 8 tiles a
// second and up or down at 28, from where it stood or from where the game
// puts it back to life (its spawn); into another area only through a gate
// (the next test's table).
TEST_F(Hostile, AGuestsPlayerMovesNoFasterThanThePlayerOfTheGame) {
  ASSERT_NO_FATAL_FAILURE(join());
  ASSERT_NO_FATAL_FAILURE(join_mallory());
  const auto spawn = host.spawn_place(Level::world());
  const auto entrance = host.spawn_place(Level::in_dungeon(0));
  const struct {
    const char* what;
    std::chrono::milliseconds after;
    std::string line;
    std::string area;  // where the host has Mallory after it
    double x;
    double y;
  } cases[] = {
      {"a step", std::chrono::milliseconds(500), me_at("world", "12", "29"), "world", 12, 29},
      {"a jump far along", std::chrono::milliseconds(500), me_at("world", "40000", "29"), "world", 16, 29},
      {"a jump far up", std::chrono::milliseconds(250), me_at("world", "16", "-5000"), "world", 16, 22},
      {"a number past the world's reach", std::chrono::milliseconds(500), me_at("world", "1e300", "22"), "world", 16, 22},
      {"a number too large to be finite", std::chrono::milliseconds(500), me_at("world", "1e999", "22"), "world", 16, 22},
      {"back to life at the spawn", std::chrono::milliseconds(250), me_at("world", number(spawn.first), number(spawn.second)),
       "world", spawn.first, spawn.second},
      {"a step from there", std::chrono::milliseconds(500), me_at("world", number(spawn.first + 3), number(spawn.second)),
       "world", spawn.first + 3, spawn.second},
      {"into a dungeon far from its gate", std::chrono::milliseconds(250),
       me_at("dungeon0", number(entrance.first), number(entrance.second)), "world", spawn.first + 3, spawn.second},
  };
  for (const auto& c : cases) {
    clock.advance(c.after);
    ASSERT_TRUE(host_takes(c.line)) << c.what;
    const RemotePlayer& p = *host.players.get("mal-3");
    EXPECT_EQ(p.level, c.area) << c.what;
    EXPECT_EQ(p.x, c.x) << c.what;
    EXPECT_EQ(p.y, c.y) << c.what;
  }
  EXPECT_EQ(host.link->member_count(), 2U) << "Mallory stays";
}

// Mallory's first report in another area a quarter second after the host
// had it at a place: the host takes it into that area only through a gate
// of the area it stood in that leads there and that it could reach from
// where it stood (the game's reach of the gate, and 2 tiles sideways and 7
// up or down of walking), and then no farther from where that gate puts a
// player than it gets in that time; else it stays where it stood.
TEST_F(Hostile, AGuestChangesAreaOnlyThroughAGateOfTheAreaItStoodIn) {
  ASSERT_NO_FATAL_FAILURE(join());
  ASSERT_NO_FATAL_FAILURE(join_mallory());
  struct Spot {
    std::string area;
    double x;
    double y;
  };
  const auto at = [](std::string area, std::pair<double, double> place) {
    return Spot{std::move(area), place.first, place.second};
  };
  const auto moved = [](Spot spot, double x) {
    spot.x += x;
    return spot;
  };
  // As far toward `to` as a quarter second takes the player from `from`.
  const auto short_of = [](Spot from, Spot to) {
    return Spot{to.area, std::clamp(to.x, from.x - 2, from.x + 2), std::clamp(to.y, from.y - 7, from.y + 7)};
  };
  const Spot beside_gate0 = at("world", gate_exit(host.overworld, 0));
  const Spot beside_gate1 = at("world", gate_exit(host.overworld, 1));
  const Spot beside_gate2 = at("world", gate_exit(host.overworld, 2));
  const Spot spawn = at("world", host.spawn_place(Level::world()));
  const Spot entrance0 = at("dungeon0", host.spawn_place(Level::in_dungeon(0)));
  const Spot entrance1 = at("dungeon1", host.spawn_place(Level::in_dungeon(1)));
  const dungeon::Dungeon& d0 = host.ensure_dungeon(0);
  const dungeon::Dungeon& d1 = host.ensure_dungeon(1);
  const Spot boss_room0{"dungeon0", d0.boss_x, d0.boss_y};
  const Spot boss_room1{"dungeon1", d1.boss_x, d1.boss_y};
  // Dungeon 1's boss is beaten: its gate stands where the boss stood.
  host.level_area_mut(Level::in_dungeon(1)).set_block(d1.boss_gate().x, d1.boss_gate().y, draw::kGate);
  const struct {
    const char* what;
    Spot from;
    std::optional<std::pair<double, double>> went_in;  // where the host last had it in the overworld
    Spot claim;
    Spot taken;  // where the host has Mallory after it
  } cases[] = {
      {"into dungeon 0 through its gate, at its entrance", beside_gate0, {}, entrance0, entrance0},
      {"out of dungeon 0 through the gate at its entrance, where it went in", entrance0,
       std::pair{beside_gate0.x - 1, beside_gate0.y}, moved(beside_gate0, -1), moved(beside_gate0, -1)},
      {"out of dungeon 0 beside its gate", moved(entrance0, -2), {}, beside_gate0, beside_gate0},
      {"out of dungeon 1 through the gate its beaten boss left", boss_room1, {}, beside_gate1, beside_gate1},
      {"from dungeon 0 into dungeon 1: no gate leads there", entrance0, {}, entrance1, entrance0},
      {"out of dungeon 0's boss room before its boss is beaten: no gate there", boss_room0, {}, beside_gate0, boss_room0},
      {"into dungeon 0 from far from its gate", moved(beside_gate0, 40), {}, entrance0, moved(beside_gate0, 40)},
      {"into dungeon 1 from beside dungeon 0's gate", beside_gate0, {}, entrance1, beside_gate0},
      {"out of dungeon 0 from far from its gates", moved(entrance0, 30), {}, beside_gate0, moved(entrance0, 30)},
      {"into dungeon 0 through its gate, far from its entrance", beside_gate0, {}, moved(entrance0, 500),
       moved(entrance0, 2)},
      {"out of dungeon 0 through its gate, at the overworld's spawn", entrance0, {}, spawn, short_of(beside_gate0, spawn)},
      {"out of dungeon 0 through its gate, beside dungeon 2's gate", entrance0, {}, beside_gate2,
       short_of(beside_gate0, beside_gate2)},
  };
  for (const auto& c : cases) {
    RemotePlayer& before = *host.players.get("mal-3");
    before.level = c.from.area;
    before.x = c.from.x;
    before.y = c.from.y;
    before.budget.world_place = c.went_in;
    before.last_seen = process_nanos();
    clock.advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(host_takes(me_at(c.claim.area, number(c.claim.x), number(c.claim.y)))) << c.what;
    const RemotePlayer& p = *host.players.get("mal-3");
    EXPECT_EQ(p.level, c.taken.area) << c.what;
    EXPECT_EQ(p.x, c.taken.x) << c.what;
    EXPECT_EQ(p.y, c.taken.y) << c.what;
  }
  EXPECT_EQ(host.link->member_count(), 2U) << "Mallory stays";
}

// A 64 x 64 skin in one colour.
std::vector<std::uint8_t> skin_png(std::uint32_t colour) {
  const std::vector<std::uint32_t> pixels(64 * 64, colour);
  auto png = dori_canvas::codec::encode_png(64, 64, pixels);
  return png ? std::move(*png) : std::vector<std::uint8_t>{};
}

TEST_F(RelayParty, EachSideFetchesTheSkinOfThePlayerItSeesOnce) {
  service.skins["gil-2"] = skin_png(0xFF2A7F3B);
  service.skins["hana-1"] = skin_png(0xFF8C2BB0);
  ASSERT_NO_FATAL_FAILURE(join());
  const auto face = [](const RemotePlayer* p) -> std::uint32_t {
    return p != nullptr && p->skin && p->skin->face_square ? p->skin->face_square->get(3, 3) : 0;
  };
  ASSERT_TRUE(frames_until([&] {
    return face(host.players.get("gil-2")) == 0xFF2A7F3B && face(guest.players.get("hana-1")) == 0xFF8C2BB0;
  }));
  for (int i = 0; i < 30; ++i) {
    poll_host();
    poll_guest();
    pump();
  }
  const std::lock_guard hold(service.lock);
  std::multiset<std::string> asked(service.skins_asked.begin(), service.skins_asked.end());
  EXPECT_EQ(asked, (std::multiset<std::string>{"gil-2", "hana-1"})) << "one fetch each";
}

}  // namespace
}  // namespace dori_world::world_game::party_relay_cases
