// Device code sign-in against loopback services, polling on the fake clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/net/auth/flow.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/signin_fixture.hpp"

namespace {

namespace flow = dori_net::auth::flow;
using dori::testsupport::FakeClock;
using dori::testsupport::RecordedRequest;
using dori::testsupport::signin::Arrivals;
using dori::testsupport::signin::kDeviceCodePath;
using dori::testsupport::signin::kTokenPath;
using dori::testsupport::signin::kWentWrongSentence;
using dori::testsupport::signin::Reply;
using dori::testsupport::signin::Services;

// Adjacent raw strings join into one JSON object. The 900 s lifetime leaves ample room for the
// longest run polled on it here, which takes 50 s of fake time.
constexpr const char* kGrant =
    R"({"device_code":"dev-secret","user_code":"ABCD-EFGH","verification_uri":"https://microsoft.com/devicelogin",)"
    R"("expires_in":900,"interval":5})";

// Errors come with status 400 even while the user has simply not approved yet, so the client has
// to read the code in the body to tell waiting from failure. The code is pasted in unescaped and
// must not hold quotes or backslashes.
Reply pending(const char* code) { return Reply::json(std::string(R"({"error":")") + code + R"("})", 400); }

// Keeps what the prompt callback was given beside the outcome, so a test can check both after the
// flow has returned.
struct Attempt {
  flow::AuthResult<flow::MinecraftSession> result;
  std::vector<std::string> shown;
};

// The default argument is evaluated anew on each call, so a test that passes no client gets a
// fresh one for each sign-in.
Attempt run(const flow::SignInClient& client = flow::new_client()) {
  std::vector<std::string> shown;
  // The callback writes to a local by reference, so sign-in has to be finished with it before the
  // vector is moved into the Attempt below.
  auto result = flow::sign_in_with_device_code(client, [&](const std::string& code, const std::string& uri) {
    shown.push_back(code + " " + uri);
  });
  return Attempt{std::move(result), std::move(shown)};
}

TEST(SignInDeviceCode, PollsUntilApprovedAndSlowsDownWhenAsked) {
  Services services;
  // Once the token arrives, the flow goes on to Xbox, XSTS, login and profile, so success needs
  // those routes too.
  services.serve_chain();
  FakeClock clock;
  Arrivals polls;
  services.server.route("POST", kDeviceCodePath, Reply::json(kGrant));
  // The script for the token endpoint, one answer per poll: two kinds of "not yet", then the
  // tokens on the fifth poll.
  std::vector<Reply> answers = {pending("authorization_pending"), pending("slow_down"), pending("slow_down"),
                                pending("authorization_pending"),
                                Reply::json(R"({"access_token":"ms-token","refresh_token":"ms-refresh"})")};
  std::size_t next = 0;
  services.server.route("POST", kTokenPath, [&](const RecordedRequest&) {
    polls.note();
    // The index stops at the last answer: a sixth poll would have next at 5, and min(5, 4) repeats
    // the token answer instead of reading past the end.
    return answers[std::min(next++, answers.size() - 1)];
  });

  Attempt outcome = run();
  ASSERT_TRUE(outcome.result.ok()) << outcome.result.error().message;
  // One entry means the prompt ran once, however many polls followed.
  EXPECT_EQ(outcome.shown, std::vector<std::string>{"ABCD-EFGH https://microsoft.com/devicelogin"});
  // Five polls leave four gaps. The first pending answer keeps the 5 s interval, each slow_down
  // adds 5 s (10 s, then 15 s), and the last pending answer shows that the longer interval stays
  // in force.
  EXPECT_EQ(polls.gaps_ms(), (std::vector<long long>{5000, 10000, 15000, 15000}));
  EXPECT_EQ(outcome.result->uuid, "0123abcd");
  EXPECT_EQ(outcome.result->username, "Steve");
  EXPECT_EQ(outcome.result->minecraft_access_token, "mc-token");
  // The refresh token comes from the Microsoft answer, while the three values above come from the
  // routes of serve_chain.
  EXPECT_EQ(outcome.result->microsoft_refresh_token, "ms-refresh");

  auto log = services.server.requests();
  // Guards the two indexed reads below; a shorter log ends the test here.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].path, kDeviceCodePath);
  // Bodies are compared whole, so the order of the fields counts as well. The space between the
  // two scopes is sent as a plus sign.
  EXPECT_EQ(log[0].body, "client_id=00000000-0000-0000-0000-000000000000&scope=XboxLive.signin+offline_access");
  EXPECT_EQ(log[1].body,
            "grant_type=urn:ietf:params:oauth:grant-type:device_code&client_id=00000000-0000-0000-0000-000000000000"
            "&device_code=dev-secret");
}

TEST(SignInDeviceCode, PollIntervalFollowsTheGrant) {
  struct Case {
    const char* interval;  // JSON text, or nullptr for none
    long long first_poll_ms;
  };
  // Intervals below 2 s are raised to 2 s. A number inside a JSON string is read as that number,
  // while a missing or unreadable interval becomes 5 s.
  const Case cases[] = {{"0", 2000}, {"1", 2000}, {nullptr, 5000}, {"7", 7000}, {"\"7\"", 7000}, {"\"soon\"", 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval ? c.interval : "missing");
    Services services;
    FakeClock clock;
    Arrivals arrivals;
    std::string grant = R"({"device_code":"d","user_code":"u","verification_uri":"v","expires_in":60)";
    // For the nullptr case the key is left out altogether, which is not the same as sending a JSON
    // null.
    if (c.interval) grant += std::string(R"(,"interval":)") + c.interval;
    grant += "}";
    services.server.route("POST", kDeviceCodePath, [&](const RecordedRequest&) {
      // The grant request is noted in the same list as the poll, so the first gap is the wait
      // between receiving the code and asking for the token.
      arrivals.note();
      return Reply::json(grant);
    });
    services.server.route("POST", kTokenPath, [&](const RecordedRequest&) {
      arrivals.note();
      // Declining ends the flow at the first poll, which leaves two arrivals and hence exactly one
      // gap to compare.
      return pending("authorization_declined");
    });
    Attempt outcome = run();
    ASSERT_FALSE(outcome.result.ok());
    EXPECT_EQ(outcome.result.error().message, "Sign-in was declined.");
    EXPECT_EQ(arrivals.gaps_ms(), std::vector<long long>{c.first_poll_ms});
  }
}

TEST(SignInDeviceCode, PollAnswersThatEndTheFlow) {
  struct Case {
    Reply answer;
    const char* message;
    const char* detail;
  };
  // Expiry and refusal have sentences of their own and no detail. Another bare code gives the
  // general sentence with the code as detail, and a description moves into the message while the
  // detail keeps both. An answer with neither token nor error counts as unknown_error, and a token
  // of the wrong JSON type counts as absent.
  const Case cases[] = {
      {pending("expired_token"), "The sign-in code expired before it was approved.", ""},
      {pending("authorization_declined"), "Sign-in was declined.", ""},
      {Reply::json("{}"), kWentWrongSentence, "unknown_error"},
      {pending("bad_verification_code"), kWentWrongSentence, "bad_verification_code"},
      {Reply::json(R"({"error":"bad_verification_code","error_description":"AADSTS70019: code expired"})", 400),
       "Microsoft sign-in failed: AADSTS70019: code expired", "bad_verification_code: AADSTS70019: code expired"},
      {Reply::json(R"({"access_token":42})"), kWentWrongSentence, "Microsoft sign-in answer without \"access_token\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.body);
    Services services;
    FakeClock clock;
    services.server.route("POST", kDeviceCodePath, Reply::json(kGrant));
    services.server.route("POST", kTokenPath, c.answer);
    Attempt outcome = run();
    ASSERT_FALSE(outcome.result.ok());
    EXPECT_EQ(outcome.result.error().message, c.message);
    EXPECT_EQ(outcome.result.error().detail, c.detail);
    // The cancelled flag stays clear even when the user declined on the Microsoft page; it is set
    // when the client itself is cancelled.
    EXPECT_FALSE(outcome.result.error().cancelled);
    // One poll shows that none of these answers is taken as a reason to keep waiting.
    EXPECT_EQ(services.server.count("POST", kTokenPath), 1u);
  }
}

TEST(SignInDeviceCode, CodeExpiresWhileWaiting) {
  struct Case {
    int expires_in;
    std::size_t polls;
  };
  // A lifetime of 0 ends the flow before any poll. With 12 s and an interval of 5 s, polls fall at
  // 5 s and 10 s, and the wait begun at 10 s, still inside the lifetime, leads to a third.
  for (const auto& c : {Case{0, 0}, Case{12, 3}}) {
    SCOPED_TRACE(c.expires_in);
    Services services;
    FakeClock clock;
    services.server.route("POST", kDeviceCodePath,
                          Reply::json(R"({"device_code":"d","user_code":"u","verification_uri":"v","expires_in":)" +
                                      std::to_string(c.expires_in) + R"(,"interval":5})"));
    // The service itself never reports expiry here, so the message below has to come from the
    // client's own count of the lifetime.
    services.server.route("POST", kTokenPath, pending("authorization_pending"));
    Attempt outcome = run();
    ASSERT_FALSE(outcome.result.ok());
    EXPECT_EQ(outcome.result.error().message, "The sign-in code expired before it was approved.");
    EXPECT_EQ(services.server.count("POST", kTokenPath), c.polls);
  }
}

TEST(SignInDeviceCode, GrantProblems) {
  struct Case {
    Reply answer;
    const char* message;
    const char* detail;
  };
  // An error description is fit for the message shown to the user; anything else goes to the
  // detail under the general sentence. A status 200 answer that lacks a needed field is reported
  // by the name of that field.
  const Case cases[] = {
      {Reply::json(R"({"error":"invalid_client","error_description":"AADSTS7000218: no secret"})", 400),
       "Microsoft didn't hand out a sign-in code: AADSTS7000218: no secret", ""},
      // A bare code word, or an answer without either, is only the detail.
      {Reply::json(R"({"error":"unauthorized_client"})", 400), kWentWrongSentence,
       R"(Microsoft didn't hand out a sign-in code: {"error":"unauthorized_client"})"},
      {Reply::json(R"({"message":"odd"})"), kWentWrongSentence, R"(Microsoft didn't hand out a sign-in code: {"message":"odd"})"},
      // A half grant never shows its device code.
      {Reply::json(R"({"device_code":"dev-secret","message":"odd"})", 400), kWentWrongSentence,
       R"x(Microsoft didn't hand out a sign-in code: {"device_code":"<redacted>","message":"odd"})x"},
      {Reply::json(R"({"device_code":"d","user_code":"u","expires_in":900})"), kWentWrongSentence,
       "Microsoft sign-in answer without \"verification_uri\""},
      {Reply::json(R"({"device_code":"d","user_code":"u","verification_uri":"v"})"), kWentWrongSentence,
       "Microsoft sign-in answer without \"expires_in\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.body);
    Services services;
    FakeClock clock;
    services.server.route("POST", kDeviceCodePath, c.answer);
    Attempt outcome = run();
    ASSERT_FALSE(outcome.result.ok());
    EXPECT_EQ(outcome.result.error().message, c.message);
    EXPECT_EQ(outcome.result.error().detail, c.detail);
    // A failed grant must neither show the user a code nor start polling, even when the answer
    // held some of the fields.
    EXPECT_TRUE(outcome.shown.empty());
    EXPECT_EQ(services.server.count("POST", kTokenPath), 0u);
  }
}

TEST(SignInDeviceCode, TokenWithoutRefreshTokenStillSignsIn) {
  Services services;
  services.serve_chain();
  FakeClock clock;
  services.server.route("POST", kDeviceCodePath, Reply::json(kGrant));
  services.server.route("POST", kTokenPath, Reply::json(R"({"access_token":"ms-token"})"));
  Attempt outcome = run();
  ASSERT_TRUE(outcome.result.ok()) << outcome.result.error().message;
  // The refresh token is optional in the session, so its absence must come out as an empty
  // optional and not as a failed sign-in.
  EXPECT_FALSE(outcome.result->microsoft_refresh_token.has_value());
}

TEST(SignInDeviceCode, CancelEndsTheWaitBeforeTheNextPoll) {
  Services services;
  FakeClock clock;
  services.server.route("POST", kDeviceCodePath, Reply::json(kGrant));
  // If the cancel were missed, this route would answer the polls, and the count at the end would
  // show them.
  services.server.route("POST", kTokenPath, pending("authorization_pending"));
  // The client is named here because the callback has to cancel the same one that is signing in.
  const auto client = flow::new_client();
  // The callback runs before the first wait, so the cancel is already set when the flow would
  // begin to wait, and the token endpoint is not asked at all.
  auto result = flow::sign_in_with_device_code(client, [&](const std::string&, const std::string&) {
    flow::cancel(client);  // the page's Cancel, pressed while the code shows
  });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "Sign-in interrupted.");
  EXPECT_TRUE(result.error().cancelled);
  EXPECT_EQ(services.server.count("POST", kTokenPath), 0u);
}

}  // namespace
