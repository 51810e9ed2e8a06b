// The presence and poll loop against the loopback service: sign-in,
// heartbeats, the long poll, its events and the waits after failures.

#include "dori/net/social/presence.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "dori/core/data/badges.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "social_fixture.hpp"

namespace dori_net::social::testing {
namespace {

using namespace std::chrono_literals;
using dori::testsupport::FakeClock;
using dori_core::Json;

// Runs presence_loop on a real thread against the loopback service while the test thread scripts
// replies, moves the fake clock and watches the effects. The waits under test follow the fake
// clock, so a wait ends when a test advances the clock or stops the loop, while the helpers that
// watch for a result poll in real time. State shared with the loop is read under the social lock.
// Events are queued in the hooks and reach the listener once delivered() runs that queue. Tests
// that want events call listen() before start(), and counts meant to be final are taken after
// stop().
class PresenceTest : public SocialTest {
 protected:
  // The account gives the loop something to sign in with; its token expires one hour ahead
  // (3,600,000 ms). The members are built before this body runs, so the fake clock already exists
  // when the time is read.
  PresenceTest() {
    auth::session::MinecraftSession account;
    account.uuid = ServiceWorld::kPlayer;
    account.username = "Alex";
    account.minecraft_access_token = "mc";
    account.access_token_expires_at_epoch_millis = dori::clock::now_millis() + 3'600'000;
    auto guard = social().lock_state();
    guard->game_session = account;
  }
  // A failed ASSERT leaves the test body early with the loop still running, and destroying a
  // joinable std::thread ends the whole process. Stopping here also keeps the loop from outliving
  // the members it touches.
  ~PresenceTest() override { stop(); }

  // Connects and reads the generation under one lock, so the loop is given the generation that
  // belongs to this connection. A later stop_presence() raises that number.
  void start() {
    std::uint64_t generation = 0;
    {
      auto guard = social().lock_state();
      guard->connected = true;
      generation = guard->generation;
    }
    // The lambda holds its own shared_ptr, so the social object lives as long as the thread uses
    // it.
    loop_ = std::thread([social = social_, generation] { presence_loop(social, generation); });
  }
  // Stopping comes before the join, since a loop still in its wait would otherwise keep join()
  // blocked. The early return lets a test stop by hand and the destructor call it again, and a
  // stopped test may start() a second loop.
  void stop() {
    if (!loop_.joinable()) return;
    social().stop_presence();
    loop_.join();
  }
  bool status_becomes(const std::string& text) {
    return eventually([&] { return social().status_text() == text; });
  }
  // The types of the events posted so far, delivered as the UI thread would.
  std::vector<std::string> delivered() {
    // Runs before the lock is taken: the listener locks the same non-recursive mutex from inside
    // these tasks, so the opposite order would deadlock.
    hooks_->run_all();
    std::lock_guard lock(events_mutex_);
    return events_;
  }
  void listen() {
    social().add_event_listener(1, [this](const Event& event) {
      std::lock_guard lock(events_mutex_);
      events_.push_back(event.type);
      if (event.message) messages_.push_back(event);
      // Message events carry text too, the sender's name, so they are kept out of the map of
      // codes. A later code of the same type replaces the earlier one.
      if (event.text && !event.message) texts_[event.type] = *event.text;
    });
  }
  // Both checks are answered apart from the loop's own requests, so a test waits for them before
  // it stops. The counts must be exactly one: a second question would make this wait fail.
  bool code_checks_done() {
    return eventually([&] {
      return server().count("GET", "/v1/web/pending") == 1 && server().count("GET", "/v1/staffpanel/pending") == 1;
    });
  }

  FakeClock clock_;
  std::thread loop_;
  std::mutex events_mutex_;
  std::vector<std::string> events_;
  std::vector<Event> messages_;
  std::map<std::string, std::string> texts_;  // code events: type -> code
};

TEST_F(PresenceTest, SignsInSeedsTheStateAndFilesPolledMessages) {
  listen();
  const std::string me = ServiceWorld::kPlayer;
  // Sent by the player to friend-1, it belongs in the same conversation as the message friend-1
  // sends back, which is why both are later found under "friend-1".
  const std::string message_from_other_device =
      R"({"type":"message","data":{"message":{"id":1,"from":")" + me + R"(","to":"friend-1","text":"hi"}}})";
  const std::string message_from_friend =
      R"({"type":"message","data":{"fromName":"Rob","message":{"id":2,"from":"friend-1","to":")" + me + R"("}}})";
  // The second reply repeats message 2 under a higher seq, which tests filing and posting
  // separately: two messages filed, three events posted.
  world_.poll_sequence({ServiceWorld::poll_reply(6, "[" + message_from_other_device + "," + message_from_friend + "]"),
                        ServiceWorld::poll_reply(7, "[" + message_from_friend + "]"),
                        ServiceWorld::poll_reply(7, "[]")});
  start();
  ASSERT_TRUE(status_becomes("Connected"));
  // The third poll starts after the second reply has been handled, so both batches are in place
  // before the loop is stopped.
  ASSERT_TRUE(eventually([&] { return server().count("GET", "/v1/social/poll") >= 3; }));
  ASSERT_TRUE(code_checks_done());
  stop();

  EXPECT_EQ(core_->token->get(), ServiceWorld::kToken);
  const auto polls = sent("/v1/social/poll");
  EXPECT_EQ(polls[0].query, "since=5");  // the seeded state's seq
  EXPECT_EQ(polls[1].query, "since=6");
  EXPECT_EQ(polls[2].query, "since=7");
  const auto beat = sent("/v1/heartbeat").at(0);
  EXPECT_EQ(beat.body, R"({"sessionToken":"session-1","idle":false})");
  // The heartbeat carries its token in the body and no Authorization header.
  EXPECT_EQ(beat.headers.count("Authorization"), 0u);

  {
    auto guard = social().lock_state();
    ASSERT_EQ(guard->conversations["friend-1"].size(), 2u);  // the repeat is filed once
    EXPECT_EQ(guard->conversations["friend-1"][0].id, 1);
  }
  const auto types = delivered();
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types[0], "connected");
  EXPECT_EQ(types[1], "state");
  std::lock_guard lock(events_mutex_);
  ASSERT_EQ(messages_.size(), 3u);  // the repeat still posts its event
  // The first message has no fromName, so its event falls back to the sender's uuid; the second
  // one shows the name it was given.
  EXPECT_EQ(messages_[0].text, me);
  EXPECT_EQ(messages_[1].text, "Rob");
}

TEST_F(PresenceTest, CodeChecksAndTheOgBadgeReachTheListeners) {
  listen();
  server().route("GET", "/v1/web/pending", Reply::json(R"({"code":"ABC-1"})"));
  // The code is a JSON number here and is expected as the text "12"; the heartbeat's flag below is
  // text and counts as true.
  server().route("GET", "/v1/staffpanel/pending", Reply::json(R"({"code":12})"));
  server().route("POST", "/v1/heartbeat", Reply::json(R"({"ogEligible":"TRUE"})"));
  start();
  ASSERT_TRUE(eventually([&] {
    // delivered() takes and releases the mutex itself, so the lock for texts_ must come after this
    // call.
    const auto types = delivered();
    std::lock_guard lock(events_mutex_);
    return texts_.size() == 2 && std::count(types.begin(), types.end(), "og_badge") >= 1;
  }));
  stop();
  std::lock_guard lock(events_mutex_);
  EXPECT_EQ(texts_["web_code"], "ABC-1");
  EXPECT_EQ(texts_["staff_code"], "12");
  EXPECT_TRUE(dori_core::data::badges::og_eligible(world_.data_dir()));
}

// The service's events are counted before they make threads: a reply of
// 300 code events, come while the check of the sign-in asks, makes that
// check ask once more and starts no other.
TEST_F(PresenceTest, ManyCodeEventsInOneReplyAskOnOneThread) {
  listen();
  // The sign-in's question is answered once the events' poll is over (the
  // next poll has begun): every event comes while it is on its way.
  std::atomic<bool> events_seen = false;
  std::atomic<int> asked = 0;
  // Runs on a server thread, hence the atomics. The first question is held until the test releases
  // it; later ones are answered at once. The deadline uses the real clock, because the fake one
  // stands still, and keeps a failing test from hanging for good.
  server().route("GET", "/v1/web/pending", [&](const dori::testsupport::RecordedRequest&) {
    if (asked++ == 0) {
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (!events_seen && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    }
    return Reply::json(R"({"code":"ABC-1"})");
  });
  std::string events = "[";
  for (int i = 0; i < 300; ++i) events += std::string(i ? "," : "") + R"({"type":"web_code"})";
  world_.poll_sequence({ServiceWorld::poll_reply(6, events + "]"), ServiceWorld::poll_reply(6, "[]")});
  start();
  ASSERT_TRUE(eventually([&] { return server().count("GET", "/v1/social/poll") >= 2; })) << "no second poll";
  // Releases the held question. The 300 events have by then folded into a single further question,
  // so two codes are expected in all.
  events_seen = true;
  const auto web_codes = [&] {
    const auto types = delivered();
    return static_cast<std::size_t>(std::count(types.begin(), types.end(), "web_code"));
  };
  // Each question answers with a code: done when both have posted theirs.
  ASSERT_TRUE(eventually([&] { return web_codes() >= 2; }))
      << server().count("GET", "/v1/web/pending") << " questions, " << web_codes() << " codes";
  stop();
  // The check at sign-in and once more for the events that came while it asked.
  EXPECT_EQ(server().count("GET", "/v1/web/pending"), 2u);
}

TEST_F(PresenceTest, ServerDownWaitsFifteenSecondsAndRetries) {
  server().route("POST", "/v1/session/challenge", Reply::text("down", 502));
  start();
  ASSERT_TRUE(status_becomes("The Dori server is down - retrying"));
  EXPECT_EQ(server().count("POST", "/v1/session/challenge"), 1u);
  // The fake clock moves only by hand, so the wait now stands at exactly 14.9 s of its 15.
  clock_.advance(14'900ms);
  // The loop reads the clock once per turn of its wait, and nothing else
  // reads it until the next round's failure: a second read means it saw
  // 14.9 s and went on waiting, or it sent the next challenge.
  const std::size_t reads = clock_.steady_reads();
  ASSERT_TRUE(eventually([&] { return clock_.steady_reads() >= reads + 2; }));
  EXPECT_EQ(server().count("POST", "/v1/session/challenge"), 1u);
  // 14.9 s plus 0.2 s makes 15.1 s, which is past the wait and lets the second challenge go out.
  clock_.advance(200ms);
  EXPECT_TRUE(eventually([&] { return server().count("POST", "/v1/session/challenge") == 2; }));
}

TEST_F(PresenceTest, A401ClearsTheTokenAndWaitsFiveSeconds) {
  sign_in_token("old");
  server().route("POST", "/v1/heartbeat", Reply::text("", 401));
  start();
  ASSERT_TRUE(status_becomes("The Dori server turned that down - retrying"));
  EXPECT_FALSE(core_->token->get());
  // With a token already held the loop goes straight to the heartbeat, so the refusal comes
  // without a sign-in before it.
  EXPECT_EQ(server().count("POST", "/v1/session/challenge"), 0u);
  // The route is replaced before the clock moves; otherwise the retry could meet the 401 again.
  server().route("POST", "/v1/heartbeat", Reply::json("{}"));
  clock_.advance(5'001ms);
  EXPECT_TRUE(status_becomes("Connected"));  // signed in again
}

TEST_F(PresenceTest, WithoutAGameSessionTheLoopRetriesItsSignIn) {
  social().lock_state()->game_session.reset();
  start();
  ASSERT_TRUE(status_becomes("Can't reach the Dori server - retrying"));
  // The missing account is noticed before anything is sent, yet the status is the one used for an
  // unreachable service.
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(PresenceTest, PollWithoutSeqFailsAndResetFetchesTheStateAgain) {
  sign_in_token();
  // Well-formed JSON, but without a seq the loop has no place to poll from next, so the round
  // fails.
  Reply no_seq = Reply::json(R"({"events":[]})");
  world_.poll_sequence({ServiceWorld::poll_reply(5, "[]"), no_seq, ServiceWorld::poll_reply(5, "[]")});
  start();
  ASSERT_TRUE(status_becomes("Can't reach the Dori server - retrying"));
  EXPECT_FALSE(social().snapshot());  // cleared after the failure
  stop();

  // Empties the request log so that the counts below cover the second loop alone.
  server().clear_log();
  // The flag is text and still counts as true, and a reset reply needs no seq: the state fetched
  // next supplies one.
  Reply reset = Reply::json(R"({"reset":"TRUE"})");
  world_.poll_sequence({reset, ServiceWorld::poll_reply(5, "[]")});
  start();
  ASSERT_TRUE(eventually([&] { return server().count("GET", "/v1/social/poll") >= 2; }));
  stop();
  EXPECT_EQ(server().count("GET", "/v1/social/state"), 2u);  // the seed, then again after the reset
}

TEST_F(PresenceTest, PartyEventsAskForNoStateRefreshUnknownOnesDo) {
  sign_in_token();
  // The party events carry a number or no data at all, and neither fails the round nor asks for
  // the state. The next batch holds two unknown types but asks once: 1 seed + 0 + 1 = 2 fetches.
  world_.poll_sequence({ServiceWorld::poll_reply(6, R"([{"type":"party_chat","data":1},{"type":"party_follow"}])"),
                        ServiceWorld::poll_reply(7, R"([{"type":"news"},{"type":"whatever"}])"),
                        ServiceWorld::poll_reply(7, "[]")});
  start();
  ASSERT_TRUE(eventually([&] { return server().count("GET", "/v1/social/poll") >= 3; }));
  stop();
  EXPECT_EQ(server().count("GET", "/v1/social/state"), 2u);  // the seed and one after the second batch
}

TEST_F(PresenceTest, IdleIsSentAtOnceAfterThreeMinutesInactive) {
  sign_in_token();
  {
    auto guard = social().lock_state();
    guard->inactive = true;
    // 179 s inactive is one second short of the three minutes, so the first heartbeat still says
    // idle is false.
    guard->inactive_since_ms = dori::clock::now_millis() - 179'000;
  }
  start();
  ASSERT_TRUE(eventually([&] { return server().count("GET", "/v1/social/poll") >= 3; }));
  // Three polls went by with one heartbeat: while the clock stands still and idle is unchanged,
  // polling alone sends no other.
  EXPECT_EQ(server().count("POST", "/v1/heartbeat"), 1u);
  EXPECT_EQ(sent("/v1/heartbeat").at(0).body, R"({"sessionToken":"session-1","idle":false})");
  // 179 s + 2 s = 181 s crosses the limit, and the change itself brings the second heartbeat.
  clock_.advance(2'000ms);
  ASSERT_TRUE(eventually([&] { return server().count("POST", "/v1/heartbeat") == 2; }));
  EXPECT_EQ(sent("/v1/heartbeat").at(1).body, R"({"sessionToken":"session-1","idle":true})");
}

TEST_F(PresenceTest, HeartbeatWithANullOgFlagFailsTheRound) {
  sign_in_token();
  server().route("POST", "/v1/heartbeat", Reply::json(R"({"ogEligible":null})"));
  start();
  ASSERT_TRUE(status_becomes("Can't reach the Dori server - retrying"));
  // The heartbeat comes before the first poll, so a round that fails on its reply never polls.
  EXPECT_EQ(server().count("GET", "/v1/social/poll"), 0u);
}

TEST_F(PresenceTest, StopEndsAWaitingLoopAtOnce) {
  // A blank address counts as the network being switched off, and the loop then waits instead of
  // ending.
  world_.serve_at("  ");
  start();
  ASSERT_TRUE(status_becomes("Dori Network is disabled in network.json"));
  const auto before = std::chrono::steady_clock::now();
  // The fake clock is not moved, so only the stop can end the wait; the time it takes is measured
  // on the real clock.
  stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_FALSE(social().lock_state()->connected);
}

TEST_F(PresenceTest, WindowActivityKeepsTheFirstInactiveTime) {
  clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::seconds(1000)));
  // Wall time 1000 s is 1,000,000 ms. The second call comes at 1,005,000 ms and must not overwrite
  // it, or idle time would start afresh with each repeat. Becoming active clears the flag but
  // leaves the old time.
  social().set_window_active(false);
  clock_.advance(5s);
  social().set_window_active(false);
  EXPECT_EQ(social().lock_state()->inactive_since_ms, 1'000'000);
  social().set_window_active(true);
  EXPECT_FALSE(social().lock_state()->inactive);
  EXPECT_EQ(social().lock_state()->inactive_since_ms, 1'000'000);
  const auto generation = social().lock_state()->generation;
  // The generation goes up by one even though no loop was started here.
  social().stop_presence();
  EXPECT_EQ(social().lock_state()->generation, generation + 1);
}

}  // namespace
}  // namespace dori_net::social::testing
