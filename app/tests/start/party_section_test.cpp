// The party section in the started shell against the loopback service: the
// texts and colours it derives from the party record, the empty state, the
// invitation cards, the member rows with their rings and leader tools, the
// invite chips, the chat, every party action's request and status line, the
// two arrangements, the end of the section with its page, and the column
// described and pictured narrow (the Friends page) and wide (DORI_UPDATE_GOLDEN=1
// writes them anew).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/screens/social/party/members.hpp"
#include "dori/launcher/screens/social/party/section.hpp"
#include "dori/launcher/voice/audio.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/presence.hpp"
#include "dori/testsupport/voice_relay.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/home_cards_fixture.hpp"
#include "start/party_world.hpp"
#include "voice/relay_link.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::social::party {
namespace {

using dori_core::Json;
using dori_net::social::Activity;
using dori_net::social::Friend;
using testing::kSelf;
using testing::make_friend;
using testing::party_member;
using testing::party_record;
using testing::player_id;
using testing::ServiceWorld;
using testing::texts;
using testing::tooltip_of;
using testing::with_voice;

// 2026-03-10 15:00:00 UTC.
constexpr std::int64_t kNow = 1'773'154'800'000;

const std::string kAnn = player_id('p', 1);
const std::string kBob = player_id('p', 2);
const std::string kCyd = player_id('p', 3);

// ---- Texts and colours -----------------------------------------------------

TEST(PartyTexts, AMemberReadsAsOnTheFriendList) {
  // One player in each state, as a party member and as a friend: the same
  // line and the same dot colour.
  const struct {
    // The raw entry as the party record carries it, beside the typed friend it has to read like.
    // Wrong types are among the cases: an "online" that is the string "yes" compares with a
    // default Friend, and an "activity" of 4 compares with a friend who has no activity.
    Json member;
    dori_net::social::Friend as_listed;
    // The expected sentence, or nullptr where only the agreement of both sides is checked. The
    // member last seen at 1 is such a case: its wording is left to friends::presence_text.
    const char* text;
  } cases[] = {
      {Json{{"online", false}, {"activity", "server"}}, {.online = false, .activity = Activity{"server", {}}}, "Offline"},
      {Json{{"online", false}, {"lastSeen", 1}}, {.online = false, .last_seen = 1}, nullptr},
      {Json{{"online", "yes"}}, {}, "Offline"},
      {Json{{"online", true}}, {.online = true}, "Online"},
      {Json{{"online", true}, {"activity", 4}}, {.online = true}, "Online"},
      {Json{{"online", true}, {"activity", "menu"}}, {.online = true, .activity = Activity{"menu", {}}}, "In the menus"},
      {Json{{"online", true}, {"activity", "launcher"}}, {.online = true, .activity = Activity{"launcher", {}}},
       "In the launcher"},
      {Json{{"online", true}, {"activity", "singleplayer"}, {"detail", "Island"}},
       {.online = true, .activity = Activity{"singleplayer", "Island"}}, "Singleplayer - Island"},
      {Json{{"online", true}, {"activity", "server"}, {"detail", "mc.example.net"}},
       {.online = true, .activity = Activity{"server", "mc.example.net"}}, "Playing on mc.example.net"},
      {Json{{"online", true}, {"activity", "server"}}, {.online = true, .activity = Activity{"server", {}}},
       "Playing multiplayer"},
      {Json{{"online", true}, {"activity", "realm"}, {"detail", "Maple Realm"}},
       {.online = true, .activity = Activity{"realm", "Maple Realm"}}, "On Realm Maple Realm"},
  };
  // Each case is checked three ways: the member's line against the friend's line, against the
  // literal text if there is one, and the two dot colours against each other. The literal matters
  // because two sides that are wrong in the same way would still agree.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member.dump());
    EXPECT_EQ(member_status(c.member, false), friends::presence_text(c.as_listed));
    if (c.text) {
      EXPECT_EQ(member_status(c.member, false), c.text);
    }
    EXPECT_EQ(friends::status_colour(as_friend(c.member)), friends::status_colour(c.as_listed));
  }
  // The second argument marks an invited player and wins over presence: this one is online, yet
  // the line reads "Invited" and not "Online".
  EXPECT_EQ(member_status(Json{{"online", true}}, true), "Invited");
}

// The cases fix an order of precedence. Without a connection there is no ring, whatever else is
// set; then muted or deafened gives red, even together with noMic; then noMic gives grey; what is
// left is green.
TEST(PartyTexts, RingColoursFromTheVoiceState) {
  const struct {
    // The value put under "voiceState". "connected" must be the JSON boolean true: the string
    // "true", the number 1 and a state that is a bare string instead of an object all give no
    // ring, and none of them may throw.
    Json state;
    std::optional<std::string> colour;
  } cases[] = {
      {Json{{"connected", true}, {"muted", false}, {"deafened", false}}, "#3ECF6E"},
      {Json{{"connected", true}, {"muted", true}}, "#FF6B6F"},
      {Json{{"connected", true}, {"deafened", true}, {"noMic", true}}, "#FF6B6F"},
      {Json{{"connected", true}, {"noMic", true}}, "#8A8486"},
      {Json{{"connected", true}, {"noMic", false}}, "#3ECF6E"},
      {Json{{"connected", false}, {"speaking", true}}, std::nullopt},
      {Json{{"connected", "true"}}, std::nullopt},
      {Json{{"connected", 1}}, std::nullopt},
      {Json("connected"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ring_colour(Json{{"uuid", "a"}, {"voiceState", c.state}}), c.colour) << c.state.dump();
  }
  // A member without any voiceState is the ordinary case of someone who isn't in voice, and has no
  // ring either.
  EXPECT_EQ(ring_colour(Json{{"uuid", "a"}}), std::nullopt);
}

TEST(PartyTexts, NormalizedIdsAndTheSpeakingSet) {
  // Ids arrive with or without dashes and in either case, so both sides of a comparison go through
  // this form: 36 characters with four dashes become 32 in lower case. An id of dashes alone
  // becomes the empty string.
  EXPECT_EQ(normalized_id("0123ABCD-ef45-6789-AbCd-0123456789EF"), "0123abcdef456789abcd0123456789ef");
  EXPECT_EQ(normalized_id("--"), "");
  // Five entries give two ids: "AB-CD" and "abcd" fall together once normalized, "ef" stays, and 7
  // and null are skipped without spoiling the rest of the list.
  EXPECT_EQ(speaking_set(Json{{"speaking", Json::array({"AB-CD", 7, nullptr, "ef", "abcd"})}}),
            (std::set<std::string>{"abcd", "ef"}));
  // The wrong shape counts as nobody speaking: first a string where the array belongs, then an
  // array where the whole object belongs.
  EXPECT_TRUE(speaking_set(Json{{"speaking", "AB"}}).empty());
  EXPECT_TRUE(speaking_set(Json::array({"AB"})).empty());
  // No party, a "connected" of "yes" or 1, and a member that is the number 5 all count as nobody
  // in voice. As this answer sets the pace of the poll, a badly typed record must not speed it up.
  EXPECT_FALSE(someone_in_voice(std::nullopt));
  EXPECT_FALSE(someone_in_voice(Json{{"members", Json::array({Json{{"voiceState", {{"connected", "yes"}}}}})}}));
  EXPECT_FALSE(someone_in_voice(Json{{"members", Json::array({Json{{"voiceState", {{"connected", 1}}}}, 5})}}));
  // One connected member is enough, wherever it stands: the search passes over the 5 and over the
  // member with connected false before it finds the third.
  EXPECT_TRUE(someone_in_voice(
      Json{{"members", Json::array({5, Json{{"voiceState", {{"connected", false}}}}, Json{{"voiceState", {{"connected", true}}}}})}}));
  // The null pointer stands for voice that was never started, and still gets a sentence to show.
  EXPECT_EQ(voice_status_text(nullptr), "Voice chat isn't running");
}

TEST(PartyTexts, TitlesInviteLinesAccentAndArrangement) {
  // The count is the length of the members array, not its contents, so three plain numbers read as
  // 3 of 8. A missing array or a string in its place counts as 0.
  EXPECT_EQ(party_title(Json{{"members", Json::array({1, 2, 3})}}), "Your party \u00b7 3/8");
  EXPECT_EQ(party_title(Json::object()), "Your party \u00b7 0/8");
  EXPECT_EQ(party_title(Json{{"members", "three"}}), "Your party \u00b7 0/8");
  const struct {
    // In an invitation "members" is a number, unlike the array of the party record. Only 1 takes
    // the singular. A fraction, a null and 18446744073709551615, which is beyond the signed 64-bit
    // range, read as 0 players instead of being rounded or wrapped.
    Json members;
    const char* line;
  } lines[] = {{1, "Ann's party \u00b7 1 player"}, {0, "Ann's party \u00b7 0 players"}, {2, "Ann's party \u00b7 2 players"},
               {1.5, "Ann's party \u00b7 0 players"}, {Json(), "Ann's party \u00b7 0 players"},
               {18446744073709551615ULL, "Ann's party \u00b7 0 players"}};
  for (const auto& l : lines) EXPECT_EQ(invite_line(Json{{"leaderName", "Ann"}, {"members", l.members}}), l.line);
  // Each channel moves two fifths of its way to white, the fraction is cut off and the alpha byte
  // is dropped. For d7262d: 215 + 0.4 * 40 = 231 (E7), 38 + 0.4 * 217 = 124.8, cut to 124 (7C),
  // and 45 + 0.4 * 210 = 129 (81).
  EXPECT_EQ(lightened(0xFFd7262dU), "#E77C81");
  EXPECT_EQ(lightened(0xFF000000U), "#666666");
  EXPECT_EQ(lightened(0xFFFFFFFFU), "#FFFFFF");
  // The switch lies above 700 and at or below 760. A width of 0 counts as wide, although it is the
  // smallest number, so the test can't be a plain comparison with the limit.
  EXPECT_TRUE(narrow(700));
  EXPECT_FALSE(narrow(760));
  EXPECT_FALSE(narrow(0));
}

TEST(PartyTexts, InviteCandidatesOrderAndLimit) {
  // The friends are given out of order on purpose. "m" is already a member and "i" already
  // invited, so both drop out; Alice and alice2 are online and come first by name, and bob is
  // offline and comes last although he was listed first.
  dori_net::social::State s;
  s.friends = {make_friend("b", "bob", false), make_friend("a", "Alice", true), make_friend("a2", "alice2", true),
               make_friend("m", "Member", true), make_friend("i", "Invited", true)};
  // A member without a uuid can't match a friend. It is there to show that such an entry is passed
  // over and excludes nobody.
  const Json party{{"members", Json::array({Json{{"uuid", "m"}}, Json{{"name", "no id"}}})},
                   {"invited", Json::array({Json{{"uuid", "i"}}})}};
  std::vector<std::string> names;
  for (const Friend& f : invite_candidates(s, &party)) names.push_back(f.username);
  EXPECT_EQ(names, (std::vector<std::string>{"Alice", "alice2", "bob"}));
  // No social state at all gives an empty list, even though there is a party.
  EXPECT_TRUE(invite_candidates(std::nullopt, &party).empty());

  s.friends.clear();
  // Thirty friends, F100 to F129, of whom the last ten are online. Counting from 100 keeps the
  // names equally long, so that their order as text is their order as numbers.
  for (int i = 0; i < 30; ++i) s.friends.push_back(make_friend(player_id('s', i), "F" + std::to_string(100 + i), i >= 20));
  // With no party nobody is excluded and only the limit cuts. The ten online ones, F120 to F129,
  // take places 0 to 9, F100 takes place 10, and the 24th and last place goes to F113, so F114 to
  // F119 are left out.
  const std::vector<Friend> kept = invite_candidates(s, nullptr);
  ASSERT_EQ(kept.size(), kMaxChips);
  EXPECT_EQ(kept.front().username, "F120") << "the online ones first";
  EXPECT_EQ(kept[10].username, "F100");
  EXPECT_EQ(kept.back().username, "F113");
}

// 400 ms while someone is in voice or the own session was heard from within
// the larger of 6 s and three keepalives (3 s here), else 1 s.
TEST(PartyPoll, PacingFromTheVoiceState) {
  // The relay announces a keepalive of 3000 ms. Three of them are 9000 ms, more than the fixed 6
  // s, so 9 s is the window that the cases below probe.
  dori::testsupport::FixtureServer server;
  dori::testsupport::VoiceRelay relay(server, 3000);
  const auto connection = voice::testing::join_relay(relay);
  ASSERT_TRUE(connection);
  auto shared = std::make_shared<voice::VoiceShared>();
  // The time is passed in as a number, which lets the cases sit exactly one millisecond apart
  // without waiting or reading a clock.
  constexpr std::int64_t now = 1'000'000;
  // The first argument says that someone is in voice and is enough by itself: no voice state is
  // needed for the fast pace.
  EXPECT_EQ(poll_pause(true, nullptr, now), kFastPoll);
  EXPECT_EQ(poll_pause(false, nullptr, now), kSlowPoll);
  EXPECT_EQ(poll_pause(false, shared, now), kSlowPoll) << "no session";
  // Until here `shared` had no connection, which paces like no voice at all. From here on only the
  // two cells written in the loop change.
  shared->connection = connection;
  const struct {
    // When the session was last heard from, and whether it still runs. Heard 8999 ms ago is inside
    // the window and 9000 ms is already outside. A session that has ended paces slowly even if it
    // was heard this very moment.
    std::int64_t heard;
    bool alive;
    std::chrono::milliseconds pause;
  } cases[] = {{now - 8'999, true, kFastPoll}, {now - 9'000, true, kSlowPoll}, {0, true, kSlowPoll},
               {now, false, kSlowPoll}};
  for (const auto& c : cases) {
    connection->cells.last_heard_ms->store(c.heard);
    connection->cells.alive->store(c.alive);
    EXPECT_EQ(poll_pause(false, shared, now), c.pause) << c.heard << (c.alive ? " alive" : " ended");
  }
  EXPECT_EQ(kFastPoll, std::chrono::milliseconds(400));
  EXPECT_EQ(kSlowPoll, std::chrono::milliseconds(1000));
}

// ---- The section in the page ------------------------------------------------

class PartySection : public ::testing::Test {
 protected:
  // A test whose world doesn't come to rest fails here, in its own name, instead of disturbing a
  // later one.
  void TearDown() override { EXPECT_TRUE(w_.shell.world.settle()); }
  dori_ui::ui::Ui& ui() { return w_.ui(); }
  std::vector<std::string> row_texts(NodeId row) { return w_.shell.texts_under(row); }
  // The member rows of the section, in order.
  std::vector<NodeId> rows() { return ui().lookup_all(w_.section(), ".settings-row"); }
  // Searches the rows as they are now, so call it again after a rebuild instead of keeping the id.
  // When no row matches, the failure is recorded and an empty id returned; the test runs on, as a
  // helper that returns a value can't use ASSERT.
  NodeId row_with(const std::string& text) {
    for (const NodeId row : rows()) {
      if (testing::find_text(ui(), row, text)) return row;
    }
    ADD_FAILURE() << "no row with " << text;
    return {};
  }
  // A chip has no style class to look for, so it is known by being a VBox whose tooltip starts
  // with "Invite ". The order is the one on the page, which the tests of sorting and of the first
  // chip rely on.
  std::vector<NodeId> chips() {
    std::vector<NodeId> out;
    for (const NodeId n : ui().lookup_all(w_.section(), "VBox")) {
      if (tooltip_of(ui(), n).starts_with("Invite ")) out.push_back(n);
    }
    return out;
  }
  // The inline style, or null if the node is gone or has none. The pointer looks into the node and
  // owns nothing, so compare it at once and ask again after a hover or a rebuild.
  const std::string* style(NodeId node) {
    const dori_ui::node::Node* n = ui().node(node);
    return n && n->inline_style ? n->inline_style.get() : nullptr;
  }

  // The order of these three matters. Members are built from top to bottom and destroyed in
  // reverse, so the fixed time and the UTC zone are in place before the world starts and stay
  // until it is gone. The "15:00" and "14:59" of the chat tests depend on both.
  testing::FriendsTime time_{kNow};
  testing::ZoneGuard zone_{"UTC0"};
  testing::PartyWorld w_;
};

TEST_F(PartySection, OutsideAPartyTheEmptyStateStartsOne) {
  w_.set_friends({make_friend(kAnn, "Ann", true)});
  w_.open("party");
  const NodeId root = w_.section();
  ASSERT_TRUE(w_.party_view());
  // The section has two children in either state: the top row, which is hidden and not removed
  // while there is no party, and the body. Tests further down reach into the body by this
  // position.
  const std::vector<NodeId> parts = ui().children(root);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_FALSE(ui().node(parts[0])->visible) << "no party: the top row is hidden";
  // The whole body in reading order, so an extra or misplaced text fails too. "A" is the initial
  // on Ann's chip, ahead of her name.
  EXPECT_EQ(w_.shell.texts_under(parts[1]),
            (std::vector<std::string>{"Play together",
                                      "Start a party and invite friends: chat from the launcher, play with the "
                                      "leader's mods and launch together. In game, ping spots for your party (Party "
                                      "Ping module) and share waypoints from the world map.",
                                      "Invite friends", "A", "Ann", "Start a party"}));

  // The party is served before the press because the action is followed by a fresh read of the
  // record. Served afterwards, that read would still find no party and the new title would not
  // appear.
  const Json party = party_record(kSelf, {party_member(kSelf, "Steve", true, true)});
  w_.serve(party);
  w_.press("Start a party");
  EXPECT_EQ(w_.bodies("/v1/party/create"), std::vector<Json>{Json::object()});
  EXPECT_EQ(w_.status_line(), "Party started - invite your friends");
  EXPECT_TRUE(w_.find("Your party \u00b7 1/8"));
  EXPECT_TRUE(w_.find("Steve (you)"));
}

TEST_F(PartySection, WithoutASessionTheSignInHintShowsTheStatus) {
  w_.social().context().token->set(std::nullopt);
  // The guard is a temporary that ends with this statement, so the lock is free again before the
  // page opens and reads the status.
  w_.social().lock_state()->status = "Can't reach the Dori server - retrying";
  w_.open("party");
  EXPECT_TRUE(w_.find("Sign in and connect to the Dori server to use parties. Can't reach the Dori server - retrying"));
  EXPECT_FALSE(w_.find("Play together"));
  // Signed out, the status would only say so again: one sentence.
  w_.social().lock_state()->status = "Not signed in";
  w_.open("party");
  EXPECT_TRUE(w_.find("Sign in and connect to the Dori server to use parties."));
}

TEST_F(PartySection, InvitationCardsJoinAndDecline) {
  // The two invitations differ in who sends and who leads. Ann invites to her own party, while Bob
  // invites to Cyd's, so the title must come from fromName and the line below it from leaderName.
  const Json one{{"from", kAnn}, {"fromName", "Ann"}, {"leaderName", "Ann"}, {"members", 1}, {"party", "p-ann"}};
  const Json two{{"from", kBob}, {"fromName", "Bob"}, {"leaderName", "Cyd"}, {"members", 2}, {"party", "p-bob"}};
  w_.serve(std::nullopt, Json::array({one, two}));
  w_.open("party");
  EXPECT_TRUE(w_.find("Ann invited you to a party"));
  EXPECT_TRUE(w_.find("Ann's party \u00b7 1 player"));
  EXPECT_TRUE(w_.find("Cyd's party \u00b7 2 players"));
  // From the title label up through its text box to the card. The card is needed because both
  // invitations have a "Decline" and a "Join party", and a search of the whole window couldn't
  // tell them apart.
  const NodeId card = *ui().node(*ui().node(*w_.find("Ann invited you to a party"))->parent)->parent;
  ASSERT_TRUE(style(card));
  EXPECT_EQ(*style(card),
            "-fx-background-color: linear-gradient(to right, rgba(120,140,255,0.22), rgba(120,140,255,0.06)); "
            "-fx-background-radius: 14; -fx-border-color: rgba(140,160,255,0.45); -fx-border-radius: 14;");

  w_.press(*testing::find_text(ui(), card, "Decline"));
  EXPECT_EQ(w_.status_line(), "Invite declined");
  w_.press(*testing::find_text(ui(), *ui().node(*ui().node(*w_.find("Bob invited you to a party"))->parent)->parent,
                               "Join party"));
  EXPECT_EQ(w_.status_line(), "You joined the party");
  // Both answers go to one path and differ in "accept". They name the party by its id, not the
  // player who sent the invitation.
  EXPECT_EQ(w_.bodies("/v1/party/respond"), (std::vector<Json>{Json{{"party", "p-ann"}, {"accept", false}},
                                                                Json{{"party", "p-bob"}, {"accept", true}}}));
}

TEST_F(PartySection, MemberRowsRingsCrownsAndTheLeadersTools) {
  // Each member covers a different case: Steve leads and has no voice state, Ann is connected and
  // speaking, Bob is offline as a friend yet connected and muted, and Cyd has "speaking" set
  // without being connected.
  Json party = party_record(
      kSelf,
      {party_member(kSelf, "Steve", true, true),
       with_voice(Json{{"uuid", kAnn}, {"name", "Ann"}, {"online", true}, {"activity", "server"}, {"detail", "mc.example.net"}},
                  Json{{"connected", true}, {"speaking", true}}),
       with_voice(party_member(kBob, "Bob", false), Json{{"connected", true}, {"muted", true}}),
       with_voice(party_member(kCyd, "Cyd"), Json{{"connected", false}, {"speaking", true}})});
  // Invited players stand in a list of their own in the record, but are shown as rows among the
  // members. Dee therefore must be found by the same row search.
  party["invited"] = Json::array({Json{{"uuid", player_id('q', 1)}, {"name", "Dee"}}});
  w_.serve(party);
  w_.open("party");

  EXPECT_EQ(row_texts(row_with("Steve (you)")), (std::vector<std::string>{"S", "Steve (you)", "Online"}))
      << "no tools on the leader's own row";
  EXPECT_EQ(tooltip_of(ui(), ui().children(row_with("Steve (you)")).front()), "Steve leads the party");
  const NodeId ann = row_with("Ann");
  EXPECT_EQ(row_texts(ann), (std::vector<std::string>{"A", "Ann", "Playing on mc.example.net"}));
  // The order of the two tools is part of the check: the crown comes first and the removal last.
  // The presses below, and those of the next test, pick them by front() and back().
  std::vector<std::string> tools;
  for (const NodeId b : ui().lookup_all(ann, ".icon-button")) tools.push_back(tooltip_of(ui(), b));
  EXPECT_EQ(tools, (std::vector<std::string>{"Make Ann the party leader", "Remove Ann from the party"}));
  const NodeId dee = row_with("Dee");
  EXPECT_EQ(row_texts(dee), (std::vector<std::string>{"D", "Dee", "Invited"}));
  EXPECT_EQ(ui().node(dee)->opacity, 0.65);
  EXPECT_TRUE(ui().lookup_all(dee, "Circle").empty()) << "no online dot on an invited row";
  // An invited player can't be given the lead, so the row has a single tool, which takes the
  // invitation back.
  ASSERT_EQ(ui().lookup_all(dee, ".icon-button").size(), 1u);
  EXPECT_EQ(tooltip_of(ui(), ui().lookup_all(dee, ".icon-button").front()), "Cancel Dee's invite");

  // Rings: Ann connected (green), Bob muted (red), Cyd not connected.
  const auto view = w_.party_view();
  // This copies the map, so the borrow ends with the statement and the presses below are free to
  // rebuild the rows and change the original. Two entries for four members: Steve has no voice
  // state and Cyd isn't connected.
  const RingMap rings = *view->voice_rings.borrow();
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings.at(normalized_id(kAnn)).colour, "#3ECF6E");
  EXPECT_EQ(rings.at(normalized_id(kBob)).colour, "#FF6B6F");
  EXPECT_EQ(*style(rings.at(normalized_id(kBob)).ring),
            "-fx-border-color: #FF6B6F; -fx-border-width: 2; -fx-border-radius: 9; -fx-background-color: transparent;");

  // The tools' requests.
  // The tools' requests.
  w_.press(ui().lookup_all(ann, ".icon-button").front());
  EXPECT_EQ(w_.status_line(), "Ann leads the party now");
  // Rows are looked up anew after each press, because an action rebuilds the column and `ann`
  // names a row of the old one. Bob and Dee are still there since the served record hasn't
  // changed.
  w_.press(ui().lookup_all(row_with("Bob"), ".icon-button").back());
  EXPECT_EQ(w_.status_line(), "Bob was removed");
  w_.press(ui().lookup_all(row_with("Dee"), ".icon-button").front());
  EXPECT_EQ(w_.status_line(), "Invite cancelled");
  EXPECT_EQ(w_.bodies("/v1/party/transfer"), (std::vector<Json>{Json{{"uuid", kAnn}}}));
  // Taking back an invitation uses the same request as removing a member, with the invited
  // player's id, so Dee's id follows Bob's here.
  EXPECT_EQ(w_.bodies("/v1/party/kick"),
            (std::vector<Json>{Json{{"uuid", kBob}}, Json{{"uuid", player_id('q', 1)}}}));
}

// A second press, a double click on a chip, the card's other answer or the
// same action on Home (its card's invite, its chat's Leave) while a party
// action's request is on its way sends nothing: one request each.
TEST_F(PartySection, EachActionSendsOneRequestUntilItsAnswerIsIn) {
  // The same two players with the lead swapped. Steve leads in the first, which gives him the
  // tools on Ann's row; in the second Ann leads and he is a plain member who can leave.
  const Json leading = party_record(kSelf, {party_member(kSelf, "Steve", true, true), party_member(kAnn, "Ann")});
  const Json led = party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")});
  const Json invite{{"from", kAnn}, {"fromName", "Ann"}, {"leaderName", "Ann"}, {"members", 1}, {"party", "p-ann"}};
  // The helpers below return the press as a function for the table, to be run later. The node is
  // looked up when the press runs, not here, so it is the button on show at that moment.
  const auto tap = [&](const char* text) {
    return [this, text] { ui().fire_action(*w_.find(text)); };
  };
  // true picks the crown, the first tool of Ann's row, and false the removal, the last one.
  const auto tool = [&](bool crown) {
    return [this, crown] {
      const std::vector<NodeId> tools = ui().lookup_all(row_with("Ann"), ".icon-button");
      ui().fire_action(crown ? tools.front() : tools.back());
    };
  };
  const auto chip = [&] {
    w_.hover(chips().front());
    w_.click(chips().front());
  };
  // The press again on the section of the page left and opened again while
  // the first answer is held (its own record is fresh).
  const auto reopened = [&](const char* text) {
    // `before` is taken when the press runs, and the wait asks for a section that differs from it.
    // Without that, the old section could satisfy the wait at once and the press would land on the
    // old button, which proves nothing about a page built anew.
    return [this, text, press = tap(text)] {
      const NodeId before = w_.section();
      w_.open_again_unsettled("party", [&] { return w_.section() != NodeId{} && w_.section() != before && w_.find(text); });
      press();
    };
  };
  // Home's button of the class: on Home opened and settled, or on Home
  // built anew while the first answer is held.
  const auto home_button = [this](const char* cls) { return w_.first(w_.shell.handles.content_host, cls); };
  const auto on_home = [&](const char* cls) {
    return [this, cls, home_button] {
      w_.open("home");
      // The button may exist before it can be used, so the wait also checks that neither it nor
      // anything around it is disabled. The ASSERT leaves only this function, not the test.
      ASSERT_TRUE(w_.shell.world.pulse_until([&] {
        const std::optional<NodeId> button = home_button(cls);
        return button && !dori_ui::event::disabled_in_chain(ui(), *button);
      })) << cls << " usable on Home";
      ui().fire_action(*home_button(cls));
      // The mark has to be set by the press itself, before any answer comes. A mark set later
      // would leave a gap in which a second press could still send.
      EXPECT_TRUE(social::on_its_way::any(ui())) << cls << ": the press set nothing on its way";
    };
  };
  const auto on_home_again = [&](const char* cls) {
    return [this, cls, home_button] {
      // If Home is already showing, the window goes to the party page first, as Home must be built
      // again for the check to mean anything. The second wait then asks for a button other than
      // the earlier one. Coming from another page there is no earlier button, and any will do.
      const std::optional<NodeId> before = home_button(cls);
      if (before) w_.show_unsettled("party", [this] { return w_.section() != NodeId{}; });
      w_.show_unsettled("home", [&] { return home_button(cls) && home_button(cls) != before; });
      ui().fire_action(*home_button(cls));
    };
  };
  // The page's own press, the page shown again while the answer is held.
  const auto on_page = [&](const std::function<bool()>& ready, std::function<void()> press) {
    // `ready` and `press` are kept by value, because this function is stored in the table and runs
    // long after on_page has returned with its parameters.
    return [this, ready, press = std::move(press)] {
      w_.show_unsettled("party", [&] { return w_.section() != NodeId{} && ready(); });
      press();
    };
  };
  const auto has_chip = [this] { return !chips().empty(); };
  const auto has_leave = [this] { return w_.find("Leave party").has_value(); };
  // One row per pair of presses. `first` sends the request, `again` comes while its answer is
  // held, and `path` is where exactly one request may arrive. The party and the invitations are
  // served afresh for each row, so no row depends on what an earlier one did.
  const struct {
    const char* what;
    std::optional<Json> party;
    Json invites;
    std::function<void()> first;
    std::function<void()> again;
    const char* path;
  } cases[] = {
      {"invite on Home, then a chip", std::nullopt, Json::array(), on_home("mini-invite"), on_page(has_chip, chip),
       "/v1/party/invite"},
      {"a chip, then invite on Home", std::nullopt, Json::array(), chip, on_home_again("mini-invite"),
       "/v1/party/invite"},
      {"invite on Home, then on Home built again", std::nullopt, Json::array(), on_home("mini-invite"),
       on_home_again("mini-invite"), "/v1/party/invite"},
      {"leave on Home, then on the page", led, Json::array(), on_home("party-chat-leave"),
       on_page(has_leave, tap("Leave party")), "/v1/party/leave"},
      {"leave on the page, then on Home", led, Json::array(), tap("Leave party"), on_home_again("party-chat-leave"),
       "/v1/party/leave"},
      {"leave on Home, then on Home built again", led, Json::array(), on_home("party-chat-leave"),
       on_home_again("party-chat-leave"), "/v1/party/leave"},
      {"invite chip", std::nullopt, Json::array(), chip, chip, "/v1/party/invite"},
      {"start", std::nullopt, Json::array(), tap("Start a party"), tap("Start a party"), "/v1/party/create"},
      {"start, the page opened again", std::nullopt, Json::array(), tap("Start a party"), reopened("Start a party"),
       "/v1/party/create"},
      {"leave", led, Json::array(), tap("Leave party"), tap("Leave party"), "/v1/party/leave"},
      {"leave, the page opened again", led, Json::array(), tap("Leave party"), reopened("Leave party"),
       "/v1/party/leave"},
      {"hand over the lead", leading, Json::array(), tool(true), tool(true), "/v1/party/transfer"},
      {"kick", leading, Json::array(), tool(false), tool(false), "/v1/party/kick"},
      // Last: the invitation's own popup stays over the window.
      {"join, then decline", std::nullopt, Json::array({invite}), tap("Join party"), tap("Decline"),
       "/v1/party/respond"},
  };
  // Bob is in none of the records above, so he can be invited in each row: he provides both the
  // chip on the page and the invite button on Home.
  w_.set_friends({make_friend(kBob, "Bob", true)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w_.serve(c.party, c.invites);
    w_.open("party");
    w_.expect_one_request(c.path, c.first, c.again);
    // Once the answer is in, the mark must be gone, or the button would stay dead and the next
    // row's first press would send nothing.
    EXPECT_FALSE(social::on_its_way::any(ui()));
  }
}

// The poll asks who speaks while someone is in voice: the service's ids,
// written with capitals and dashes, light the rings of the rows.
TEST_F(PartySection, ThePollLightsTheRingsOfTheSpeakers) {
  // Bob's id in capitals with a dash after its eighth character. The rings are keyed by normalized
  // ids, so his can light only if the poll's answer is normalized as well; the 7 beside it must be
  // skipped.
  std::string shouted = kBob;
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  shouted.insert(8, "-");
  w_.service.server().route("GET", "/v1/voice/party",
                            dori::testsupport::Reply::json(Json{{"speaking", Json::array({shouted, 7})}}.dump()));
  // The record and the poll disagree on purpose: the record says that Ann speaks, the poll names
  // only Bob. Ann's ring starts out lit from the record and has to go dark when the poll's set
  // arrives.
  w_.serve(party_record(kAnn, {with_voice(party_member(kAnn, "Ann", true, true), Json{{"connected", true}, {"speaking", true}}),
                               with_voice(party_member(kBob, "Bob"), Json{{"connected", true}})}));
  w_.open("party");
  // A ring glows if its style has an effect and that effect holds a value, hence the two checks.
  // The map is copied again for each call, so a rebuilt row is seen as well.
  const auto glowing = [&](const std::string& id) {
    const RingMap rings = *w_.party_view()->voice_rings.borrow();
    const auto& effect = ui().node(rings.at(normalized_id(id)).ring)->style.get().effect;
    return effect && *effect;
  };
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return glowing(kBob) && !glowing(kAnn); }))
      << "the poll's set did not reach the rings";
  EXPECT_EQ(w_.party_view()->speaking, std::set<std::string>{normalized_id(kBob)});
  EXPECT_FALSE(w_.sent("/v1/voice/party").empty());
  // The poll is sent with the session's token, like a request the player makes.
  EXPECT_EQ(w_.sent("/v1/voice/party").front().header("Authorization"), std::string("Bearer ") + ServiceWorld::kToken);
}

// Nobody in voice: the poll asks nothing, whatever the time.
TEST_F(PartySection, ThePollAsksNothingWhileNobodyIsInVoice) {
  // Ann has a voice state that says she isn't connected, and Steve has none; neither may start the
  // poll.
  w_.serve(party_record(kAnn, {with_voice(party_member(kAnn, "Ann", true, true), Json{{"connected", false}}),
                               party_member(kSelf, "Steve")}));
  w_.open("party");
  // A real wait, since there is no event for a request that isn't made. 2500 ms covers two pauses
  // of the slow pace and six of the fast one, so a poll that did ask would have been seen at
  // either.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_TRUE(w_.sent("/v1/voice/party").empty());
}

// A row built while its member speaks glows at once; a set of the poll
// written afterwards decides from then on.
TEST_F(PartySection, ARowGlowsWhileItsMemberSpeaks) {
  // Home only provides a running window. The view is made by hand and belongs to no section, so no
  // poll runs that could change its speaking set between the lines.
  w_.open("home");
  auto view = std::make_shared<PartyView>();
  const Json ann = with_voice(party_member(kAnn, "Ann"), Json{{"connected", true}, {"speaking", true}});
  const Json bob = with_voice(party_member(kBob, "Bob"), Json{{"connected", true}, {"noMic", true}});
  // Two sources can light a new row. Ann has "speaking" in her own record, while Bob's record
  // doesn't have it and he is named in the view's set.
  view->speaking = {normalized_id(kBob)};
  // The returned rows are not put on a page. What counts is the entry each call leaves in the
  // view's ring map, under the member's normalized id.
  member_row(ui(), view, ann, false, kSelf, false);
  member_row(ui(), view, bob, false, kSelf, false);
  const RingMap rings = *view->voice_rings.borrow();
  const auto effect = [&](const std::string& id) { return ui().node(rings.at(normalized_id(id)).ring)->style.get().effect; };
  ASSERT_TRUE(effect(kAnn) && *effect(kAnn));
  // The glow takes the ring's own colour, here the green of a connected member. It is a separate
  // thing from that colour: Bob's ring glows as well and stays grey, as he has no microphone.
  EXPECT_EQ(std::get<dori_ui::css::Shadow>((*effect(kAnn))->value),
            (dori_ui::css::Shadow{dori_ui::color::Color::parse("#3ECF6E"), 8, 0.35, 0, 0, false}));
  ASSERT_TRUE(effect(kBob) && *effect(kBob)) << "in the view's speaking set";
  EXPECT_EQ(rings.at(normalized_id(kBob)).colour, "#8A8486");
  // A second row of the same id replaces the entry.
  member_row(ui(), view, ann, false, kSelf, false);
  EXPECT_EQ(view->voice_rings.borrow()->size(), 2u);
}

TEST_F(PartySection, AMembersViewHasNoTools) {
  w_.serve(party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")}));
  w_.open("party");
  EXPECT_TRUE(ui().lookup_all(w_.section(), ".icon-button").empty());
  EXPECT_TRUE(w_.find("Party settings"));
  EXPECT_FALSE(w_.find("Leader tools"));
}

// A device layer that counts its listings.
class CountedDevices final : public voice::AudioBackend {
 public:
  // The name depends on the direction, so the test can tell which combo was filled from which
  // listing. The counter is atomic because a listing need not run on the test's thread.
  std::optional<std::vector<voice::AudioDevice>> devices(voice::Direction direction) override {
    ++listed;
    return std::vector<voice::AudioDevice>{{direction == voice::Direction::Input ? "Desk Mic" : "Headphones", std::nullopt}};
  }
  std::optional<voice::AudioDevice> default_device(voice::Direction) override { return std::nullopt; }
  std::unique_ptr<voice::AudioStream> open(voice::Direction, const voice::AudioDevice&, const voice::StreamConfig&,
                                           voice::StreamData) override {
    return nullptr;
  }
  std::atomic<int> listed{0};
};

// The voice card lists speakers and microphones once for the page: the
// column's rebuilds fill their combos from that listing.
TEST_F(PartySection, DevicesAreListedOncePerPage) {
  const std::shared_ptr<voice::VoiceShared> shared = voice::current();
  ASSERT_TRUE(shared);
  const auto audio = std::make_shared<CountedDevices>();
  // The counting layer goes in before the page opens, so that the page's first listing already
  // reaches it. The previous one is put back at the end, as `shared` is not the test's own.
  const std::shared_ptr<voice::AudioBackend> saved = std::exchange(shared->audio, audio);
  w_.serve(party_record(kSelf, {party_member(kSelf, "Steve", true, true)}));
  w_.open("party");
  // With the opening, the column is built four times. If each build listed the devices, the count
  // would be 8 instead of 2.
  for (int i = 0; i < 3; ++i) {
    w_.rebuild();
    w_.settle();
  }
  EXPECT_EQ(audio->listed.load(), 2) << "one listing of each direction";
  // One list of names per combo, speakers first and microphones second, each with "System default"
  // ahead of the listed device. They are read after the last rebuild, so they also show that a
  // rebuilt combo isn't left empty.
  std::vector<std::vector<std::string>> items;
  for (const NodeId combo : ui().lookup_all(w_.section(), "ComboBox")) {
    std::vector<std::string>& names = items.emplace_back();
    for (const auto& item : ui().node(combo)->kind.get<dori_ui::node::ComboBoxData>()->items) names.push_back(*item);
  }
  EXPECT_EQ(items, (std::vector<std::vector<std::string>>{{"System default", "Headphones"},
                                                          {"System default", "Desk Mic"}}));
  shared->audio = saved;
}

TEST_F(PartySection, ChipsInviteAndTheHintsWhenNoneCanBe) {
  // All thirty are online, so the order is by name alone: the first chip is F100, made from
  // player_id('s', 0), which is the target expected below.
  std::vector<Friend> many;
  for (int i = 0; i < 30; ++i) many.push_back(make_friend(player_id('s', i), "F" + std::to_string(100 + i), true));
  w_.set_friends(many);
  w_.open("party");
  const std::vector<NodeId> all = chips();
  ASSERT_EQ(all.size(), 24u);
  // From a chip to its row and on to the box of rows. The 24 chips fill six rows of four with
  // nothing left over.
  const NodeId rows_box = *ui().node(*ui().node(all.front())->parent)->parent;
  EXPECT_EQ(ui().children(rows_box).size(), 6u);
  for (const NodeId row : ui().children(rows_box)) EXPECT_EQ(ui().children(row).size(), 4u);
  EXPECT_EQ(*style(all.front()), "-fx-background-radius: 10; -fx-cursor: hand;");

  w_.hover(all.front());
  // Hovering adds the background and keeps the rest. Inline styles are replaced as a whole, so a
  // hover style without the radius and the cursor would lose both.
  EXPECT_EQ(*style(all.front()),
            "-fx-background-color: rgba(255,255,255,0.08); -fx-background-radius: 10; -fx-cursor: hand;");
  w_.click(all.front());
  w_.settle();
  EXPECT_EQ(w_.bodies("/v1/party/invite"), (std::vector<Json>{Json{{"target", player_id('s', 0)}}}));
  EXPECT_EQ(w_.status_line(), "Invited F100");

  // Two different reasons for having no chips get two different hints: here there are no friends
  // at all, and below the only friend is already in the party.
  w_.set_friends({});
  w_.rebuild();
  EXPECT_TRUE(w_.find("Add friends on the Friends tab to invite them"));
  w_.set_friends({make_friend(kAnn, "Ann", true)});
  w_.serve(party_record(kSelf, {party_member(kSelf, "Steve", true, true), party_member(kAnn, "Ann")}));
  w_.rebuild();
  EXPECT_TRUE(w_.find("Everyone's already invited"));
}

// A chip follows its friend's presence: Ann coming online lights her chip
// and puts it among the online ones, without a party change; the section's
// listener goes with its page.
TEST_F(PartySection, AnInviteChipFollowsItsFriendComingOnline) {
  // Ann would come first by name, so Bob ahead of her shows that being online counts before the
  // name. The 0.7 is the fainter chip of an offline friend.
  w_.set_friends({make_friend(kAnn, "Ann", false), make_friend(kBob, "Bob", true)});
  w_.open("home");
  // The listeners that exist without the section, noted before it opens. At the end each listener
  // still registered must be one of these.
  const auto on_home = w_.social().event_listeners();
  w_.open("party");
  const auto chip_names = [&] {
    std::vector<std::pair<std::string, double>> out;
    for (const NodeId chip : chips()) out.emplace_back(tooltip_of(ui(), chip), ui().node(chip)->opacity);
    return out;
  };
  EXPECT_EQ(chip_names(), (std::vector<std::pair<std::string, double>>{{"Invite Bob", 1.0}, {"Invite Ann", 0.7}}));

  // The new list alone isn't what the section waits for: it acts on the "presence" event posted
  // next. The party record stays the same, so the new order can't come from a party change.
  w_.set_friends({make_friend(kAnn, "Ann", true), make_friend(kBob, "Bob", true)});
  dori_net::social::post_event(w_.social(), dori_net::social::Event::make("presence"));
  w_.settle();
  EXPECT_EQ(chip_names(), (std::vector<std::pair<std::string, double>>{{"Invite Ann", 1.0}, {"Invite Bob", 1.0}}));

  w_.open("home");
  for (const auto& l : w_.social().event_listeners()) {
    EXPECT_NE(std::find(on_home.begin(), on_home.end(), l), on_home.end()) << "a listener of the page stayed";
  }
}

TEST_F(PartySection, ChatRowsAndSending) {
  // With now at 15:00:00, the first two lines are 60 s and 30 s old and both read 14:59, as the
  // seconds are dropped. The last one has no name and a time that is a word, and has to show all
  // the same.
  const Json chat = Json::array(
      {Json{{"kind", "system"}, {"text", "Ann joined the party"}, {"time", kNow - 60'000}},
       Json{{"kind", "chat"}, {"from", kAnn}, {"name", "Ann"}, {"text", "hi all"}, {"time", kNow - 30'000}},
       Json{{"kind", "waypoint"}, {"from", kAnn}, {"name", "Ann"}, {"text", "Base"}, {"time", kNow}},
       Json{{"kind", "chat"}, {"from", "me"}, {"text", "hey"}, {"time", "soon"}}});
  w_.serve(party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")}, chat));
  w_.open("party");
  // A system line is one label with the time in front, while a chat line has its time, name and
  // text as separate labels. That is why "14:59" can also be found by itself below.
  const NodeId system = *w_.find("14:59  Ann joined the party");
  EXPECT_EQ(*style(system), "-fx-text-fill: #B4B9C6; -fx-font-style: italic;");
  EXPECT_EQ(*style(*w_.find("Base")), "-fx-text-fill: #8fb8ff;");
  EXPECT_EQ(*style(*w_.find("hi all")), "-fx-text-fill: #ECE8E8;");
  EXPECT_TRUE(w_.find("14:59"));
  EXPECT_TRUE(w_.find("00:00")) << "a time that is no integer counts as the epoch";
  const NodeId you = *w_.find("You");
  // The player's own name takes the theme's accent, lightened. The expected colour is worked out
  // from the running theme, so another accent doesn't break the test.
  EXPECT_EQ(*style(you), "-fx-font-weight: bold; -fx-text-fill: " +
                             lightened(static_cast<std::uint32_t>(app::app()->theme().accent_start)) + ";");

  const std::vector<NodeId> fields = ui().lookup_all(w_.section(), "TextField");
  ASSERT_EQ(fields.size(), 1u);
  // Text of blanks alone is neither sent nor cleared: the request list stays empty and the field
  // keeps its three spaces.
  ui().set_input_text(fields[0], "   ");
  w_.press(fields[0]);
  EXPECT_TRUE(w_.sent("/v1/party/chat").empty());
  EXPECT_EQ(ui().text(fields[0]), "   ");
  // Blanks and the line break at both ends are cut from what is sent. The field is emptied after
  // the send, so the same line can't go out twice by pressing again.
  ui().set_input_text(fields[0], "  on my way \n");
  w_.press(*w_.find("Send"));
  EXPECT_EQ(w_.bodies("/v1/party/chat"), (std::vector<Json>{Json{{"text", "on my way"}}}));
  EXPECT_EQ(ui().text(fields[0]), "");

  // The service now refuses with status 429, and the sentence in its "error" field is what the
  // status line shows.
  w_.service.server().route("POST", "/v1/party/chat", dori::testsupport::Reply::json(std::string(R"({"error":"Slow down"})"), 429));
  ui().set_input_text(fields[0], "again");
  w_.press(fields[0]);
  EXPECT_EQ(w_.status_line(), "Slow down");
}

// A long party chat: the page opens with the newest lines that its frame
// shows, never the whole chat, and the older ones come in above them
// over the frames after, up to the newest the record keeps, in their order
// and with the pane held at the bottom.
TEST_F(PartySection, ALongChatComesInFromItsNewestLineUp) {
  constexpr std::size_t kKept = dori_net::social::party::kChatWindow;
  // A hundred lines more than the record keeps, so that the oldest hundred, 0 to 99, must be
  // missing in the end.
  constexpr std::size_t kLines = kKept + 100;
  Json chat = Json::array();
  for (std::size_t i = 0; i < kLines; ++i) {
    chat.push_back(Json{{"kind", "system"}, {"text", "line " + std::to_string(i)}, {"time", kNow}});
  }
  w_.serve(party_record(kSelf, {party_member(kSelf, "Steve", true, true)}, chat));
  // The pane is the second child of the chat card, after the title. It is looked up on each call,
  // as the card may have been built again since.
  const auto chat_pane = [&] {
    const NodeId card = *ui().node(*w_.find("Party chat"))->parent;
    return ui().children(card).at(1);
  };
  const auto lines = [&] {
    std::vector<std::string> out;
    for (const std::string& text : row_texts(chat_pane())) {
      if (text.starts_with("15:00  line ")) out.push_back(text.substr(7));
    }
    return out;
  };

  // The open and its frame's layout, which adds the lines the pane shows.
  w_.shell.app->navigate(ui(), "party");
  ui().layout();
  const std::vector<std::string> first = lines();
  ASSERT_FALSE(first.empty());
  EXPECT_LT(first.size(), kKept / 2) << "the open built the chat, not what its frame shows";
  EXPECT_EQ(first.back(), "line " + std::to_string(kLines - 1)) << "the newest line comes first";

  w_.settle();
  std::vector<std::string> newest;
  // The numbers run from kLines - kKept, which is 100, to the last line. Comparing the whole list
  // checks that nothing is missing, doubled or out of order after the lines were added from the
  // bottom up.
  for (std::size_t i = kLines - kKept; i < kLines; ++i) newest.push_back("line " + std::to_string(i));
  EXPECT_EQ(lines(), newest);
  const auto* pane = ui().node(chat_pane())->kind.get<dori_ui::node::ScrollPaneData>();
  ASSERT_TRUE(pane);
  // Lines added above make the content taller, and a pane that kept its old value would drift away
  // from the newest line. It has to end at its maximum.
  EXPECT_EQ(pane->v_value, pane->v_max) << "the pane stays at the newest line";
}

// The social client's presence loop against the loopback service, for the
// test's length.
class PresenceLoop {
 public:
  explicit PresenceLoop(std::shared_ptr<dori_net::social::Social> social) : social_(std::move(social)) {
    std::uint64_t generation = 0;
    {
      // `connected` is set and the generation read under one lock, so the two belong together. The
      // block releases the lock before the thread starts, as the loop works on the same state.
      auto guard = social_->lock_state();
      guard->connected = true;
      generation = guard->generation;
    }
    // The thread holds its own shared pointer and a copy of the generation, and nothing of this
    // object.
    loop_ = std::thread([social = social_, generation] { dori_net::social::presence_loop(social, generation); });
  }
  ~PresenceLoop() {
    // The stop must come before the join: join waits for the loop to return, and without the stop
    // the test would hang here. A std::thread destroyed without a join would end the program.
    social_->stop_presence();
    loop_.join();
  }
  // Not to be copied: the destructor stops and joins the one thread that this object started.
  PresenceLoop(const PresenceLoop&) = delete;
  PresenceLoop& operator=(const PresenceLoop&) = delete;

 private:
  std::shared_ptr<dori_net::social::Social> social_;
  std::thread loop_;
};

// What the player is typing is theirs: a party event from the service
// rebuilds the column, and the chat field keeps its text, selection and focus.
TEST_F(PartySection, APartyEventKeepsTheTypedTextItsCaretAndTheFocus) {
  w_.serve(party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")}));
  w_.open("party");
  // Looks the field up on each call, since a rebuild puts a new node in its place. `typed` keeps
  // the old id for the comparison further down.
  const auto field = [&] { return ui().lookup_all(w_.section(), "TextField").at(0); };
  const NodeId typed = field();
  ui().focus(typed);
  ui().set_input_text(typed, "half typed message");
  // Anchor 5 and caret 10 mark the word "typed" in "half typed message". A selection shows more
  // than a bare caret would, as both of its ends have to survive.
  dori_ui::textinput::set_selection(ui(), typed, 5, 10);

  const Json chat{{"kind", "chat"}, {"from", kAnn}, {"name", "Ann"}, {"text", "on my way"}, {"time", kNow}};
  // The served record has no chat, so "on my way" can reach the page only through this event. The
  // reply after it is empty and comes after 200 ms.
  w_.service.poll_sequence({ServiceWorld::poll_reply(6, Json::array({Json{{"type", "party_chat"}, {"data", chat}}}).dump()),
                            ServiceWorld::poll_reply(6, "[]", std::chrono::milliseconds(200))});
  {
    // The block limits the loop's life: its destructor stops and joins the thread before settle,
    // so no further event can arrive while the field is examined.
    const PresenceLoop loop(w_.shell.app->net()->social);
    ASSERT_TRUE(w_.shell.world.pulse_until([&] { return w_.find("on my way").has_value(); })) << "no party_chat event";
  }
  w_.settle();
  const NodeId now = field();
  EXPECT_NE(now, typed) << "the column was built again";
  EXPECT_EQ(ui().text(now), "half typed message");
  const auto* input = ui().node(now)->kind.get<dori_ui::node::TextInputData>();
  EXPECT_EQ(std::make_pair(input->anchor, input->caret), std::make_pair(std::uint64_t{5}, std::uint64_t{10}));
  EXPECT_EQ(ui().focused_node(w_.shell.handles.window), std::optional<NodeId>(now));

  // Unfocused, a rebuild leaves the focus where the player put it.
  ui().focus(*w_.find("Send"));
  w_.rebuild();
  EXPECT_NE(ui().focused_node(w_.shell.handles.window), std::optional<NodeId>(field()));
  EXPECT_EQ(ui().text(field()), "half typed message");

  // A party that ends takes the focus with its field: the next party's field
  // doesn't take it from wherever the player went meanwhile.
  const Json party = party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")});
  // The field has the focus when its party ends, and the rebuild in between removes it. If the
  // wish to focus were kept over that gap, the field of the next party would take the focus on its
  // return.
  ui().focus(field());
  w_.serve(std::nullopt);
  w_.rebuild();
  w_.serve(party);
  w_.rebuild();
  EXPECT_NE(ui().focused_node(w_.shell.handles.window), std::optional<NodeId>(field()));
}

TEST_F(PartySection, LeavingKeepsItsLineThroughTheRebuild) {
  w_.serve(party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")}));
  w_.open("party");
  // The service already has no party when the button is pressed, though the page still shows the
  // old one. The read that follows the leave then finds none and builds the empty state.
  w_.serve(std::nullopt);
  w_.press("Leave party");
  EXPECT_EQ(w_.bodies("/v1/party/leave"), std::vector<Json>{Json::object()});
  EXPECT_EQ(w_.status_line(), "You left the party");
  EXPECT_TRUE(w_.find("Play together"));
  EXPECT_TRUE(w_.find("You left the party")) << "the line is in the new column";

  // Failures show the service's sentence; the column is rebuilt all the same.
  w_.serve(party_record(kSelf, {party_member(kSelf, "Steve", true, true)}));
  const dori::testsupport::Reply refused = dori::testsupport::Reply::json(R"({"error":"You are in a party already"})", 409);
  w_.service.server().route("POST", "/v1/party/create", refused);
  w_.press("Start a party");
  EXPECT_EQ(w_.status_line(), "You are in a party already");
  EXPECT_TRUE(w_.find("Your party \u00b7 1/8")) << "the refresh after the failed action shows the party";
}

TEST_F(PartySection, NarrowStacksTheCardsAndWideSetsThemSideBySide) {
  w_.serve(party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")}));
  w_.open("home");
  // The section is built directly and placed in a box of its own, so the test decides its width
  // and not the page around it.
  const NodeId section = build(ui());
  const NodeId page = ui().hbox({section}, 0);
  w_.shell.app->set_content(ui(), page);
  w_.settle();
  // Equal minimum and maximum pin the width, and the layout lets the section choose its
  // arrangement. The path down is: second child of the section, then the stack, the box with the
  // cards, and the voice card as its first child.
  const auto arrangement = [&](double width) {
    ui().set_min_width(section, width);
    ui().set_max_width(section, width);
    ui().layout();
    const NodeId stack = ui().children(ui().children(section).at(1)).at(0);
    const NodeId box = ui().children(stack).at(0);
    const NodeId voice = ui().children(box).at(0);
    const dori_ui::node::Node* v = ui().node(voice);
    return std::make_tuple(ui().node(box)->type_name, v->min_width, v->pref_width, v->max_height);
  };
  // The stack sizes the voice card itself (card_stack.hpp).
  EXPECT_EQ(arrangement(700), std::make_tuple(std::string("CardStack"), 0.0, -1.0, -1.0));
  // Side by side the voice card has a width of its own, at least 320 and preferably 360; stacked,
  // its minimum is 0 and its preferred width is left unset at -1.
  const auto wide = std::make_tuple(std::string("HBox"), 320.0, 360.0, -1.0);
  EXPECT_EQ(arrangement(760), wide);
  // The box is remembered by its id. From 760 to 900 both widths are wide, and the same id
  // afterwards shows that the cards were not built again, which would also disturb whatever the
  // player is doing in them.
  const NodeId before = ui().children(ui().children(ui().children(section).at(1)).at(0)).at(0);
  ui().set_min_width(section, 900);
  ui().set_max_width(section, 900);
  ui().layout();
  EXPECT_EQ(ui().children(ui().children(ui().children(section).at(1)).at(0)).at(0), before)
      << "the same width class changes nothing";
}

// A party of eight on the Friends page: the members box takes the column's
// free height, and at rest every member row shows whole or not at all.
TEST_F(PartySection, AtRestEveryMemberRowShowsWholeOrNotAtAll) {
  // Steve and seven others fill the party to its eight. Those with an odd number are online, so
  // both kinds of row are measured.
  std::vector<Json> members{party_member(kSelf, "Steve", true, true)};
  for (int i = 1; i < 8; ++i) members.push_back(party_member(player_id('m', i), "Member " + std::to_string(i), i % 2));
  const Json chat = Json::array({Json{{"kind", "system"}, {"text", "Steve started the party"}, {"time", kNow}}});
  w_.serve(party_record(kSelf, members, chat));
  w_.open("party");
  const auto pane_around = [&](NodeId node) {
    while (ui().live(node) && ui().node(node)->type_name != "ScrollPane") node = *ui().node(node)->parent;
    return node;
  };
  // A pane's viewport, top and bottom in the window.
  const auto port = [&](NodeId pane) {
    // The viewport is given relative to its pane, so the pane's place in the window is added. The
    // rows are measured in the window as well, and only then can the two be compared.
    const dori_ui::ui::Bounds b = ui().viewport_bounds(pane);
    const double top = ui().bounds_in_window(pane).y + b.y;
    return std::pair{top, top + b.height};
  };
  // Window width and height, and the smallest number of rows that must show whole. The minimum is
  // needed because a box too low for any row would pass the check for cut rows.
  for (const auto& [width, height, least_whole] : {std::tuple{1240.0, 790.0, 4}, std::tuple{1280.0, 720.0, 2}}) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height);
    ui().set_window_size(w_.shell.handles.window, width, height);
    w_.settle();
    const std::vector<NodeId> rows = ui().lookup_all(w_.section(), ".party-member");
    ASSERT_EQ(rows.size(), 8u);
    const auto [top, bottom] = port(pane_around(rows.front()));
    int whole = 0;
    for (const NodeId row : rows) {
      const dori_ui::ui::Bounds b = ui().bounds_in_window(row);
      // A row may lie fully inside the viewport or start at or below its bottom. One that crosses
      // the bottom fails, and so does one above the top, since the pane hasn't been scrolled.
      const bool inside = b.y >= top && b.y + b.height <= bottom;
      EXPECT_TRUE(inside || b.y >= bottom) << w_.shell.texts_under(row).at(1) << " cut: " << b.y << " to "
                                           << b.y + b.height << " in " << top << " to " << bottom;
      whole += inside;
    }
    EXPECT_GE(whole, least_whole);
    // The chat card ends where the column does, above the status line.
    const NodeId chat_card = *ui().node(*w_.find("Party chat"))->parent;
    const dori_ui::ui::Bounds card = ui().bounds_in_window(chat_card);
    EXPECT_GE(card.y + card.height, port(pane_around(w_.section())).second - 40);
  }
}

TEST_F(PartySection, TheSectionEndsWhenItsPageGoes) {
  w_.open("home");
  // Home's listeners are noted first and taken out of the later list, so `with_page` holds only
  // what the party page added. It must not be empty, or the check at the end would prove nothing.
  const auto on_home = w_.social().party_listeners();
  w_.open("party");
  auto with_page = w_.social().party_listeners();
  std::erase_if(with_page, [&](const auto& l) { return std::find(on_home.begin(), on_home.end(), l) != on_home.end(); });
  ASSERT_FALSE(with_page.empty());
  // A copy of the shared flag, which can still be read after the page and its view are gone.
  const auto alive = w_.party_view()->poll_alive;
  EXPECT_TRUE(alive->load());
  w_.open("home");
  EXPECT_FALSE(alive->load());
  const auto after = w_.social().party_listeners();
  for (const auto& l : with_page) {
    EXPECT_EQ(std::find(after.begin(), after.end(), l), after.end()) << "a listener of the page stayed";
  }
}

TEST_F(PartySection, EveryPartyChangeRebuildsAndTheVoiceLineFollowsThePoll) {
  w_.open("party");
  EXPECT_TRUE(w_.find("Play together"));
  w_.serve(party_record(kSelf, {party_member(kSelf, "Steve", true, true)}));
  // No rebuild is asked for here: the event alone has to make the client read the record again and
  // the section follow it.
  dori_net::social::party::apply_event(w_.social(), "party_refresh", Json::object());
  w_.settle();
  EXPECT_TRUE(w_.find("Your party \u00b7 1/8"));
  // The voice line is written into the standing section, without a new record or a rebuild, and is
  // then found on the page.
  apply_voice_status(ui(), w_.section(), "In voice \u00b7 1 other \u00b7 20 ms");
  EXPECT_TRUE(w_.find("In voice \u00b7 1 other \u00b7 20 ms"));
}

// The party the column is described and pictured with: two friends to
// invite, Ann leading with Steve in voice, a short chat, mods shared.
void serve_pictured_party(testing::PartyWorld& w) {
  // One friend online and one offline, neither of them in the party, so the picture has a full
  // chip and a faint one.
  w.set_friends({make_friend(kBob, "Bob", true, dori_net::social::Activity{"launcher", std::nullopt}),
                 make_friend(kCyd, "Cyd", false)});
  const Json chat = Json::array(
      {Json{{"kind", "system"}, {"text", "Ann started the party"}, {"time", kNow - 600'000}},
       Json{{"kind", "chat"}, {"from", kAnn}, {"name", "Ann"}, {"text", "Survival tonight?"}, {"time", kNow - 300'000}},
       Json{{"kind", "chat"}, {"from", kSelf}, {"name", "Steve"}, {"text", "In!"}, {"time", kNow - 240'000}}});
  Json party = party_record(
      kAnn,
      {with_voice(party_member(kAnn, "Ann", true, true), Json{{"connected", true}, {"speaking", true}}),
       with_voice(Json{{"uuid", kSelf}, {"name", "Steve"}, {"online", true}, {"activity", "launcher"}},
                  Json{{"connected", true}, {"muted", true}})},
      chat);
  // The entries are plain numbers because the sharing line needs only how many there are. In a
  // real list each entry is an object with the mod's file and digest.
  party["sync"] = Json{{"profile", "Survival"}, {"mcVersion", "1.21.1"}, {"mods", Json::array({1, 2})}};
  w.serve(party);
}

TEST_F(PartySection, TheColumnDescribedAndPicturedNarrowAndWide) {
  serve_pictured_party(w_);
  w_.open("party");
  // Hovering changes how parts of the page are painted, so the pointer goes to a known place
  // before the description and the picture are taken.
  w_.hover(*w_.find("Party"));
  ui().layout();
  testing::expect_description(testing::describe_subtree(ui(), w_.section()), "party_column_narrow");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.shell.handles.window)->snapshot(), "party_column_narrow_x1"));

  // The same section again, now as the whole content of the window and not within the Friends
  // page, which gives it the width for the cards side by side.
  const NodeId wide = build(ui());
  w_.shell.app->set_content(ui(), wide);
  w_.settle();
  w_.hover(wide);
  ui().layout();
  testing::expect_description(testing::describe_subtree(ui(), wide), "party_column_wide");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.shell.handles.window)->snapshot(), "party_column_wide_x1"));
}

// The settings card's read lands after the card was shown and given its
// glass (held behind the settings file's lock until then, as on a loaded
// machine): the parts below its title are built anew, the card keeps its
// glass, and the column is the one its read landing first makes.
TEST_F(PartySection, TheSettingsCardKeepsItsGlassWhenItsReadLandsLate) {
  serve_pictured_party(w_);
  w_.open("party");
  // The card is the parent of its title. Both are looked up on each call, and the result is empty
  // as long as the title isn't there, so that the wait below can go on asking.
  const auto card = [&]() -> std::optional<NodeId> {
    const std::optional<NodeId> title = w_.find("Party settings");
    return title ? ui().node(*title)->parent : std::nullopt;
  };
  const auto box = [&] { return w_.find("Launch when the leader launches"); };
  NodeId wide;
  {
    // While this lock is held the card can't read its settings. The block ends it, so everything
    // that must be seen before the read belongs inside; `wide` is declared outside because it is
    // used afterwards.
    const dori_core::files::PathLock held(w_.shell.data_dir() / "config" / "launcher-settings.json");
    wide = build(ui());
    w_.shell.app->set_content(ui(), wide);
    // The wait is for the glass alone, as the settings can't arrive yet. The disabled box then
    // proves that the card got its glass before its read was done.
    ASSERT_TRUE(w_.shell.world.pulse_until([&] { return card() && ui().has_class(*card(), "glass-on"); }));
    ASSERT_TRUE(box());
    EXPECT_TRUE(ui().node(*box())->disabled) << "the read waits for the lock";
  }
  w_.settle();
  ASSERT_TRUE(box());
  EXPECT_FALSE(ui().node(*box())->disabled);
  // Exactly one of each layer: none would mean that the new parts took the glass away with the old
  // ones, and two that it was laid over the card a second time.
  EXPECT_EQ(ui().lookup_all(*card(), ".glass-frost").size(), 1u);
  EXPECT_EQ(ui().lookup_all(*card(), ".glass-edge").size(), 1u);
  w_.hover(wide);
  ui().layout();
  // The same description and picture as in the test before, by name. A late read must end in the
  // very column that an early one makes, so this test has no files of its own.
  testing::expect_description(testing::describe_subtree(ui(), wide), "party_column_wide");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.shell.handles.window)->snapshot(), "party_column_wide_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::social::party
