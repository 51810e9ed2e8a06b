// The party and its invites: the refresh, the party events and their
// listeners on the UI thread.

#include "dori/net/social/party.hpp"

#include "social_fixture.hpp"

namespace dori_net::social::testing {
namespace {

using dori_core::Json;

// `invites_are` writes the client's state directly, past the rules of the refresh and the events,
// so a test can begin from any list. `invites` reads it back through the party functions.
class PartyTest : public SocialTest {
 protected:
  void invites_are(std::vector<Json> invites) { social().lock_state()->invites = std::move(invites); }
  std::vector<Json> invites() { return party::invites(social()); }
  void serve_party(const std::string& body) { server().route("GET", "/v1/party/state", Reply::json(body)); }
};

// A refresh always takes the party from a good reply, null meaning none. The invites are replaced
// only when the reply has that member: an empty list clears them, a missing one keeps them.
TEST_F(PartyTest, RefreshReplacesThePartyAndTakesObjectInvites) {
  invites_are({Json{{"party", "old"}}});
  serve_party(R"({"party":{"id":"p1","chat":[]}})");
  party::fetch_state(social());
  EXPECT_EQ((*party::party_record(social()))["id"], "p1");
  EXPECT_EQ(invites().size(), 1u);  // no invites member: kept

  serve_party(R"({"party":null,"invites":[3,{"party":"a"},{"party":"b"}]})");
  party::fetch_state(social());
  EXPECT_FALSE(party::party_record(social()));
  // The 3 is not an object and is skipped, which leaves the two invites in their order.
  ASSERT_EQ(invites().size(), 2u);
  EXPECT_EQ(invites()[1]["party"], "b");

  serve_party(R"({"party":null,"invites":[]})");
  party::fetch_state(social());
  EXPECT_TRUE(invites().empty());

  // A refresh that fails leaves the invites as they were.
  invites_are({Json{{"party", "kept"}}});
  serve_party(R"({"party":{"id":"p"}})");
  server().route("GET", "/v1/party/state", Reply::text("down", 500));
  party::fetch_state(social());
  EXPECT_EQ(invites().size(), 1u);
}

TEST_F(PartyTest, EventsChangeTheStateAndReachEveryListener) {
  std::vector<std::string> heard;
  social().add_party_listener(1, [&](const PartyEvent& event) { heard.push_back(event.kind); });
  // A listener that throws must not keep an event from those added after it, nor stop the events
  // that follow.
  social().add_party_listener(2, [&](const PartyEvent&) { throw std::runtime_error("listener broke"); });
  social().add_party_listener(3, [&](const PartyEvent& event) { heard.push_back("3:" + event.kind); });

  party::apply_event(social(), "party_invite", Json{{"party", "a"}, {"n", 1}});
  party::apply_event(social(), "party_invite", Json{{"party", "b"}});
  // An invite is known by its party: this second one for "a" takes the place of the first, so the
  // list is "b" and then "a" with n 2.
  party::apply_event(social(), "party_invite", Json{{"party", "a"}, {"n", 2}});
  ASSERT_EQ(invites().size(), 2u);
  EXPECT_EQ(invites()[1]["n"], 2);  // replaced and moved to the end

  party::apply_event(social(), "party_chat", Json{{"text", "hi"}});  // in no party: nothing
  EXPECT_FALSE(party::party_record(social()));

  // Joining party 42 removes its invites, whether the id was stored as a number or as text. The
  // one for "7" and the one that names no party remain.
  invites_are({Json{{"party", 42}}, Json{{"party", "42"}}, Json{{"party", "7"}}, Json::object()});
  party::apply_event(social(), "party", Json{{"party", {{"id", 42}, {"chat", Json::array()}}}});
  ASSERT_EQ(invites().size(), 2u);
  EXPECT_EQ(invites()[0]["party"], "7");
  party::apply_event(social(), "party_chat", Json{{"text", "hi"}});
  EXPECT_EQ((*party::party_record(social()))["chat"].size(), 1u);

  // A party event without a party clears the record and leaves the invites alone.
  party::apply_event(social(), "party", Json::object());  // leaving
  EXPECT_FALSE(party::party_record(social()));
  EXPECT_EQ(invites().size(), 2u);
  party::apply_event(social(), "party_refresh", Json::object());

  EXPECT_TRUE(heard.empty());  // only on the UI thread
  // Eight events were applied: three invites, two party events, two chat lines and one refresh.
  // The chat line that came outside a party changed nothing but is still announced. Two listeners
  // record each event, which makes 16 entries.
  EXPECT_EQ(hooks_->run_all(), 8u);
  ASSERT_EQ(heard.size(), 16u);
  EXPECT_EQ(heard[0], "party_invite");
  EXPECT_EQ(heard[1], "3:party_invite");
  EXPECT_EQ(heard.back(), "3:party_refresh");
}

// Invites that name no party count as being for the same one, so only the latest stays.
TEST_F(PartyTest, InvitesWithoutAPartyReplaceEachOther) {
  party::apply_event(social(), "party_invite", Json{{"n", 1}});
  party::apply_event(social(), "party_invite", Json{{"n", 2}});
  ASSERT_EQ(invites().size(), 1u);
  EXPECT_EQ(invites()[0]["n"], 2);
}

// Invites come from other players: the state keeps the newest kMostInvites,
// from the refresh and from the events alike.
TEST_F(PartyTest, TheNewestInvitesAreKept) {
  constexpr std::size_t kKept = party::kMostInvites;
  const auto invite = [](std::size_t n) { return Json{{"party", "p" + std::to_string(n)}, {"n", n}}; };
  const auto numbers = [&] {
    std::vector<std::size_t> out;
    for (const Json& i : invites()) out.push_back(i.at("n").get<std::size_t>());
    return out;
  };
  // Lists the `count` numbers that end just before `last`: for 5 and 2 that is 3 and 4.
  const auto newest = [](std::size_t last, std::size_t count) {
    std::vector<std::size_t> out;
    for (std::size_t i = last - count; i < last; ++i) out.push_back(i);
    return out;
  };
  Json served = Json::array();
  // Twenty more than the state keeps, so the refresh has to drop the invites numbered 0 to 19.
  for (std::size_t i = 0; i < kKept + 20; ++i) served.push_back(invite(i));
  serve_party(Json{{"party", nullptr}, {"invites", served}}.dump());
  party::fetch_state(social());
  EXPECT_EQ(numbers(), newest(kKept + 20, kKept));
  // The events carry on from where the served list ended. Each new invite pushes out the oldest,
  // so the last `kKept` numbers below 3 * kKept are left.
  for (std::size_t i = kKept + 20; i < 3 * kKept; ++i) party::apply_event(social(), "party_invite", invite(i));
  EXPECT_EQ(numbers(), newest(3 * kKept, kKept));
}

// A refused action still fetches the party once and raises the event, so the listeners see the
// present state either way. The result is the sentence of the refusal.
TEST_F(PartyTest, ActionRefreshesAndRaisesPartyRefreshAlsoWhenItFailed) {
  sign_in_token();
  server().route("POST", "/v1/party/leave", Reply::json(R"({"error":"Not in a party"})", 409));
  std::vector<std::string> heard;
  social().add_party_listener(5, [&](const PartyEvent& event) { heard.push_back(event.kind); });
  EXPECT_EQ(party::act_and_refresh(social(), "/v1/party/leave", Json::object()), "Not in a party");
  EXPECT_EQ(server().count("GET", "/v1/party/state"), 1u);
  hooks_->run_all();
  EXPECT_EQ(heard, std::vector<std::string>{"party_refresh"});
}

TEST_F(PartyTest, RemovingAnIdRemovesEveryEntryOfIt) {
  std::vector<int> heard;
  // `id` is captured by value because the loop variable is gone by the time the listeners run.
  for (int id : {7, 3, 7, 9}) social().add_party_listener(id, [&, id](const PartyEvent&) { heard.push_back(id); });
  // Both entries under 7 go, and the unknown 100 changes nothing. The others keep the order in
  // which they were added.
  social().remove_entry(7);
  social().remove_entry(100);
  party::apply_event(social(), "party_refresh", Json::object());
  hooks_->run_all();
  EXPECT_EQ(heard, (std::vector<int>{3, 9}));
}

// The party chat keeps its newest lines only, as a conversation does: what
// the service sends and what arrives after, and a copy of a record that
// holds more carries no more than those.
TEST_F(PartyTest, TheChatKeepsItsNewestLines) {
  constexpr std::size_t kKept = party::kChatWindow;
  // Makes the chat lines numbered `from` up to, but not including, `to`, so a line's text tells
  // its place.
  const auto lines = [](std::size_t from, std::size_t to) {
    Json chat = Json::array();
    for (std::size_t i = from; i < to; ++i) chat.push_back(Json{{"text", std::to_string(i)}});
    return chat;
  };
  // Reads through `party_record`, and so sees the copy a caller gets. What the state itself holds
  // is checked apart, under the lock.
  const auto texts = [&] {
    const Json party = *party::party_record(social());
    std::vector<std::string> out;
    for (const Json& line : party.at("chat")) out.push_back(line.at("text").get<std::string>());
    return out;
  };
  const auto newest = [&](std::size_t last, std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = last - count; i < last; ++i) out.push_back(std::to_string(i));
    return out;
  };
  serve_party(Json{{"party", {{"id", "p1"}, {"chat", lines(0, kKept + 50)}, {"leader", "me-1"}}}}.dump());
  party::fetch_state(social());
  // Of kKept + 50 lines served, those numbered 0 to 49 are dropped.
  EXPECT_EQ(texts(), newest(kKept + 50, kKept));
  EXPECT_EQ(social().lock_state()->party->at("chat").size(), kKept) << "the state holds no more either";
  party::apply_event(social(), "party_chat", Json{{"text", std::to_string(kKept + 50)}});
  // The chat was full, so the new line pushes out number 50 and the window now begins at 51.
  EXPECT_EQ(texts(), newest(kKept + 51, kKept));
  party::apply_event(social(), "party", Json{{"party", {{"id", "p2"}, {"chat", lines(0, kKept + 1)}}}});
  EXPECT_EQ(texts(), newest(kKept + 1, kKept));

  // A record holding more: the copy has the newest lines, its other keys in
  // their order, and the state keeps what it holds.
  social().lock_state()->party = Json{{"id", "p3"}, {"chat", lines(0, 3 * kKept)}, {"leader", "me-1"}};
  const Json copy = *party::party_record(social());
  EXPECT_EQ(texts(), newest(3 * kKept, kKept));
  std::vector<std::string> keys;
  for (auto it = copy.begin(); it != copy.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "chat", "leader"}));
  // Reading cuts only the copy; the record set directly above still holds all its lines.
  EXPECT_EQ(social().lock_state()->party->at("chat").size(), 3 * kKept);
  social().lock_state()->party = Json{{"id", "p4"}, {"chat", lines(0, 2)}};
  EXPECT_EQ(texts(), newest(2, 2));
  // A chat that is not a list is passed on unchanged, and so is one shorter than the window.
  social().lock_state()->party = Json{{"id", "p5"}, {"chat", "none"}};
  EXPECT_EQ(*party::party_record(social()), (Json{{"id", "p5"}, {"chat", "none"}}));
}

// The player leads the party when the record's leader is the id in the state's `me`. Outside a
// party the answer is no, and there are no member ids at all.
TEST_F(PartyTest, LeaderAndMembersAreReadFromTheRecord) {
  EXPECT_FALSE(party::is_leader(social()));
  EXPECT_FALSE(party::member_ids(social()));
  State state;
  state.me = Me{"me-1", "Alex", false};
  social().lock_state()->state = state;
  // The members cover three cases: a text id, a number that is read as "5", and an entry without a
  // uuid, which is skipped.
  social().lock_state()->party = Json{
      {"leader", "me-1"}, {"members", Json::array({Json{{"uuid", "me-1"}}, Json{{"uuid", 5}}, Json{{"name", "x"}}})}};
  EXPECT_TRUE(party::is_leader(social()));
  social().lock_state()->party->at("leader") = "someone";
  EXPECT_FALSE(party::is_leader(social()));
  // Set back so that `member_ids`, which gives the leader's id beside the list, has the first
  // leader to report.
  social().lock_state()->party->at("leader") = "me-1";
  auto members = party::member_ids(social());
  ASSERT_TRUE(members);
  EXPECT_EQ(members->first, (std::vector<std::string>{"me-1", "5"}));
  EXPECT_EQ(members->second, "me-1");
}

}  // namespace
}  // namespace dori_net::social::testing
