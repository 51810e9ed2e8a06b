// Home's party lobby: the slot spread, the member lists, the fill's plan and
// its timings on the fixed frame step, the reveal and the once-per-member
// wave, party emotes through the social client, the member look-up against
// the loopback service and the one cape load per key.

#include "dori/launcher/screens/home/party_lobby.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/launcher/screens/cosmetics/wardrobe.hpp"
#include "dori/launcher/screens/home/player/cape_bundle.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/ui/node/node.hpp"
#include "start_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace lobby = screens::home::party_lobby;
namespace figure = screens::figure;
using dori::testsupport::Reply;
using dori::testsupport::ServiceWorld;
using dori_core::Json;
using dori_ui::node::NodeId;
using lobby::Arrival;
using lobby::LobbyMember;

// The name follows from the id, so member("a") is called "Name a". Online and not leader by
// default, which lets a case spell out only the flag it is about.
LobbyMember member(const std::string& id, bool online = true, bool leader = false) {
  return LobbyMember{id, "Name " + id, online, leader};
}

// Three bytes are enough, since the tests only ask whether a member's look carries a skin and
// never what it shows.
figure::Skin skin() {
  return figure::Skin{std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3}), false};
}

// ---- Pure parts ------------------------------------------------------------

TEST(PartyLobbySpread, SpacingFromTheStageWidth) {
  // An empty optional stands for a stage with no width yet, which must give the same 180 as a
  // width of 0.
  struct Case {
    std::optional<double> width;
    double spacing;
  };
  // The numbers fit (width - 200) / 3.5, held between 120 and 200: 750 gives 550 / 3.5 = 157.14,
  // 600 would give 114.3 and is raised to 120, and 1000 would give 228.6 and is cut to 200.
  const Case cases[] = {{std::nullopt, 180},  {0, 180},   {300, 120}, {600, 120},
                        {750, 157.142857142}, {800, 171.428571428}, {1000, 200}, {1200, 200}};
  for (const Case& c : cases) {
    EXPECT_NEAR(lobby::spacing(c.width), c.spacing, 1e-6) << (c.width ? *c.width : -1);
  }
  // Even slots stand right of the player and slot 1 left, so the sign alternates. The third figure
  // stands 1.75 spacings out, and 1.75 * 200 = 350.
  EXPECT_EQ(lobby::slot_offset(0, 200), 200);
  EXPECT_EQ(lobby::slot_offset(1, 200), -200);
  EXPECT_EQ(lobby::slot_offset(2, 200), 350);
}

TEST(PartyLobbyMembers, TourEntries) {
  struct Case {
    const char* text;
    std::vector<LobbyMember> members;
  };
  // An entry is name:id, cut at its first colon, so "A:b:c" keeps "b:c" as the id. An entry
  // without a colon is dropped, and the leader is the first one kept: after "Solo" is dropped that
  // is Ann.
  const Case cases[] = {
      {"Ann:1,Bob:2", {{"1", "Ann", true, true}, {"2", "Bob", true, false}}},
      {"Solo,Ann:1,Bob:2", {{"1", "Ann", true, true}, {"2", "Bob", true, false}}},
      {"A:b:c", {{"b:c", "A", true, true}}},
      {"", {}},
      {"nobody", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(lobby::tour_members(c.text), c.members) << c.text;
}

TEST(PartyLobbyMembers, PartyRecordSkipsTheSignedInPlayerAndMembersWithoutId) {
  // The leader is known by id alone, so "b" must come out as leader though its entry has neither a
  // name nor an online flag. An entry with no uuid, or with a number for one, is dropped.
  const Json party{{"leader", "b"},
                   {"members", Json::array({Json{{"uuid", "me"}, {"name", "Me"}, {"online", true}},
                                            Json{{"uuid", "a"}, {"name", "Ann"}, {"online", true}},
                                            Json{{"name", "No id"}}, Json{{"uuid", 7}},
                                            Json{{"uuid", "b"}},
                                            Json{{"uuid", "ME"}, {"online", "yes"}}})}};
  // The signed-in player is matched with exact case: "me" is left out while "ME" stays in the
  // list. Its "online" is the text "yes", not a boolean, and so counts as offline.
  EXPECT_EQ(screens::social::party::lobby_members(party["members"], "me", "b"),
            (std::vector<LobbyMember>{{"a", "Ann", true, false}, {"b", "", false, true}, {"ME", "", false, false}}));
  // A record with no member list, or with something other than a list in its place, yields no
  // members instead of an error.
  EXPECT_TRUE(screens::social::party::lobby_members(Json(), "me", "").empty());
  EXPECT_TRUE(screens::social::party::lobby_members(Json("none"), "me", "").empty());
  // The signed-in player, an empty id, a number and a member whose name is
  // a number and who has no "online": only the last, nameless and offline.
  const Json mixed = Json::array({Json{{"uuid", "me"}, {"name", "Me"}, {"online", true}},
                                  Json{{"uuid", ""}, {"name", "Blank"}}, 42, Json{{"uuid", "c"}, {"name", 5}}});
  EXPECT_EQ(screens::social::party::lobby_members(mixed, "me", "c"),
            (std::vector<LobbyMember>{{"c", "", false, true}}));
  EXPECT_TRUE(lobby::is_leader(party, "b"));
  EXPECT_FALSE(lobby::is_leader(party, "a"));
  // A party that names no leader has none, so even an empty id must not match the missing field.
  EXPECT_FALSE(lobby::is_leader(Json::object(), ""));
}

TEST(PartyLobbyPlan, DiffTable) {
  // Builds a lobby as an earlier fill would have left it: all members known, but holders only for
  // the first `shown` of them. The figures are taken from the list before it is moved into the
  // state; the other way round the loop would read an emptied vector.
  const auto state = [](std::vector<LobbyMember> members, std::size_t shown) {
    lobby::LobbyState s;
    for (std::size_t i = 0; i < std::min(shown, members.size()); ++i) s.figures.emplace_back(members[i].uuid, NodeId{});
    s.members = std::move(members);
    return s;
  };
  // `leavers` holds ids whose figures must go and `shown` holds the new slots in order. When
  // `unchanged` is true both stay empty, as the plan then asks for no work.
  struct Case {
    const char* what;
    lobby::LobbyState before;
    std::vector<LobbyMember> next;
    bool unchanged;
    std::vector<std::string> leavers;
    std::vector<std::pair<std::string, Arrival>> shown;
  };
  // Same id and flags as member("a") but another name. A rename alone must not count as a change
  // to the lobby.
  LobbyMember renamed = member("a");
  renamed.name = "Other";
  const Case cases[] = {
      {"names only", state({member("a"), member("b")}, 2), {renamed, member("b")}, true, {}, {}},
      {"first fill of five shows three", state({}, 0),
       {member("a"), member("b"), member("c"), member("d"), member("e")}, false, {},
       {{"a", Arrival::Enter}, {"b", Arrival::Enter}, {"c", Arrival::Enter}}},
      {"one of three leaves, the fourth enters", state({member("a"), member("b"), member("c"), member("d")}, 3),
       {member("a"), member("c"), member("d")}, false, {"b"},
       {{"a", Arrival::Keep}, {"c", Arrival::Keep}, {"d", Arrival::Enter}}},
      {"online flag changes", state({member("a"), member("b")}, 2), {member("a", false), member("b")}, false, {},
       {{"a", Arrival::Rebuild}, {"b", Arrival::Keep}}},
      {"leader changes", state({member("a")}, 1), {member("a", true, true)}, false, {}, {{"a", Arrival::Rebuild}}},
      {"a hidden member only", state({member("a"), member("b"), member("c"), member("d")}, 3),
       {member("a"), member("b"), member("c")}, false, {},
       {{"a", Arrival::Keep}, {"b", Arrival::Keep}, {"c", Arrival::Keep}}},
      {"everyone gone", state({member("a"), member("b")}, 2), {}, false, {"a", "b"}, {}},
  };
  // In the case of the hidden member, "d" was fourth and had no figure. Its going is a change, so
  // `unchanged` is false, yet there is no leaver, and the three shown figures are kept.
  for (const Case& c : cases) {
    const lobby::Plan plan = lobby::plan(c.before, c.next);
    EXPECT_EQ(plan.unchanged, c.unchanged) << c.what;
    EXPECT_EQ(plan.leavers, c.leavers) << c.what;
    std::vector<std::pair<std::string, Arrival>> shown;
    for (std::size_t i = 0; i < plan.shown.size(); ++i) {
      // Slots are handed out without gaps in list order. After "b" leaves a, b, c, d, the plan
      // holds a in slot 0, c in slot 1 and d in slot 2.
      EXPECT_EQ(plan.shown[i].slot, i) << c.what;
      shown.emplace_back(plan.shown[i].member.uuid, plan.shown[i].arrival);
    }
    EXPECT_EQ(shown, c.shown) << c.what;
  }
}

TEST(PartyLobbyEmotes, OnlyPartyEmotesWithBothTexts) {
  // Only shortens the calls. The result is an optional pair of sender and emote name, with the
  // sender passed on as it was written, hyphens and case included.
  const auto emote = [](const char* kind, const Json& payload) { return lobby::emote_of(kind, payload); };
  EXPECT_EQ(emote("party_emote", Json{{"from", "a-B"}, {"name", "wave"}}), (std::pair<std::string, std::string>{"a-B", "wave"}));
  EXPECT_FALSE(emote("party_chat", Json{{"from", "a"}, {"name", "wave"}}));
  EXPECT_FALSE(emote("party_emote", Json{{"from", "a"}}));
  EXPECT_FALSE(emote("party_emote", Json{{"name", "wave"}}));
  EXPECT_FALSE(emote("party_emote", Json{{"from", 1}, {"name", "wave"}}));
  // A payload that is not an object must be refused before its fields are looked up.
  EXPECT_FALSE(emote("party_emote", Json::array()));
  // The limit is inclusive: a name of exactly kLongestEmoteName characters passes, and one more is
  // refused.
  EXPECT_TRUE(emote("party_emote", Json{{"from", "a"}, {"name", std::string(lobby::kLongestEmoteName, 'w')}}));
  EXPECT_FALSE(emote("party_emote", Json{{"from", "a"}, {"name", std::string(lobby::kLongestEmoteName + 1, 'w')}}))
      << "a name longer than any emote's";
}

TEST(PartyLobbyLookUp, SkinAskedAgainOnceAfterTwoSeconds) {
  // Must stand before the look-up: the pause between the two tries is then recorded in sleeps_ms()
  // and no real two seconds are spent.
  dori::testsupport::FakeClock clock;
  std::atomic<int> asked{0};
  // Taken for its waiting step only. The skin and cosmetics sources are replaced below, so nothing
  // here asks a service.
  lobby::MemberSources sources = lobby::live_sources({}, {});
  sources.cosmetics = [](const std::string&) { return std::optional<Json>(Json{{"capeId", "c"}}); };
  sources.skin = [&asked](const std::string&) -> std::optional<figure::Skin> {
    // The first call makes the counter 1 and finds nothing; the second makes it 2 and finds the
    // skin. That forces exactly one wait between them.
    return ++asked == 1 ? std::nullopt : std::optional<figure::Skin>(skin());
  };
  const lobby::MemberLook look = lobby::fetch_member("abc", sources);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(clock.sleeps_ms(), std::vector<long long>{2000});
  ASSERT_TRUE(look.skin);
  EXPECT_EQ(look.cosmetics, (Json{{"capeId", "c"}}));

  // Starting from 10 keeps this half apart from the first: two more tries end at 12, and a third
  // would show as 13. A skin that stays missing ends the look-up without one.
  asked = 10;
  sources.skin = [&asked](const std::string&) -> std::optional<figure::Skin> {
    ++asked;
    return std::nullopt;
  };
  EXPECT_FALSE(lobby::fetch_member("abc", sources).skin);
  EXPECT_EQ(asked, 12) << "asked twice, not more";
}

// The request as it goes on the wire (the fixture server's HTTP library
// reads no body of a GET, so a raw loopback server takes it).
TEST(PartyLobbyLookUp, CosmeticsRequestIsAGetWithTheJsonBody) {
  // The handler fills these strings while the test body makes the request and reads them
  // afterwards, so both take the mutex.
  std::mutex mutex;
  std::string head, body;
  dori::testsupport::RawServer server([&](dori::testsupport::RawServer::Session& session) {
    std::string bytes;
    // A read may end in the middle of the headers, so bytes are gathered until the blank line is
    // in. An empty read means that no more will come, and the session is given up.
    while (bytes.find("\r\n\r\n") == std::string::npos) {
      const std::string more = session.read_some();
      if (more.empty()) return;
      bytes += more;
    }
    const std::size_t end = bytes.find("\r\n\r\n") + 4;
    std::string rest = bytes.substr(end);
    const std::size_t length_at = bytes.find("Content-Length: ");
    // Not found is the largest size_t and so fails the comparison with `end`, giving length 0. The
    // same test ignores the words if they only turn up in the body. The 16 skips "Content-Length:
    // " itself.
    const std::size_t length = length_at < end ? std::stoul(bytes.substr(length_at + 16)) : 0;
    // Part of the body may have come in with the headers. Only the remainder is read, since asking
    // for the full length would wait for bytes that are never sent.
    if (rest.size() < length) rest += session.read_exact(length - rest.size());
    {
      std::lock_guard lock(mutex);
      head = bytes.substr(0, end);
      body = rest;
    }
    // Two entries come back for the one id asked about. The result must be the first one whole,
    // with its wings, and nothing merged in from the second.
    const std::string reply = R"({"users":[{"capeId":"c1","wingsId":"w"},{"capeId":"other"}]})";
    session.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                  std::to_string(reply.size()) + "\r\n\r\n" + reply);
  });
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  EXPECT_EQ(lobby::cosmetics_of(dori_net::http::Agent(), base, "0123-ABC"), (Json{{"capeId", "c1"}, {"wingsId", "w"}}));
  std::lock_guard lock(mutex);
  EXPECT_TRUE(head.starts_with("GET /v1/cosmetics/of HTTP/1.1\r\n")) << head;
  EXPECT_NE(head.find("Content-Type: application/json\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("Authorization"), std::string::npos) << "no session token";
  // The id goes out just as it was given, with hyphen and capitals kept. The comparison is on
  // text, so the order of the fields counts too.
  EXPECT_EQ(body, R"({"uuids":["0123-ABC"],"includeOnline":true})");
}

TEST(PartyLobbyLookUp, CosmeticsFailuresGiveNone) {
  ServiceWorld service;
  // A null second part marks the one reply that must be accepted; the text in the others names the
  // reason for refusal and is printed if the case fails.
  const std::pair<Reply, const char*> cases[] = {
      {Reply::json(R"({"users":[{"capeId":"c1"}]})"), nullptr},
      {Reply::json(R"({"users":[]})"), "no users"},
      {Reply::json(R"({"users":[{"capeId":"c1"}]})", 404), "404"},
      {Reply::json(R"({"users":["c1"]})"), "not an object"},
      {Reply::json(R"({"users":{}})"), "users not a list"},
      {Reply::text("not json"), "not JSON"},
      {Reply::json(R"({"users":[{"a":)" + std::string(300000, '[') + std::string(300000, ']') + "}]}"),
       "nested deeper than any entry"},
      {Reply::json(R"({"users":[{"capeId":")" + std::string(70 << 10, 'c') + R"("}]})"), "longer than any entry"},
  };
  for (const auto& [reply, failure] : cases) {
    // Setting the route again replaces the reply, so each turn of the loop meets just its own
    // case.
    service.server().route("GET", "/v1/cosmetics/of", reply);
    // A new agent each time: the service leaves the GET's body unread.
    const auto found = lobby::live_sources(service.data_dir(), dori_net::http::Agent()).cosmetics("a");
    EXPECT_EQ(found.has_value(), failure == nullptr) << (failure ? failure : "the entry");
  }
  // One request per case shows that each reply really was fetched and judged, and that a refused
  // one was not asked for again.
  EXPECT_EQ(service.server().count("GET", "/v1/cosmetics/of"), std::size(cases));
  // An address of blanks only counts as no address, so the look-up yields nothing.
  service.serve_at("  ");
  EXPECT_FALSE(lobby::live_sources(service.data_dir(), dori_net::http::Agent()).cosmetics("a")) << "service turned off";
}

TEST(CapeBundle, FirstRozedodiEntryOfTheFolder) {
  dori::testsupport::TempDir dir;
  EXPECT_FALSE(screens::home_player::find_cape_bundle(dir.path()));
  dori::testsupport::write_file(dir.path() / "cape.png", "x");
  // The ending has to be the last part of the name: "notes.rozedodi.txt" contains it but is a text
  // file and is passed over.
  dori::testsupport::write_file(dir.path() / "notes.rozedodi.txt", "x");
  EXPECT_FALSE(screens::home_player::find_cape_bundle(dir.path()));
  dori::testsupport::write_file(dir.path() / "Dragon.rozedodi", "x");
  EXPECT_EQ(screens::home_player::find_cape_bundle(dir.path()), dir.path() / "Dragon.rozedodi");
  // A folder that does not exist gives no bundle, just like an empty one, and must not throw.
  EXPECT_FALSE(screens::home_player::find_cape_bundle(dir.path() / "missing"));
  std::filesystem::path odd = dir.path() / "odd";
  std::filesystem::create_directories(odd);
  // These bytes are not valid UTF-8. Such a name must not break the search, and the path returned
  // must still lead to the file.
  dori::testsupport::write_file(odd / "\xff\xfe.rozedodi", "x");
  EXPECT_EQ(screens::home_player::find_cape_bundle(odd), odd / "\xff\xfe.rozedodi") << "undecodable bytes replaced";
}

// ---- On a stage ---------------------------------------------------------

// A Wardrobe whose one store cape loads once the test lets it.
class CapeWardrobe final : public screens::wardrobe::Wardrobe {
 public:
  // Has no picture at hand, which sends the lobby on to catalog_cape for a source and then to
  // load_cape_picture.
  std::optional<dori_ui::image::Image> wearable_cape(const dori_core::Env&, std::string_view, int) override {
    return std::nullopt;
  }
  // One id of each kind is known and every other is refused, so a test can mix known and unknown
  // cosmetics in one entry.
  bool knows_wings(const dori_core::Env&, std::string_view id) override { return id == "wings-1"; }
  bool knows_aura(const dori_core::Env&, std::string_view id) override { return id == "aura-1"; }
  std::optional<std::string> catalog_cape(const dori_core::Env&, std::string_view id) override {
    if (id == "cape-1") return std::string("https://cdn/cape-1.png");
    return std::nullopt;
  }
  std::optional<dori_ui::image::Image> load_cape_picture(const dori_core::Env&, std::string_view source) override {
    std::unique_lock lock(mutex);
    // Counted before the wait, so a second load for the same cape would show up even while the
    // first is still held back. The wait gives up the mutex, which lets release() take it.
    ++loads;
    sources.emplace_back(source);
    released.wait(lock, [this] { return open; });
    // 16 pixels for a picture of 4 by 4; the vector must hold width times height values.
    const std::vector<std::uint32_t> pixels(16, 0xFF3366FF);
    return dori_ui::image::Image::from_argb(4, 4, pixels);
  }
  void release() {
    std::lock_guard lock(mutex);
    // Stays open from here on, so a load that starts after release() does not wait. Setting it
    // under the mutex keeps a loader from missing the wake-up between its check and its wait.
    open = true;
    released.notify_all();
  }

  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
  int loads = 0;
  std::vector<std::string> sources;
};

// Holds one lobby inside an open window: root_ has the members' layer behind and the own figure's
// stage in front. state_ is carried from one fill to the next, which is what makes the second fill
// of a test a change rather than a fresh start.
class PartyLobby : public ::testing::Test {
 protected:
  PartyLobby() : app_(world_.set_up()) {
    lobby::MemberSources sources;
    sources.skin = [](const std::string& id) -> std::optional<figure::Skin> {
      // The start of the id decides: a member made with fresh("noskin") has no skin on either try,
      // and everyone else has one.
      if (id.starts_with("noskin")) return std::nullopt;
      return skin();
    };
    // Looks in the table the test fills, under the same mutex the tests take for writing. A member
    // without an entry simply has no cosmetics.
    sources.cosmetics = [this](const std::string& id) -> std::optional<Json> {
      std::lock_guard lock(mutex_);
      const auto found = cosmetics_.find(id);
      return found == cosmetics_.end() ? std::nullopt : std::optional<Json>(found->second);
    };
    // Does nothing, so a member without a skin is tried again at once and no test waits two
    // seconds.
    sources.wait_before_retry = [] {};
    lobby::set_sources(sources);
    stage_ = ui().stack_pane({});
    layer_ = ui().stack_pane({});
    root_ = ui().stack_pane({layer_, stage_});
    window_ = ui().open_window(dori_ui::ui::WindowSpec{}, root_);
  }
  ~PartyLobby() override {
    // A member's look still being fetched asks this fixture's sources.
    EXPECT_TRUE(world_.settle());
    // Both settings outlive the fixture, and the cosmetics source holds its `this`. They are taken
    // down only after everything has settled, as a look-up still running would otherwise call into
    // a destroyed object.
    lobby::set_sources(std::nullopt);
    screens::wardrobe::set_wardrobe(nullptr);
  }

  dori_ui::ui::Ui& ui() { return world_.ui; }
  // The catalogue's emotes "dance" and "bow".
  void know_emotes() {
    // Events name these emotes "dance" and "bow", while the entries carry the ids "emote_dance"
    // and "emote_bow" and capitalised names.
    const auto item = [](const char* id, const char* name) {
      return Json{{"id", id}, {"type", "emote"}, {"name", name}, {"files", Json::object()}};
    };
    dori_core::data::catalog::install(app_->env(),
                                      Json{{"items", {item("emote_dance", "Dance"), item("emote_bow", "Bow")}}});
  }
  // A member id no other test uses: the figure and wave tables outlive a test.
  static std::string fresh(const std::string& name) {
    // One counter serves all names and is never reset, so fresh("a") and fresh("b") may give "a1"
    // and "b2" and the next test goes on from 3.
    static int n = 0;
    return name + std::to_string(++n);
  }
  void fill(const std::vector<LobbyMember>& members) { lobby::fill_model(ui(), root_, layer_, state_, members); }
  // Pulses of 16 ms until `ms` have passed.
  void run_ms(double ms) { world_.pulses(static_cast<int>(std::ceil(ms / 16.0))); }
  // Counts leavers too, for as long as their goodbye lasts, whereas holder_of finds only members
  // of the current state. A test that wants a leaver's holder must fetch it before the fill that
  // removes the member.
  std::vector<NodeId> holders() { return ui().children(layer_); }
  NodeId holder_of(const std::string& id) {
    for (const auto& [shown, holder] : state_.figures) {
      if (shown == id) return holder;
    }
    ADD_FAILURE() << id << " not shown";
    return NodeId{};
  }
  // A holder's first child is the column; in the column the status text is child 1 and the
  // figure's box child 2. The helpers below rely on this order, and at() throws if it changes.
  NodeId column_of(NodeId holder) { return ui().children(holder).at(0); }
  std::string status_of(NodeId holder) { return ui().text(ui().children(column_of(holder)).at(1)); }
  NodeId box_of(NodeId holder) { return ui().children(column_of(holder)).at(2); }
  // The node must still be live, as the pointer is used unchecked. Ask ui().live() first for one
  // that may have been removed.
  double x(NodeId n) { return ui().node(n)->translate_x; }
  double opacity(NodeId n) { return ui().node(n)->opacity; }
  // The member's figure once its task placed it.
  std::optional<NodeId> figure_when_placed(const std::string& id) {
    if (!world_.pulse_until([&] { return lobby::cached_figure(ui(), id).has_value(); })) return std::nullopt;
    return lobby::cached_figure(ui(), id);
  }
  std::shared_ptr<figure::IdleFigure> idle(NodeId figure) { return figure::idle_state(ui(), figure); }

  // Declared first because app_ is made from it in the initialiser list; members are also
  // destroyed in reverse, so the app handle goes before the world.
  StartWorld world_;
  app::AppPtr app_;
  std::mutex mutex_;
  std::map<std::string, Json> cosmetics_;
  NodeId stage_{}, layer_{}, root_{};
  std::size_t window_ = 0;
  lobby::LobbyState state_;
};

TEST_F(PartyLobby, TourPartyShowsAnnAsLeaderAndBobReady) {
  dori::testsupport::ScopedEnv tour(dori_system::properties::env_name("dori.tourParty"), std::string("Ann:1,Bob:2"));
  const NodeId stage = ui().stack_pane({});
  const NodeId root = lobby::show(ui(), stage);
  // show() wraps the given stage: child 0 is the members' layer and child 1 the stage itself, so
  // the members are drawn behind the player.
  ASSERT_EQ(ui().children(root).size(), 2u);
  EXPECT_EQ(ui().children(root).at(1), stage) << "the own figure in front";
  const std::vector<NodeId> shown = ui().children(ui().children(root).at(0));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(status_of(shown[0]), "LEADER");
  EXPECT_TRUE(ui().has_class(ui().children(column_of(shown[0])).at(1), "lobby-status-leader"));
  EXPECT_EQ(status_of(shown[1]), "READY");
  EXPECT_EQ(x(shown[0]), 180) << "slot 0 before the stage has a width";
  EXPECT_EQ(x(shown[1]), -180);
  ui().destroy(root);
}

TEST_F(PartyLobby, FivePartyMembersWithoutTheSignedInPlayerShowThree) {
  dori_net::social::Social& social = *app_->net()->social;
  const Json party{{"leader", "m2"},
                   {"members", Json::array({Json{{"uuid", ServiceWorld::kPlayer}, {"name", "Me"}, {"online", true}},
                                            Json{{"uuid", "m1"}, {"name", "One"}, {"online", true}},
                                            Json{{"uuid", "m2"}, {"name", "Two"}, {"online", false}},
                                            Json{{"uuid", "m3"}, {"name", "Three"}},
                                            Json{{"uuid", "m4"}, {"name", "Four"}, {"online", true}},
                                            Json{{"uuid", "m5"}, {"name", "Five"}, {"online", true}}})}};
  {
    auto guard = social.lock_state();
    guard->party = party;
    guard->state = dori_net::social::State{};
    // The signed-in id is the uuid of the list's first entry. That entry must drop out, which
    // leaves m1, m2 and m3 for the three slots.
    guard->state->me = dori_net::social::Me{ServiceWorld::kPlayer, "Me", false};
  }
  const NodeId root = lobby::show(ui(), ui().stack_pane({}));
  const std::vector<NodeId> shown = ui().children(ui().children(root).at(0));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(status_of(shown[0]), "READY");
  // m2 leads and is offline at the same time; the leader's status wins over OFFLINE.
  EXPECT_EQ(status_of(shown[1]), "LEADER");
  EXPECT_EQ(status_of(shown[2]), "OFFLINE");
  // Still 0 because the entrance has not begun. The offline look comes only once the column has
  // faded in.
  EXPECT_EQ(opacity(column_of(shown[2])), 0);
  const auto tooltip = ui().node(column_of(shown[2]))->tooltip;
  ASSERT_TRUE(tooltip && tooltip->text);
  EXPECT_EQ(*tooltip->text, "Three (offline)");
  // On a stage 750 wide the width handler spreads them at once.
  ui().insert_child(stage_, dori_ui::ui::Ui::kEnd, root);
  // Equal minimum and maximum pin the width, so the layout cannot choose another. The spacing is
  // then (750 - 200) / 3.5 = 157.14, and the third figure stands at 1.75 times that, 275.
  ui().set_min_width(root, 750);
  ui().set_max_width(root, 750);
  ui().layout();
  ASSERT_EQ(ui().node(root)->width, 750);
  EXPECT_NEAR(x(shown[0]), 157.142857, 1e-4);
  EXPECT_NEAR(x(shown[1]), -157.142857, 1e-4);
  EXPECT_NEAR(x(shown[2]), 275, 1e-4);
  // The App's party listener: the offline member comes online.
  (*social.lock_state()->party)["members"][3]["online"] = true;
  // Runs over a copy of the list, so a listener may add or remove listeners while it is being
  // called. The record was changed in place before, at index 3, which is m3 as the player holds
  // index 0.
  for (const auto& [node, action] : std::vector(app_->state().borrow()->party_chat_listeners)) (*action)(ui());
  EXPECT_EQ(status_of(shown[2]), "READY");
  ui().destroy(root);
}

TEST_F(PartyLobby, LeaveKeepAndEnterTimings) {
  const std::string a = fresh("a"), b = fresh("b"), c = fresh("c"), d = fresh("d");
  // Four members but three slots: d is known to the state yet has no figure until somebody ahead
  // of it leaves.
  fill({member(a), member(b), member(c), member(d)});
  ASSERT_EQ(holders().size(), 3u);
  // The entrance: slot 2 starts 160 ms late from +40 and transparent.
  const NodeId third = column_of(holder_of(c));
  // The entrance moves the column inside its holder, and the holder carries the place of the slot.
  // The two can therefore move at once without disturbing each other.
  EXPECT_EQ(opacity(third), 0);
  EXPECT_EQ(x(third), 40);
  EXPECT_EQ(x(column_of(holder_of(b))), -40);
  // 120 ms round up to 8 pulses, or 128 ms, still short of the 160. The 700 that follow are 44
  // pulses, so 832 ms have passed when the entrance must be over.
  run_ms(120);
  EXPECT_EQ(opacity(third), 0) << "still waiting for its 160 ms";
  run_ms(700);
  EXPECT_EQ(opacity(third), 1);
  EXPECT_EQ(x(third), 0);
  ASSERT_TRUE(world_.settle());

  const NodeId gone = holder_of(b);
  // Kept as the mark for the slide: the leaver must stand exactly here while it waits and further
  // left afterwards.
  const double gone_x = x(gone);
  ASSERT_LT(gone_x, 0) << "slot 1, left of the player";
  const NodeId kept = holder_of(c);
  // Three things happen in one fill: b leaves, c moves from slot 2 to slot 1, and d takes slot 2
  // for the first time.
  fill({member(a), member(c), member(d)});
  ASSERT_EQ(holders().size(), 4u) << "the leaver stays for its goodbye";
  const NodeId entered = holder_of(d);
  const double spread = lobby::spacing(ui().node(root_)->width);
  EXPECT_EQ(x(entered), 1.75 * spread) << "set at once";
  EXPECT_EQ(opacity(column_of(entered)), 0);
  // 13 pulses, 208 ms, about half of the 420 ms glide, so c must be strictly between its old place
  // at 1.75 spacings and its new one at -1.
  run_ms(200);
  EXPECT_GT(x(kept), -spread);
  EXPECT_LT(x(kept), 1.75 * spread) << "gliding";
  // 15 more pulses make 448 ms, past the end of the glide. The comparison is exact because a
  // finished animation has to land on its target.
  run_ms(240);
  EXPECT_EQ(x(kept), -spread) << "glided in 420 ms";
  // 63 pulses bring the total to 1456 ms, just under the 1500 the leaver waits, so it must not
  // have moved or faded yet.
  run_ms(1000);
  EXPECT_EQ(opacity(gone), 1) << "the leaver waits 1500 ms";
  EXPECT_EQ(x(gone), gone_x);
  // At 1760 ms the slide is under way. Slot 1 lies left of the player, so outwards means a smaller
  // x.
  run_ms(300);
  EXPECT_LT(opacity(gone), 1);
  EXPECT_LT(x(gone), gone_x) << "slides outwards";
  // At 2160 ms the slide has ended, and the holder must be gone from both the tree and the layer.
  run_ms(400);
  EXPECT_FALSE(ui().live(gone)) << "removed once the slide ended";
  EXPECT_EQ(holders().size(), 3u);
}

TEST_F(PartyLobby, AFlagChangeRebuildsInPlaceAndTheFigureComesBack) {
  const std::string a = fresh("a");
  fill({member(a)});
  const NodeId holder = holder_of(a);
  const auto figure = figure_when_placed(a);
  ASSERT_TRUE(figure);
  ASSERT_TRUE(world_.settle());
  // Lets the entrance finish first, so that an opacity of 0 after the next fill could only come
  // from a second entrance.
  run_ms(600);
  fill({member(a, false)});
  EXPECT_EQ(holder_of(a), holder);
  EXPECT_EQ(holders().size(), 1u);
  EXPECT_EQ(status_of(holder), "OFFLINE");
  // An offline member is shown at 0.55 straight away; a new entrance would have started from 0.
  EXPECT_EQ(opacity(column_of(holder)), 0.55) << "no entrance";
  EXPECT_EQ(ui().children(box_of(holder)), std::vector<NodeId>{*figure}) << "from the table, not fetched again";
  fill({member(a, false, true)});
  EXPECT_EQ(status_of(holder), "LEADER");
}

TEST_F(PartyLobby, EachMemberWavesOnceAcrossRebuilds) {
  const std::string a = fresh("a");
  fill({member(a)});
  const auto figure = figure_when_placed(a);
  ASSERT_TRUE(figure);
  // Being placed is not yet the greeting. The wave comes later, within the 600 ms run next.
  EXPECT_EQ(idle(*figure)->waves, 0u) << "after the reveal";
  run_ms(600);
  EXPECT_EQ(idle(*figure)->waves, 1u);
  // The Home page built again: a new lobby, the same figure.
  lobby::LobbyState fresh_state;
  const NodeId layer = ui().stack_pane({});
  // Goes behind everything else in the same window, next to the first layer. The new state knows
  // nobody, so the member enters anew while its figure is taken from the table.
  ui().insert_child(root_, 0, layer);
  lobby::fill_model(ui(), root_, layer, fresh_state, {member(a)});
  EXPECT_EQ(lobby::cached_figure(ui(), a), figure);
  run_ms(600);
  EXPECT_EQ(idle(*figure)->waves, 1u) << "shown twice, waved once";
  // Leaving waves goodbye and forgets the greeting: back again, it waves.
  lobby::fill_model(ui(), root_, layer, fresh_state, {});
  // The goodbye wave is counted during the fill itself, with no pulse in between.
  EXPECT_EQ(idle(*figure)->waves, 2u);
  // The member is back while its old holder may still be saying goodbye. The figure has to be
  // reusable then, and the third wave shows that the greeting was forgotten.
  lobby::fill_model(ui(), root_, layer, fresh_state, {member(a)});
  run_ms(600);
  EXPECT_EQ(idle(*figure)->waves, 3u);
}

TEST_F(PartyLobby, NoSkinShowsTheMemberUndressed) {
  const std::string a = fresh("noskin");
  fill({member(a)});
  const auto figure = figure_when_placed(a);
  ASSERT_TRUE(figure);
  // The figure is still made, only with no skin in its look; a missing skin must not leave the box
  // empty.
  EXPECT_FALSE(idle(*figure)->look.skin.png);
}

TEST_F(PartyLobby, UnknownCosmeticsAreIgnoredOneByOne) {
  screens::wardrobe::set_wardrobe(std::make_unique<CapeWardrobe>());
  const std::string a = fresh("a");
  {
    std::lock_guard lock(mutex_);
    // One known id between two unknown ones: the wings must be worn though the cape before them
    // and the aura after them are refused.
    cosmetics_[a] = Json{{"capeId", "unknown"}, {"wingsId", "wings-1"}, {"auraId", "aura-x"}};
  }
  fill({member(a)});
  const auto figure = figure_when_placed(a);
  ASSERT_TRUE(figure);
  const figure::Look& look = idle(*figure)->look;
  EXPECT_TRUE(look.skin.png);
  EXPECT_EQ(look.wings, "wings-1");
  EXPECT_FALSE(look.aura);
  EXPECT_FALSE(look.cape);
}

TEST_F(PartyLobby, TwoMembersWithOneUncachedCapeStartOneLoad) {
  auto owned = std::make_unique<CapeWardrobe>();
  // Taken before the move, since set_wardrobe becomes the owner. The reference stays good until
  // the fixture's destructor clears the wardrobe.
  CapeWardrobe& wardrobe = *owned;
  screens::wardrobe::set_wardrobe(std::move(owned));
  const std::string a = fresh("a"), b = fresh("b"), c = fresh("c");
  {
    std::lock_guard lock(mutex_);
    for (const std::string& id : {a, b, c}) cosmetics_[id] = Json{{"capeId", "cape-1"}, {"auraId", "aura-1"}};
  }
  fill({member(a), member(b)});
  const auto first = figure_when_placed(a);
  const auto second = figure_when_placed(b);
  ASSERT_TRUE(first && second);
  // The load is still held back here, so the figures must be placed without waiting for it and get
  // the cape later.
  EXPECT_FALSE(idle(*first)->look.cape) << "dressed once the picture is in";
  wardrobe.release();
  // Both looks must change from the one load, the second member's too although it started none of
  // its own.
  ASSERT_TRUE(world_.pulse_until([&] { return idle(*first)->look.cape && idle(*second)->look.cape; }));
  EXPECT_EQ(wardrobe.loads, 1);
  EXPECT_EQ(wardrobe.sources, std::vector<std::string>{"https://cdn/cape-1.png"});
  EXPECT_EQ(idle(*second)->look.aura, "aura-1");
  // A later member finds the picture in the cache.
  fill({member(a), member(b), member(c)});
  const auto third = figure_when_placed(c);
  ASSERT_TRUE(third);
  // The cape is there as soon as the figure is placed, and the count of loads stays at 1.
  EXPECT_TRUE(idle(*third)->look.cape);
  EXPECT_EQ(wardrobe.loads, 1);
}

TEST_F(PartyLobby, PlaceFigureIgnoresAGoneBoxAndFallsBackToTheHead) {
  const NodeId box = ui().stack_pane({});
  const std::string id = fresh("h");
  lobby::place_figure(ui(), box, member(id), std::nullopt);
  ASSERT_EQ(ui().children(box).size(), 1u);
  const NodeId fallback = ui().children(box)[0];
  EXPECT_EQ(ui().children(fallback).size(), 1u) << "the head in its padded box";
  EXPECT_FALSE(lobby::cached_figure(ui(), id)) << "no figure stored";
  // The box goes before its figure arrives, as when a member leaves during the fetch. place_figure
  // then owns the figure and has to destroy it, for nothing else would ever free it.
  ui().destroy(box);
  const NodeId figure = ui().stack_pane({});
  lobby::place_figure(ui(), box, member(fresh("h")), figure);
  EXPECT_FALSE(ui().live(figure)) << "nowhere to stand: freed";
}

// Tests give a thread one Ui after another: a figure of an earlier one is
// never taken for the node that holds its slot in the next.
TEST_F(PartyLobby, AFigureOfAnotherUiIsNotCached) {
  const std::string id = fresh("other");
  NodeId figure{};
  {
    dori_ui::ui::Ui other;
    const NodeId box = other.stack_pane({});
    figure = other.stack_pane({});
    lobby::place_figure(other, box, member(id), figure);
    ASSERT_EQ(lobby::cached_figure(other, id), figure);
  }
  // The same NodeId value names a live but unrelated node here, so checking that it is live does
  // not tell the two apart. The table must also know which Ui a figure belongs to.
  ASSERT_TRUE(ui().live(figure)) << "a node of this Ui holds the slot";
  EXPECT_FALSE(lobby::cached_figure(ui(), id));
  EXPECT_TRUE(lobby::figures_of(ui(), id).empty());
}

TEST_F(PartyLobby, EmotesReachTheFigureWhateverTheHyphensAndCase) {
  const std::string id = fresh("abcdef0123456789abcdef012345678");
  const NodeId box = ui().stack_pane({});
  ui().insert_child(stage_, 0, box);
  const NodeId figure = *figure::maker().member_viewer(ui(), id, "Ann", std::nullopt);
  lobby::place_figure(ui(), box, member(id), figure);
  std::string upper;
  for (std::size_t i = 0; i < id.size(); ++i) {
    // Puts hyphens in after 8 and 12 characters, so the id begins "ABCDEF01-2345-6789". Comparing
    // ids must ignore both these and the capitals.
    if (i == 8 || i == 12) upper.push_back('-');
    // toupper is only defined for values an unsigned char can hold, hence the inner cast.
    upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(id[i]))));
  }
  EXPECT_EQ(lobby::figures_of(ui(), upper), std::vector<NodeId>{figure});
  EXPECT_TRUE(lobby::figures_of(ui(), "someone-else").empty());

  // Through the social client's party events, as the poll delivers them.
  know_emotes();
  const NodeId root = lobby::show(ui(), ui().stack_pane({}));
  ui().insert_child(stage_, dori_ui::ui::Ui::kEnd, root);
  dori_net::social::Social& social = *app_->net()->social;
  dori_net::social::party::apply_event(social, "party_emote", Json{{"from", upper}, {"name", "dance"}});
  // An event without a name sits between two good ones. It has to be dropped without stopping the
  // one after it.
  dori_net::social::party::apply_event(social, "party_emote", Json{{"from", upper}});
  dori_net::social::party::apply_event(social, "party_emote", Json{{"from", upper}, {"name", "bow"}});
  ASSERT_TRUE(world_.pulse_until([&] { return idle(figure)->emotes.size() == 2; }));
  EXPECT_EQ(idle(figure)->emotes, (std::vector<std::string>{"dance", "bow"}));
  ui().destroy(root);
}

// A member sending emotes without end, most of them unknown or of any
// length: only the catalogue's play, and the figure keeps the newest few.
TEST_F(PartyLobby, AMembersEmotesAreTheCataloguesAndTheNewestAreKept) {
  know_emotes();
  const std::string id = fresh("flood");
  const NodeId box = ui().stack_pane({});
  ui().insert_child(stage_, 0, box);
  const NodeId figure = *figure::maker().member_viewer(ui(), id, "Ann", std::nullopt);
  lobby::place_figure(ui(), box, member(id), figure);
  const NodeId root = lobby::show(ui(), ui().stack_pane({}));
  ui().insert_child(stage_, dori_ui::ui::Ui::kEnd, root);
  dori_net::social::Social& social = *app_->net()->social;
  const auto send = [&](const std::string& name) {
    dori_net::social::party::apply_event(social, "party_emote", Json{{"from", id}, {"name", name}});
  };

  // Sent ahead of "dance" on purpose: events arrive in order, so once the dance is in, the unknown
  // emote has been handled and its absence means something.
  send("moonwalk");
  send("dance");
  ASSERT_TRUE(world_.pulse_until([&] { return !idle(figure)->emotes.empty(); }));
  EXPECT_EQ(idle(figure)->emotes, (std::vector<std::string>{"dance"})) << "an emote the catalogue lacks is refused";

  // Four times what a figure keeps, so the limit is well passed by the valid emotes alone.
  const std::size_t sent = 4 * figure::kKeptEmotes;
  for (std::size_t i = 0; i < sent; ++i) {
    send(std::string(100'000, 'x'));
    send("unknown-" + std::to_string(i));
    // Alternating keeps two bows from standing together. `sent` is even, so the last turn sends
    // "dance" and the pair sent after the loop is the only one.
    send(i % 2 == 0 ? "bow" : "dance");
  }
  send("bow");
  send("bow");
  // The events reach the figure in order, and two bows in a row come only
  // last: once they are in, every event before them was handled.
  ASSERT_TRUE(world_.pulse_until([&] {
    const auto& kept = idle(figure)->emotes;
    return kept.size() >= 2 && kept.back() == "bow" && kept.at(kept.size() - 2) == "bow";
  }));
  // Exactly the limit: the oldest were pushed out, and the refused names took up no room.
  EXPECT_EQ(idle(figure)->emotes.size(), figure::kKeptEmotes);
  for (const std::string& kept : idle(figure)->emotes) EXPECT_TRUE(kept == "bow" || kept == "dance") << kept;
  ui().destroy(root);
}

TEST_F(PartyLobby, TheEmoteListenerGoesWhenTheLobbyLeavesTheWindow) {
  dori_net::social::Social& social = *app_->net()->social;
  // Counted first because the app may have listeners of its own; only the difference belongs to
  // the lobby.
  const std::size_t before = social.party_listeners().size();
  const NodeId root = lobby::show(ui(), ui().stack_pane({}));
  // Registered by show() itself, before the root is in a window; entering the window must not add
  // a second one.
  EXPECT_EQ(social.party_listeners().size(), before + 1);
  ui().insert_child(stage_, dori_ui::ui::Ui::kEnd, root);
  EXPECT_EQ(social.party_listeners().size(), before + 1) << "in the window";
  // Leaving the window is enough, even though the root is still alive and is destroyed only
  // afterwards.
  ui().detach(root);
  EXPECT_EQ(social.party_listeners().size(), before);
  ui().destroy(root);

  // A lobby built and dropped without ever being shown: its listener goes
  // with the next party event.
  ui().destroy(lobby::show(ui(), ui().stack_pane({})));
  EXPECT_EQ(social.party_listeners().size(), before + 1);
  // An event that is no emote serves as well: the listener finds its lobby gone on any party
  // event. Removal takes some pulses, hence the wait.
  dori_net::social::party::apply_event(social, "party_chat", Json{{"text", "hi"}});
  EXPECT_TRUE(world_.pulse_until([&] { return social.party_listeners().size() == before; }));
}

// An unchanged party update only reads the list and compares it.
TEST_F(PartyLobby, HundredUnchangedUpdatesAgainstAChangedOne) {
  const std::string a = fresh("a"), b = fresh("b"), c = fresh("c");
  const std::string tour = "Ann:" + a + ",Bob:" + b + ",Cy:" + c;
  dori::testsupport::ScopedEnv property(dori_system::properties::env_name("dori.tourParty"), tour);
  // Without a member list the call reads the party itself, here from the tour property, so the
  // loop below times the reading as well as the comparison.
  lobby::fill_model(ui(), root_, layer_, state_);
  ASSERT_TRUE(world_.settle());
  using Clock = std::chrono::steady_clock;
  // Taken once all has settled, so a node or animation still left over from the first fill cannot
  // blur the counts.
  const std::size_t nodes = ui().live_count();
  const std::size_t animations = ui().animation_count();
  const auto start = Clock::now();
  for (int i = 0; i < 100; ++i) lobby::fill_model(ui(), root_, layer_, state_);
  const double unchanged_us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 100;
  EXPECT_EQ(ui().live_count(), nodes) << "nothing built";
  EXPECT_EQ(ui().animation_count(), animations) << "nothing animated";
  // The baseline: one changed update (the leader passes to Bob).
  dori::testsupport::ScopedEnv changed(dori_system::properties::env_name("dori.tourParty"),
                                       "Bob:" + b + ",Ann:" + a + ",Cy:" + c);
  const auto at = Clock::now();
  // The first entry leads, so putting Bob first changes both leader flags and swaps slots 0 and 1,
  // which means rebuilding and gliding.
  lobby::fill_model(ui(), root_, layer_, state_);
  const double changed_us = std::chrono::duration<double, std::micro>(Clock::now() - at).count();
  std::printf("fill_model: %.2f us per unchanged update, %.2f us for a changed one\n", unchanged_us, changed_us);
  // Sets the mean of 100 unchanged updates against a single changed one, not against a fixed time,
  // so the speed of the machine matters little.
  EXPECT_LT(unchanged_us, changed_us);
}

}  // namespace
}  // namespace dori_launcher::testing
