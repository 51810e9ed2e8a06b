// Sign-in client: token request retries, answers and failures, cancel,
// identity-platform error sentences and the missing client id.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "dori/net/auth/flow.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/testsupport/signin_fixture.hpp"

namespace {

namespace flow = dori_net::auth::flow;
using dori::testsupport::FakeClock;
using dori::testsupport::RecordedRequest;
using dori::testsupport::signin::Arrivals;
using dori::testsupport::signin::kTroubleSentence;
using dori::testsupport::signin::kWentWrongSentence;
using dori::testsupport::signin::Reply;
using dori::testsupport::signin::Services;


Reply with_retry_after(Reply reply, const char* value) {
  reply.headers.emplace_back("Retry-After", value);
  return reply;
}

TEST(SignInTokenRequest, RetriesBusyAnswersWithBackoffOrRetryAfter) {
  struct Case {
    const char* name;
    const char* retry_after;  // nullptr: no header
    std::vector<long long> gaps;
    int reported;
  };
  const Case cases[] = {
      {"no header", nullptr, {1200, 3500}, -1},
      {"capped at 10 s", "30", {10000, 10000}, 30},
      {"spaces and sign", " +2 ", {2000, 2000}, 2},
      {"zero keeps the backoff", "0", {1200, 3500}, 0},
      {"not a number", "soon", {1200, 3500}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Services services;
    FakeClock clock;
    Arrivals arrivals;
    services.server.route("POST", "/busy", [&](const RecordedRequest&) {
      arrivals.note();
      Reply reply = Reply::json("{}", 429);
      return c.retry_after ? with_retry_after(reply, c.retry_after) : reply;
    });
    const std::string url = services.server.url("/busy");
    auto answer = flow::post_form(flow::new_client(), url, "a=b");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().message, kTroubleSentence);
    EXPECT_EQ(answer.error().detail, "HTTP 429 from " + url + ": {}");
    EXPECT_EQ(answer.error().retry_after_seconds, c.reported);
    EXPECT_FALSE(answer.error().cause.has_value());
    EXPECT_EQ(arrivals.gaps_ms(), c.gaps);
  }
}

TEST(SignInTokenRequest, ServerErrorThenSuccessGivesTheAnswer) {
  Services services;
  FakeClock clock;
  services.server.sequence("POST", "/flaky", {Reply::text("down", 503), Reply::json(R"({"ok":1})")});
  auto answer = flow::post_form(flow::new_client(), services.server.url("/flaky"), "a=b");
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(answer.value(), flow::Answer::parse(R"({"ok":1})"));
  EXPECT_EQ(services.server.count("POST", "/flaky"), 2u);
}

TEST(SignInTokenRequest, ClientErrorsAreAnswersOnlyWithAnErrorKey) {
  Services services;
  FakeClock clock;
  services.server.route("POST", "/pending", Reply::json(R"({"error":"authorization_pending"})", 400));
  services.server.route("POST", "/plain", Reply::text("bad request", 400));
  services.server.route("POST", "/notjson", Reply::text("<html>", 200));
  const auto client = flow::new_client();

  auto pending = flow::post_form(client, services.server.url("/pending"), "a=b");
  ASSERT_TRUE(pending.ok());
  EXPECT_EQ(pending.value()["error"], "authorization_pending");

  const std::string plain_url = services.server.url("/plain");
  auto plain = flow::post_form(client, plain_url, "a=b");
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.error().message, kWentWrongSentence);
  EXPECT_EQ(plain.error().detail, "HTTP 400 from " + plain_url + ": bad request");
  EXPECT_EQ(services.server.count("POST", "/plain"), 1u);  // not retried

  // An error page of any size gives a detail of a few lines, for the log.
  const std::string page(100'000, 'x');
  services.server.route("POST", "/page", Reply::text(page, 400));
  const std::string page_url = services.server.url("/page");
  auto paged = flow::post_form(client, page_url, "a=b");
  ASSERT_FALSE(paged.ok());
  const std::string head = "HTTP 400 from " + page_url + ": ";
  EXPECT_EQ(paged.error().detail, head + page.substr(0, 2000 - head.size()) + "\u2026") << "2,000 characters kept";

  auto not_json = flow::post_form(client, services.server.url("/notjson"), "a=b");
  ASSERT_TRUE(not_json.ok());
  EXPECT_TRUE(not_json.value().is_object());
  EXPECT_TRUE(not_json.value().empty());
}

TEST(SignInTokenRequest, DeeplyNestedAnswerReadsAsAnEmptyObject) {
  Services services;
  services.server.route("POST", "/deep",
                        Reply::json(dori::testsupport::deep_member("error", dori::testsupport::kDeepLevels)));
  dori::testsupport::run_on_worker([&] {
    auto answer = flow::post_form(flow::new_client(), services.server.url("/deep"), "a=b");
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_TRUE(answer.value().is_object());
    EXPECT_TRUE(answer.value().empty());
  });
}

TEST(SignInTokenRequest, TransportFailureNamesTheHostAndKeepsTheCause) {
  Services services;
  FakeClock clock;
  std::string url;
  {
    dori::testsupport::FixtureServer closed;
    url = closed.url("/gone");
  }
  auto answer = flow::post_form(flow::new_client(), url, "a=b");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message, "Network error talking to 127.0.0.1");
  EXPECT_TRUE(answer.error().cause.has_value());
  EXPECT_EQ(answer.error().retry_after_seconds, -1);
  EXPECT_EQ(clock.sleeps_ms().empty(), false);  // retried after waiting
}

TEST(SignInTokenRequest, FormAndJsonRequestsCarryTheirHeaders) {
  Services services;
  FakeClock clock;
  services.server.route("POST", "/echo", Reply::json("{}"));
  const auto client = flow::new_client();
  ASSERT_TRUE(flow::post_form(client, services.server.url("/echo"), "x=1&y=2").ok());
  ASSERT_TRUE(flow::post_json(client, services.server.url("/echo"), dori_core::Json{{"b", 1}, {"a", "\u2028"}}).ok());
  auto log = services.server.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(log[0].body, "x=1&y=2");
  EXPECT_EQ(log[1].header("Content-Type"), "application/json");
  EXPECT_EQ(log[1].header("Accept"), "application/json");
  EXPECT_EQ(log[1].body, R"({"b":1,"a":"\u2028"})");
}

TEST(SignInCancel, EndsWaitsAndAnswersOfEveryCopy) {
  Services services;
  FakeClock clock;
  const auto client = flow::new_client();
  const auto copy = client;
  EXPECT_FALSE(flow::wait_or_cancel(client, std::chrono::milliseconds(50)).has_value());

  // Cancelled while the server answers: the answer is dropped, no retry follows.
  services.server.route("POST", "/slow", [&](const RecordedRequest&) {
    flow::cancel(copy);
    return Reply::text("down", 500);
  });
  auto answer = flow::post_form(client, services.server.url("/slow"), "a=b");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message, "Sign-in interrupted.");
  EXPECT_TRUE(answer.error().cancelled);
  EXPECT_EQ(services.server.count("POST", "/slow"), 1u);

  auto waited = flow::wait_or_cancel(client, std::chrono::hours(1));
  ASSERT_TRUE(waited.has_value());
  EXPECT_TRUE(waited->cancelled);
  EXPECT_TRUE(client.cancelled());
}

TEST(SignInCancel, WakesAWaitInProgress) {
  FakeClock clock;
  const auto client = flow::new_client();
  std::size_t slices_after_cancel = 0;
  std::thread canceller([&] {
    // Once the wait has begun: it sleeps in slices of the process clock.
    EXPECT_TRUE(dori::testsupport::eventually([&] { return !clock.sleeps_ms().empty(); }));
    flow::cancel(client);
    slices_after_cancel = clock.sleeps_ms().size();
  });
  auto waited = flow::wait_or_cancel(client, std::chrono::hours(1));
  canceller.join();
  ASSERT_TRUE(waited.has_value());
  EXPECT_EQ(waited->message, "Sign-in interrupted.");
  // Seen at the end of the slice under way, not at the end of the hour.
  EXPECT_LE(clock.sleeps_ms().size(), slices_after_cancel + 1);
}

TEST(SignInErrors, IdentityPlatformCodesBecomeSentences) {
  struct Case {
    const char* code;
    const char* description;
    const char* sentence;
  };
  const Case cases[] = {
      {"server_error", "x", kTroubleSentence},
      {"temporarily_unavailable", "", kTroubleSentence},
      {"access_denied", "", "Sign-in was cancelled in the browser."},
      {"consent_required", "", "Microsoft needs you to finish signing in in the browser - please try again."},
      {"interaction_required", "", "Microsoft needs you to finish signing in in the browser - please try again."},
      {"invalid_client", "  AADSTS700016: app not found \r\nTrace ID: 1", "Microsoft sign-in failed: AADSTS700016: app not found"},
      // A bare code word is no sentence.
      {"invalid_client", " \r\nsecond line", kWentWrongSentence},
      {"bad_code", "", kWentWrongSentence},
      {"Bad Code", "", "Microsoft sign-in failed: Bad Code"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flow::oauth_error_text(c.code, c.description), c.sentence) << c.code << " / " << c.description;
  }
}

TEST(SignInErrors, DebugFormListsTheFields) {
  flow::AuthError error = flow::cancellation_error();
  EXPECT_EQ(error.debug(),
            "AuthError { message: \"Sign-in interrupted.\", detail: \"\", cause: none, retry_after_seconds: -1, "
            "cancelled: true, no_loopback: false }");
  const flow::AuthError missing = flow::missing_key_error("uhs");
  EXPECT_EQ(missing.message, kWentWrongSentence);
  EXPECT_EQ(missing.detail, "Microsoft sign-in answer without \"uhs\"");
  EXPECT_EQ(missing.to_error().full(), std::string(kWentWrongSentence) + ": Microsoft sign-in answer without \"uhs\"")
      << "the detail behind the sentence, for a log";
}

TEST(SignInErrors, EveryFlowNeedsAClientId) {
  Services services("");
  FakeClock clock;
  const auto client = flow::new_client();
  bool shown = false;
  auto device = flow::sign_in_with_device_code(client, [&](const std::string&, const std::string&) { shown = true; });
  auto browser = flow::sign_in_with_browser(
      client, [&](const std::string&, bool) { shown = true; },
      [&](const std::string&) {
        shown = true;
        return dori::ok();
      });
  dori_net::auth::session::MinecraftSession account;
  account.microsoft_refresh_token = "refresh";
  auto refreshed = flow::refresh(account);
  for (const auto* result : {&device, &browser, &refreshed}) {
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error().message, dori_core::endpoints::kNoClientId);
  }
  EXPECT_FALSE(shown);
  EXPECT_TRUE(services.server.requests().empty());
}

}  // namespace
