// The voice control loop on the process clock the test owns, against the
// loopback service and voice relay: joining, the status line, keepalives,
// leaving on every condition, and the waits between attempts.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "dori/core/files/text.hpp"
#include "dori/core/log_file.hpp"
#include "dori/launcher/voice/capture.hpp"
#include "dori/net/voice/crypto.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/player_text.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/voice_relay.hpp"
#include "voice/fake_audio.hpp"
#include "voice/voice_stack.hpp"

namespace dori_launcher::voice {
namespace {

using namespace std::chrono_literals;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::VoiceRelay;
using dori_core::Json;
using testing::device;
using testing::FakeAudio;
using testing::VoiceStack;
namespace crypto = dori_net::voice::crypto;

// The launcher log in a temporary file while it lives.
class LogFile {
 public:
  // The path is process-wide state, so two of these must not overlap: the first to go would reset
  // the path for the other.
  LogFile() { dori_system::log::set_log_path(dir_ / "launcher.log"); }
  // The destructor's body runs before dir_ is destroyed, so logging has let go of the file by the
  // time its directory goes.
  ~LogFile() { dori_system::log::set_log_path({}); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  bool has(const std::string& text) const {
    // Lines may still be waiting to be written; without the flush a search could miss one that was
    // already logged.
    dori_system::log::flush();
    const std::filesystem::path file = dir_ / "launcher.log";
    // The file is missing while nothing has been logged, which counts as not found.
    return std::filesystem::exists(file) && dori::testsupport::read_file(file).find(text) != std::string::npos;
  }

 private:
  dori::testsupport::TempDir dir_;
};

// The loop's turns take 1 ms of real time, and a keepalive of a minute
// gives a liveness window of 900 turns: a loaded machine's late timing
// reply is not taken for a lost link.
class VoiceSession : public ::testing::Test {
 protected:
  // Devices are set here, ahead of start(), because FakeAudio's device fields are read under its
  // lock but written without it.
  VoiceSession() {
    audio_->default_input = device("Mic");
    audio_->default_output = device("Out");
    relay_.set_others(1);
    clock_.set_yield_time(1ms);
  }

  dori::testsupport::FixtureServer& server() { return world_.server(); }
  std::size_t leave_posts() { return server().count("POST", "/v1/voice/leave"); }
  std::size_t join_posts() { return server().count("POST", "/v1/voice/join"); }
  void start() { stack_.start(&clock_); }
  // Joins answered by `answer` (the relay's own by default); the loop is
  // told to stop at the `last` one, so the counts after it stay put.
  void answer_joins(std::size_t last, std::function<Reply(const RecordedRequest&)> answer = nullptr) {
    // The lock is held while the answer is made, so an `answer` must not call join_gaps() or lock
    // mutex_ itself. It also keeps counters inside the answers from being changed by two requests
    // at once.
    server().route("POST", "/v1/voice/join", [this, last, answer](const RecordedRequest& request) {
      const std::lock_guard lock(mutex_);
      join_times_.push_back(dori::clock::steady_now());
      // Set before the reply goes out, so the loop finds the stop when its join returns. With
      // `last` at 2, the first join runs normally and the second one is still answered but is the
      // final one.
      if (join_times_.size() >= last) stack_.voice->stop = true;
      return answer ? answer(request) : relay_.join(request);
    });
  }
  // The relay's reply with one change.
  std::function<Reply(const RecordedRequest&)> changed(std::function<void(Json&)> change) {
    // The relay handles the join first and keeps its own idea of the session; only the text sent
    // to the launcher differs. `change` is copied into the handler, so it may be a temporary at
    // the call.
    return [this, change](const RecordedRequest& request) {
      Reply reply = relay_.join(request);
      Json body = Json::parse(reply.body);
      change(body);
      reply.body = body.dump();
      return reply;
    };
  }
  // Seconds between the joins, in order.
  std::vector<double> join_gaps() {
    const std::lock_guard lock(mutex_);
    std::vector<double> out;
    // Starts at the second join, so no join or a single one gives an empty list. Joins at 0, 3 and
    // 9 s give 3 and 6.
    for (std::size_t i = 1; i < join_times_.size(); ++i) {
      out.push_back(std::chrono::duration<double>(join_times_[i] - join_times_[i - 1]).count());
    }
    return out;
  }
  bool in_voice() {
    // Waits for the prefix only, since the count of others and the milliseconds after it vary.
    // False means the wait ran out.
    return dori::testsupport::eventually([this] { return stack_.status().starts_with("In voice"); });
  }
  std::size_t packets(std::uint8_t type) { return relay_.count(type); }
  std::vector<std::uint8_t> state_flags() {
    std::vector<std::uint8_t> out;
    // One entry for each state packet the relay has recorded, oldest first, so back() is the state
    // last announced.
    for (const auto& p : relay_.packets())
      if (p.type == crypto::kState) out.push_back(p.payload.at(0));
    return out;
  }

  // Order matters here: the relay is built on this world's server, and the stack uses the world's
  // directory and the audio layer. Destruction runs backwards, so the stack goes before the relay,
  // the clock and the server it talks to.
  dori::testsupport::ServiceWorld world_;
  VoiceRelay relay_{world_.server(), 60000};
  dori::testsupport::FakeClock clock_;
  std::shared_ptr<FakeAudio> audio_ = std::make_shared<FakeAudio>();
  VoiceStack stack_{world_.data_dir(), "token-a", audio_};
  // Guards join_times_, which the route's handler appends to while the test may be reading it.
  std::mutex mutex_;
  std::vector<dori::clock::SteadyTime> join_times_;
};

TEST_F(VoiceSession, JoinsWithItsKeyAndShowsConnectingUntilTheFirstTimingReply) {
  std::string status_while_joining;
  // 99 is never reached, so the loop is not told to stop. The status is read inside the handler,
  // while the launcher is still waiting for its reply.
  answer_joins(99, [&](const RecordedRequest& request) {
    status_while_joining = stack_.status();
    return relay_.join(request);
  });
  start();
  ASSERT_TRUE(in_voice());
  EXPECT_EQ(status_while_joining, "Connecting...");
  EXPECT_TRUE(std::regex_match(stack_.status(), std::regex("In voice · 1 other · [0-9]+ ms"))) << stack_.status();

  const auto joins = relay_.joins();
  // A single join also shows that waiting for the first timing reply does not make the loop ask
  // again.
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].bearer, "token-a");
  const Json body = Json::parse(joins[0].body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"key", "kind", "flags"}));
  // 32 bytes make 11 groups of three, the last one padded, and each group is four characters: 44.
  EXPECT_EQ(body["key"].get<std::string>().size(), 44u);
  EXPECT_EQ(dori_core::files::decode_base64(body["key"].get<std::string>())->size(), 32u);
  EXPECT_EQ(body["kind"], "launcher");
  EXPECT_EQ(body["flags"], 0);
  const auto packets = relay_.packets();
  // The state is announced before anything else is sent, and the packet counter starts at 1, not
  // 0.
  EXPECT_EQ(packets.front().type, crypto::kState);
  EXPECT_EQ(packets.front().counter, 1u);
  EXPECT_EQ(packets.front().size, 37u);

  // The count in the status follows the relay during the session, without a new join, and the
  // wording changes from "other" to "others".
  relay_.set_others(3);
  ASSERT_TRUE(dori::testsupport::eventually([&] { return stack_.status().starts_with("In voice · 3 others · "); }));
}

TEST_F(VoiceSession, NoSecretReachesTheLogOrTheStatusLine) {
  ::testing::internal::CaptureStderr();
  // Filled by the handler and by the test. The test's own entry is added before the session is
  // ended, so the second join cannot be adding one at the same moment.
  std::vector<std::string> statuses;
  answer_joins(2, [&](const RecordedRequest& request) {
    statuses.push_back(stack_.status());
    return relay_.join(request);
  });
  start();
  ASSERT_TRUE(in_voice());
  statuses.push_back(stack_.status());
  // Ending the session brings about a second join, so the search also covers the removal, the wait
  // and a rejoin with a new session id.
  relay_.end_session(0, "");
  ASSERT_TRUE(stack_.status_is("Removed from voice chat"));
  stack_.wait_loop();
  statuses.push_back(stack_.status());
  // Must come before the capture is read: a line still queued would be missing from the text, and
  // a leak in it would go unnoticed.
  dori_core::flush_log();  // the console copies are written
  const std::string printed = ::testing::internal::GetCapturedStderr();

  std::vector<std::string> secrets = {"token-a", dori_core::files::encode_base64(relay_.public_key())};
  for (const auto& join : relay_.joins()) {
    // 16 hexadecimal digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(join.session));
    secrets.emplace_back(hex);
  }
  // The token, the relay's key and one session id for each of the two joins. A smaller list would
  // let the search pass without looking for everything.
  ASSERT_EQ(secrets.size(), 4u);
  for (const std::string& secret : secrets) {
    EXPECT_EQ(printed.find(secret), std::string::npos) << secret;
    for (const std::string& status : statuses) EXPECT_EQ(status.find(secret), std::string::npos) << status;
  }
}

TEST_F(VoiceSession, TheStatusAndTheStateByteTellMutedDeafenedAndNoMicrophone) {
  // Cleared before the start, so the loop never sees a microphone.
  audio_->default_input.reset();
  start();
  ASSERT_TRUE(dori::testsupport::eventually([&] { return stack_.status().ends_with(" ms · no microphone"); }));
  // The emptiness check comes first because back() on an empty vector is undefined. The check for
  // 7 further down can do without it, as a packet has been seen by then.
  ASSERT_TRUE(dori::testsupport::eventually([&] { return !state_flags().empty() && state_flags().back() == 4; }));
  // The line shows one condition at a time: muted replaces the missing microphone, and deafened
  // replaces muted.
  stack_.set_config([](VoiceConfig& c) { c.muted = true; });
  ASSERT_TRUE(dori::testsupport::eventually([&] { return stack_.status().ends_with(" ms · muted"); }));
  stack_.set_config([](VoiceConfig& c) { c.deafened = true; });
  ASSERT_TRUE(dori::testsupport::eventually([&] { return stack_.status().ends_with(" ms · deafened"); }));
  // The byte adds up what the line hides: 4 for the missing microphone is still in it, and muted
  // and deafened together make the other 3.
  ASSERT_TRUE(dori::testsupport::eventually([&] { return state_flags().back() == 7; }));
}

// The player reads that the network may block it; the port is in the log.
TEST_F(VoiceSession, AnUnreachableRelaySaysTheNetworkMayBlockItAndIsTriedAgain30SecondsLater) {
  const LogFile log;
  // The service still answers the join; what stays away is the relay's side of the UDP link. The
  // relay goes on recording what it receives, which is how the leave packet below can be counted.
  relay_.set_silent(true);
  answer_joins(2);
  start();
  ASSERT_TRUE(stack_.status_is("Voice chat couldn't connect - your network may block it"));
  stack_.wait_loop();
  EXPECT_TRUE(log.has("[WARN] [voice] nothing heard from the voice server: UDP port " +
                      std::to_string(relay_.udp_port())));
  // Giving up on a relay that was never heard still ends the session on both ways: a request to
  // the service and a packet to the relay.
  EXPECT_EQ(leave_posts(), 1u);
  EXPECT_EQ(packets(crypto::kLeave), 1u);
  // 8.2 s unheard (the first turn past 8 s), then 30 s.
  EXPECT_EQ(join_gaps(), std::vector<double>{38.2});
  const auto leave = server().requests();
  // The count above already proves there is one such request, so this loop cannot pass by finding
  // none.
  for (const auto& request : leave) {
    if (request.path == "/v1/voice/leave") {
      EXPECT_EQ(request.body, R"({"kind":"launcher"})");
    }
  }
}

TEST_F(VoiceSession, FailedJoinsBackOff3To30Seconds) {
  // Seven joins leave six gaps. The wait doubles from 3 s, and the step after 24 would be 48,
  // which the limit cuts to 30.
  answer_joins(7, [](const RecordedRequest&) { return Reply::json("{}", 500); });
  start();
  stack_.wait_loop();
  EXPECT_EQ(join_gaps(), (std::vector<double>{3, 6, 12, 24, 30, 30}));
  // The reply carries no error text, so the line is the launcher's own sentence for a failing
  // server.
  EXPECT_EQ(stack_.status(), "The Dori server is unavailable right now");
  EXPECT_FALSE(stack_.connected());
}

TEST_F(VoiceSession, RefusedJoinsWaitAMinuteAndTheBackOffStillGrows) {
  // Changed only inside the handler, which answer_joins runs under its lock.
  int calls = 0;
  answer_joins(5, [&calls](const RecordedRequest&) {
    ++calls;
    if (calls == 1) return Reply::json(R"({"error":"Too many joins"})", 429);
    if (calls == 2) return Reply::json(R"({"error":"Not in this party"})", 403);
    return Reply::json(R"({"error":"Voice is resting"})", 503);
  });
  start();
  stack_.wait_loop();
  // The 429 and the 403 each cost a minute but still count as failures. The third failure
  // therefore waits 3 s doubled twice, 12, and the fourth waits 24, instead of starting at 3.
  EXPECT_EQ(join_gaps(), (std::vector<double>{60, 60, 12, 24}));
  EXPECT_EQ(stack_.status(), "Voice is resting");
}

// The service's error codes are not sentences: the status line says one.
TEST_F(VoiceSession, AnErrorCodeFromTheServiceReadsAsASentence) {
  // The last case is the counterpart: text that already is a sentence passes through unchanged,
  // even with the same 404.
  const std::pair<std::string, std::string> cases[] = {{"not_found", "Voice chat isn't available right now."},
                                                       {"forbidden", "Voice chat isn't available right now."},
                                                       {"Not in this party", "Not in this party"}};
  for (const auto& c : cases) {
    // A fresh stack for each case, so no status or back-off is carried over from the one before.
    VoiceStack stack(world_.data_dir(), "token-b", audio_);
    server().route("POST", "/v1/voice/join", [&](const RecordedRequest&) {
      // Stopping at the first join leaves this reply's line as the final status, with no retry to
      // overwrite it.
      stack.voice->stop = true;
      return Reply::json(Json{{"error", c.first}}.dump(), 404);
    });
    stack.start(&clock_);
    stack.wait_loop();
    EXPECT_EQ(stack.status(), c.second) << c.first;
    EXPECT_FALSE(dori::testsupport::internal_word(stack.status())) << stack.status();
  }
  // The last handler holds references to the loop's `stack` and `c`, which are gone now, so it
  // must not stay on the route.
  server().route("POST", "/v1/voice/join", [this](const RecordedRequest& request) { return relay_.join(request); });
}

TEST_F(VoiceSession, ASuccessfulJoinStartsTheBackOffAgain) {
  int calls = 0;
  // Joins 1 and 2 fail, 3 succeeds, 4 fails and 5 ends the loop, which makes four gaps.
  answer_joins(5, [&](const RecordedRequest& request) {
    ++calls;
    if (calls == 3) return relay_.join(request);
    return Reply::json("{}", 500);
  });
  start();
  ASSERT_TRUE(in_voice());
  stack_.set_config([](VoiceConfig& c) { c.enabled = false; });
  // Waiting for the line makes sure the loop has seen the switch; turned back on at once, the
  // change could pass between two turns unnoticed.
  ASSERT_TRUE(stack_.status_is("Voice chat is off"));
  stack_.set_config([](VoiceConfig& c) { c.enabled = true; });
  stack_.wait_loop();
  const auto gaps = join_gaps();
  ASSERT_EQ(gaps.size(), 4u);
  EXPECT_EQ(gaps[0], 3);
  EXPECT_EQ(gaps[1], 6);
  // Without a reset this would be the third failure in a row and wait 12 s. The gap at index 2 is
  // not checked, because it depends on how long the test itself takes to switch voice off and on.
  EXPECT_EQ(gaps[3], 3) << "a failure after a join waits 3 s again";
}

TEST_F(VoiceSession, ALinkThatGoesQuietIsLostAndJoinedAgainAfterTheBackOff) {
  // Replaces the fixture's minute, so that the silence is noticed after far fewer turns.
  relay_.set_keepalive(2000);
  answer_joins(2);
  start();
  ASSERT_TRUE(in_voice());
  // Slow turns, so the test sees the line in the 3 s before the next join.
  clock_.set_yield_time(3ms);
  relay_.set_silent(true);
  EXPECT_TRUE(stack_.status_is("Voice connection lost - reconnecting"));
  // The second join still gets its answer, because the silence does not cover the service, and it
  // then stops the loop.
  stack_.wait_loop();
  EXPECT_EQ(leave_posts(), 0u) << "a lost link is not the user leaving";
  // The packet goes out all the same, so the relay can drop the old session, while the service is
  // told nothing.
  EXPECT_EQ(packets(crypto::kLeave), 1u);
  EXPECT_EQ(relay_.joins().size(), 2u);
}

// The player reads a sentence; what was wrong with the reply is in the log.
TEST_F(VoiceSession, RepliesThatAreNoHandshakeOrNoKeyReadAsASentence) {
  // Both decode as valid Base64 and fail later, at the key agreement, so they are logged with
  // another reason than text that does not decode.
  const std::string key31 = dori_core::files::encode_base64(std::vector<std::uint8_t>(31, 9));
  const std::string key33 = dori_core::files::encode_base64(std::vector<std::uint8_t>(33, 9));
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* logged;
  };
  // The range cases sit just outside what fits: 70000 is above the largest port, 65535, and a 1
  // with 16 zeros is 17 hexadecimal digits, the first value past 64 bits. The prefix and the minus
  // check that the whole text must be digits, not merely its start.
  const Case cases[] = {
      {"port 70000", [](Json& r) { r["port"] = 70000; }, "the join reply is no handshake"},
      {"negative port", [](Json& r) { r["port"] = -1; }, "the join reply is no handshake"},
      {"port as text", [](Json& r) { r["port"] = "25600"; }, "the join reply is no handshake"},
      {"session fg", [](Json& r) { r["session"] = "fg"; }, "the join reply is no handshake"},
      {"session with a prefix", [](Json& r) { r["session"] = "0x10"; }, "the join reply is no handshake"},
      {"session with a minus", [](Json& r) { r["session"] = "-10"; }, "the join reply is no handshake"},
      {"session past 64 bits", [](Json& r) { r["session"] = "1" + std::string(16, '0'); },
       "the join reply is no handshake"},
      {"session as a number", [](Json& r) { r["session"] = 12; }, "the join reply is no handshake"},
      {"no host", [](Json& r) { r.erase("host"); }, "the join reply is no handshake"},
      {"key not Base64", [](Json& r) { r["key"] = "not base64!"; }, "the join reply is no handshake"},
      {"key of 31 bytes", [key31](Json& r) { r["key"] = key31; }, "the relay's key gives no session keys"},
      {"key of 33 bytes", [key33](Json& r) { r["key"] = key33; }, "the relay's key gives no session keys"},
  };
  for (const Case& c : cases) {
    // A new file for each case: many cases expect the same warning, and one left by an earlier
    // case would satisfy the check.
    const LogFile log;
    VoiceStack stack(world_.data_dir(), "token-b", audio_);
    server().route("POST", "/v1/voice/join", [&](const RecordedRequest& request) {
      stack.voice->stop = true;
      // The handler is built and called on the spot, so the relay really opens a session that the
      // launcher then turns down.
      return changed(c.change)(request);
    });
    stack.start(&clock_);
    stack.wait_loop();
    EXPECT_EQ(stack.status(), "Voice chat isn't available right now.") << c.name;
    EXPECT_TRUE(log.has(std::string("[WARN] [voice] couldn't join: ") + c.logged)) << c.name;
    EXPECT_FALSE(stack.connected()) << c.name;
  }
  // Replaces the handler that refers to the loop's locals.
  server().route("POST", "/v1/voice/join", [this](const RecordedRequest& request) { return relay_.join(request); });
}

TEST_F(VoiceSession, KeepalivesComeFromTheReplyWithinBounds) {
  // Multiplying this to get the liveness window would wrap around, so the limit has to be applied
  // first.
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    // What the connection should hold after defaults and limits, not what the reply said.
    std::uint64_t keepalive_ms;
  };
  // A missing or mistyped value falls back to 2000 instead of failing the join, and numbers are
  // held between 200 and 60000: 0 becomes 200, 5000 stays. The last case is about the session id:
  // a leading plus is accepted, unlike the minus in the test above.
  const Case cases[] = {
      {"as the relay says", [](Json&) {}, 60000},
      {"absent", [](Json& r) { r.erase("keepalive"); }, 2000},
      {"not a number", [](Json& r) { r["keepalive"] = "5000"; }, 2000},
      {"5000", [](Json& r) { r["keepalive"] = 5000; }, 5000},
      {"0", [](Json& r) { r["keepalive"] = 0; }, 200},
      {"the largest", [huge](Json& r) { r["keepalive"] = huge; }, 60000},
      {"session with a plus", [](Json& r) { r["session"] = "+" + r["session"].get<std::string>(); }, 60000},
  };
  for (const Case& c : cases) {
    VoiceStack stack(world_.data_dir(), "token-b", audio_);
    server().route("POST", "/v1/voice/join", changed(c.change));
    stack.start(&clock_);
    // Heard within the window: the window did not overflow.
    ASSERT_TRUE(dori::testsupport::eventually([&] { return stack.status().starts_with("In voice"); })) << c.name;
    // Ending the loop does not leave the session, so the connection is still there to be read.
    stack.end_loop();  // the session stays as it is
    {
      // The connection is shared with the voice threads and has to be read under its mutex.
      const std::lock_guard lock(stack.voice->connection_mutex);
      ASSERT_TRUE(stack.voice->connection) << c.name;
      EXPECT_EQ(stack.voice->connection->keepalive_ms, c.keepalive_ms) << c.name;
    }
    // Ends this case's session before the next case changes the route.
    stack.stop();
  }
}

TEST_F(VoiceSession, TheRelayEndingTheSessionShowsItsReasonAndWaitsAMinute) {
  answer_joins(2);
  start();
  ASSERT_TRUE(in_voice());
  // Taken before the relay acts, so the measured wait can only come out longer than the real one
  // and the lower bound of 60 s holds.
  const dori::clock::SteadyTime kicked = dori::clock::steady_now();
  relay_.end_session(0, "Kicked");
  ASSERT_TRUE(stack_.status_is("Kicked"));
  stack_.wait_loop();
  EXPECT_EQ(leave_posts(), 0u);
  EXPECT_EQ(packets(crypto::kLeave), 0u) << "the session was over already";
  // join_times_ is read directly here, so the test takes the lock that join_gaps() would otherwise
  // take.
  const std::lock_guard lock(mutex_);
  ASSERT_EQ(join_times_.size(), 2u);
  // The packet takes a few turns to arrive and be seen.
  const double waited = std::chrono::duration<double>(join_times_[1] - kicked).count();
  EXPECT_GE(waited, 60);
  EXPECT_LE(waited, 65);
}

TEST_F(VoiceSession, AnEmptyEndReasonReadsRemovedFromVoiceChat) {
  start();
  ASSERT_TRUE(in_voice());
  // There is no reason to show, so the launcher's own sentence takes its place instead of a blank
  // line.
  relay_.end_session(0, "");
  EXPECT_TRUE(stack_.status_is("Removed from voice chat"));
}

// A game in the running-games list for as long as it lives.
struct ListedGame {
  // The member declared further down is initialised before this body runs, so `game` is already
  // set here.
  ListedGame() {
    game->id = "voice-test-game";
    dori_system::game::add_running_game(game);
  }
  // The list belongs to the process: a game left in it would keep the voice from every later test.
  ~ListedGame() { dori_system::game::remove_running_game(game->id); }
  ListedGame(const ListedGame&) = delete;
  ListedGame& operator=(const ListedGame&) = delete;
  std::shared_ptr<dori_system::game::RunningGame> game = std::make_shared<dori_system::game::RunningGame>(
      "/nonexistent", std::make_shared<dori_system::game::GameProcess>(999999));
};

TEST_F(VoiceSession, ARunningGameTakesTheVoiceUntilItEnds) {
  start();
  ASSERT_TRUE(in_voice());
  // Added while in voice, so the loop has to give up a session it already holds, not merely
  // refrain from joining.
  ListedGame listed;
  const auto& game = listed.game;
  EXPECT_TRUE(stack_.status_is("The game has the voice while it runs"));
  // Waited for, since the status can change before the request has been counted.
  EXPECT_TRUE(dori::testsupport::eventually([&] { return leave_posts() == 1; }));
  EXPECT_EQ(packets(crypto::kLeave), 1u);
  EXPECT_FALSE(stack_.connected());
  // What counts is whether the process is running, not whether the game is in the list. The game
  // stays listed until the end of the test, and the voice comes back regardless.
  game->process->record_exit(0);  // ended, still listed
  EXPECT_TRUE(in_voice());
  EXPECT_EQ(relay_.joins().size(), 2u);
}

TEST_F(VoiceSession, EachMissingConditionHasItsLineAndNoJoin) {
  struct Case {
    const char* name;
    // Runs before the loop starts, so its first turn already sees the condition missing.
    std::function<void(VoiceStack&)> set_up;
    const char* status;
  };
  // The members case is an object with two entries: counting entries alone would take it for a
  // party of two.
  const Case cases[] = {
      {"a party of one", [](VoiceStack& s) { s.set_party(1); }, "Join a party and you're in voice"},
      {"no party", [](VoiceStack& s) { s.social->lock_state()->party.reset(); }, "Join a party and you're in voice"},
      {"members not a list",
       [](VoiceStack& s) { s.social->lock_state()->party = Json{{"members", {{"a", 1}, {"b", 2}}}}; },
       "Join a party and you're in voice"},
      {"signed out", [](VoiceStack& s) { s.sign_out(); }, "Sign in to use voice chat"},
      {"voice off", [](VoiceStack& s) { s.set_config([](VoiceConfig& c) { c.enabled = false; }); },
       "Voice chat is off"},
      {"voice off beats the rest",
       [](VoiceStack& s) {
         // Three conditions are missing at once, which fixes the order: the player's own switch is
         // reported before the sign-in and the party.
         s.set_party(1);
         s.sign_out();
         s.set_config([](VoiceConfig& c) { c.enabled = false; });
       },
       "Voice chat is off"},
  };
  for (const Case& c : cases) {
    VoiceStack stack(world_.data_dir(), "token-b", audio_);
    c.set_up(stack);
    stack.start(&clock_);
    EXPECT_TRUE(stack.status_is(c.status)) << c.name << ": " << stack.status();
    stack.stop();
  }
  // Counted once for all the cases, as they share the server.
  EXPECT_EQ(join_posts(), 0u);
}

TEST_F(VoiceSession, TheDemoHasNoVoice) {
  // Set before the start; the party and the token are in place, so the demo flag alone holds the
  // join back.
  stack_.social->lock_state()->fixture_mode = true;
  start();
  EXPECT_TRUE(stack_.status_is("Voice chat isn't available in the demo"));
  EXPECT_EQ(join_posts(), 0u);
}

TEST_F(VoiceSession, SwitchingVoiceOffLeavesWithinOneTurn) {
  start();
  ASSERT_TRUE(in_voice());
  stack_.set_config([](VoiceConfig& c) { c.enabled = false; });
  EXPECT_TRUE(stack_.status_is("Voice chat is off"));
  EXPECT_TRUE(dori::testsupport::eventually([&] { return leave_posts() == 1; }));
  EXPECT_EQ(packets(crypto::kLeave), 1u);
  {
    // Leaving also empties the member list, which other voice threads use under this mutex.
    const std::lock_guard lock(stack_.voice->members.mutex);
    EXPECT_TRUE(stack_.voice->members.members.empty());
  }
}

// The relay passes another member's Opus frames on with faults of the
// network; the member's queue holds what the receive rules keep.
TEST_F(VoiceSession, AMembersFramesThroughDuplicatesReplaysForgeriesLossAndReordering) {
  start();
  ASSERT_TRUE(in_voice());
  // One encoder for the whole run: it keeps state between frames, and the redundancy in one packet
  // describes the frame encoded before it. Frames must therefore be encoded in order, including
  // those the relay then drops.
  auto encoder = Encoder::create();
  ASSERT_TRUE(encoder);
  std::array<float, kFrameSamples> tone{};
  const auto frame = [&](std::uint32_t number) {
    for (std::size_t i = 0; i < tone.size(); ++i) {
      // The sample index runs on across frames, so the tone has no jump where one frame meets the
      // next.
      tone[i] = 0.3F * static_cast<float>(std::sin(0.0576 * static_cast<double>(number * kFrameSamples + i)));
    }
    const auto opus = encoder->encode(tone);
    std::vector<std::uint8_t> payload(16, 0x5A);
    // The frame number goes in with its highest byte first: 300 becomes 0, 0, 1, 44.
    for (int b = 0; b < 4; ++b) payload.push_back(static_cast<std::uint8_t>(number >> (24 - 8 * b)));
    payload.push_back(0);
    payload.insert(payload.end(), opus->begin(), opus->end());
    relay_.send(0, crypto::kMemberAudio, payload);
  };
  const auto queued = [&]() -> std::pair<std::size_t, std::optional<std::uint32_t>> {
    const std::lock_guard lock(stack_.voice->members.mutex);
    // The sixteen 0x5A bytes of the payload, written as hexadecimal, are the member's key in the
    // map.
    auto it = stack_.voice->members.members.find("5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a");
    // Before the first frame arrives there is no entry; an empty expected frame lets the wait
    // below simply go on.
    if (it == stack_.voice->members.members.end()) return {0, std::nullopt};
    return {it->second.queue.size(), it->second.expected_frame};
  };
  frame(0);
  frame(1);
  // The fault applies to what is sent next, so it has to be set before the frame it is meant for.
  relay_.fault_next(VoiceRelay::Fault::Duplicate);
  frame(2);
  relay_.fault_next(VoiceRelay::Fault::Replay);
  frame(3);
  frame(4);  // the copy of 3 follows it
  relay_.fault_next(VoiceRelay::Fault::FlipHeaderBit);
  frame(5);
  frame(6);  // 5 rebuilt from its redundancy
  // The next four packets, 7 to 10. Frame 11 carries redundancy for 10 at most, and the gap is too
  // long to fill, so none of the four adds samples.
  relay_.fault_next(VoiceRelay::Fault::Drop, 4);
  for (std::uint32_t f = 7; f <= 10; ++f) frame(f);
  frame(11);  // four lost: nothing to conceal
  relay_.fault_next(VoiceRelay::Fault::Reorder);
  frame(12);
  frame(13);  // 12 comes after it, late
  // Frame 13 is the last, so 14 is expected once it has been taken in.
  ASSERT_TRUE(dori::testsupport::eventually([&] { return queued().second == 14u; })) << queued().first;
  // Kept: 0 to 4, 5 rebuilt and 6, 11, 12 rebuilt and 13.
  EXPECT_EQ(queued().first, 10 * kFrameSamples);
}

TEST_F(VoiceSession, StopEndsTheLoopWithoutLeaving) {
  start();
  ASSERT_TRUE(in_voice());
  stack_.end_loop();
  EXPECT_TRUE(stack_.connected());
  EXPECT_EQ(packets(crypto::kLeave), 0u);
  EXPECT_EQ(leave_posts(), 0u);

  // The shutdown's leave: one leave packet, the service told, the threads end.
  const std::uint64_t generation = stack_.voice->generation;
  leave(stack_.voice, true);
  EXPECT_FALSE(stack_.connected());
  EXPECT_EQ(stack_.voice->generation, generation + 1);
  // The packet is waited for because it travels over UDP and is counted when the relay gets it;
  // the request is already answered when the call returns.
  EXPECT_TRUE(dori::testsupport::eventually([&] { return packets(crypto::kLeave) == 1; }));
  EXPECT_EQ(leave_posts(), 1u);
}

TEST_F(VoiceSession, AfterTheShutdownsLeaveTheLoopJoinsNoMore) {
  start();
  ASSERT_TRUE(in_voice());
  // The stop has to come before the leave: a loop still allowed to run would find itself without a
  // session and join again.
  stack_.voice->stop = true;
  leave(stack_.voice, true);
  stack_.wait_loop();
  EXPECT_FALSE(stack_.connected());
  EXPECT_EQ(relay_.joins().size(), 1u);
}

// The exit's end of voice on the process's own clock, with the control loop
// on "dori-voice" as the launcher starts it: when `end` returns no voice
// thread runs any more, so none outlives the process's exit handlers.
class VoiceExit : public ::testing::Test {
 protected:
  // No fake clock here: deadlines passed to `end` are real time.
  VoiceExit() {
    audio_->default_input = device("Mic");
    audio_->default_output = device("Out");
    relay_.set_others(1);
  }
  ~VoiceExit() override {
    // A failed check still ends the threads before the relay goes.
    (void)end(stack_.voice, std::chrono::steady_clock::now() + dori::testsupport::kGenerousWait);
  }

  // Ends voice; whether every voice thread had returned, read as it returns.
  bool ended_with_no_thread() {
    // Called without the lock, which is taken afterwards for reading the two thread fields. They
    // are checked as well as the result, so a true from `end` with a thread still counted fails
    // the test.
    const bool ended = end(stack_.voice, std::chrono::steady_clock::now() + dori::testsupport::kGenerousWait);
    const std::lock_guard lock(stack_.voice->threads_mutex);
    return ended && !stack_.voice->loop_running && stack_.voice->session_threads == 0;
  }
  std::size_t leave_posts() { return world_.server().count("POST", "/v1/voice/leave"); }
  bool streams_closed() {
    // FakeAudio returns a stream only while its handle lives, so null means closed or never
    // opened. A test that wants to prove closing must first see a stream open.
    return audio_->open_stream(Direction::Input) == nullptr && audio_->open_stream(Direction::Output) == nullptr;
  }

  dori::testsupport::ServiceWorld world_;
  VoiceRelay relay_{world_.server(), 60000};
  std::shared_ptr<FakeAudio> audio_ = std::make_shared<FakeAudio>();
  VoiceStack stack_{world_.data_dir(), "token-a", audio_};
};

TEST_F(VoiceExit, TheLoopAndTheSessionsThreadsHaveEndedAndTheSessionIsLeftOnce) {
  world_.server().route("POST", "/v1/voice/join", [this](const RecordedRequest& r) { return relay_.join(r); });
  ASSERT_TRUE(start_loop(stack_.voice));
  ASSERT_TRUE(dori::testsupport::eventually([&] { return stack_.status().starts_with("In voice"); }));
  // Without this wait the exit could come before the microphone was opened, and the check for
  // closed streams would prove nothing.
  ASSERT_TRUE(dori::testsupport::eventually([&] { return audio_->open_stream(Direction::Input) != nullptr; }));

  EXPECT_TRUE(ended_with_no_thread()) << "a voice thread outlived the exit's end of voice";
  EXPECT_TRUE(streams_closed()) << "the devices' streams are closed before the exit goes on";
  EXPECT_FALSE(stack_.connected());
  EXPECT_EQ(leave_posts(), 1u);
  EXPECT_TRUE(dori::testsupport::eventually([&] { return relay_.count(crypto::kLeave) == 1; }));
  EXPECT_EQ(relay_.joins().size(), 1u);
}

TEST_F(VoiceExit, AJoinUnderWayAtTheExitLandsAndIsLeftBeforeEndReturns) {
  // The service answers the join only once the exit has begun.
  const auto asked = std::make_shared<std::atomic<bool>>(false);
  world_.server().route("POST", "/v1/voice/join", [this, asked](const RecordedRequest& r) {
    asked->store(true);
    // Holds the join open until `end` has set the stop, which forces the order: join asked, exit
    // begun, session granted.
    EXPECT_TRUE(dori::testsupport::eventually([&] { return stack_.voice->stop.load(); }));
    return relay_.join(r);
  });
  ASSERT_TRUE(start_loop(stack_.voice));
  ASSERT_TRUE(dori::testsupport::eventually([&] { return asked->load(); }));

  EXPECT_TRUE(ended_with_no_thread()) << "a voice thread outlived the exit's end of voice";
  EXPECT_FALSE(stack_.connected()) << "the session joined after the stop was left";
  EXPECT_TRUE(streams_closed());
  // The late session is given back before `end` returns: one leave, although the loop had been
  // told to stop before it ever had a connection.
  EXPECT_EQ(leave_posts(), 1u);
}

TEST_F(VoiceExit, WithoutALoopTheSessionIsStillLeftAndALoopStuckPastTheDeadlineIsReported) {
  // The fixture's loop was never started, yet the service is still told once. That request is the
  // 1 in the counts below.
  EXPECT_TRUE(ended_with_no_thread());
  EXPECT_EQ(leave_posts(), 1u);

  // A loop held in a join past the deadline: `end` says so, and leaves
  // nothing behind the loop's back.
  const auto asked = std::make_shared<std::atomic<bool>>(false);
  const auto answer = std::make_shared<std::atomic<bool>>(false);
  // A stack of its own, because voice on the fixture's stack has already been ended.
  VoiceStack held(world_.data_dir(), "token-b", audio_);
  world_.server().route("POST", "/v1/voice/join", [this, asked, answer](const RecordedRequest& r) {
    asked->store(true);
    EXPECT_TRUE(dori::testsupport::eventually([&] { return answer->load(); }));
    return relay_.join(r);
  });
  ASSERT_TRUE(start_loop(held.voice));
  ASSERT_TRUE(dori::testsupport::eventually([&] { return asked->load(); }));
  // The handler is still waiting for `answer`, so the loop cannot return within 50 ms and `end`
  // must give up at its deadline.
  EXPECT_FALSE(end(held.voice, std::chrono::steady_clock::now() + 50ms));
  EXPECT_EQ(leave_posts(), 1u) << "no leave while the loop still runs";
  // Lets the join finish, so that the second `end` finds a loop that can stop.
  answer->store(true);
  EXPECT_TRUE(end(held.voice, std::chrono::steady_clock::now() + dori::testsupport::kGenerousWait));
  EXPECT_FALSE(held.connected());
  // One from the stack without a loop and one from this one: the call that timed out added none.
  EXPECT_EQ(leave_posts(), 2u);
}

}  // namespace
}  // namespace dori_launcher::voice
