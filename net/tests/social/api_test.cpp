// The two request paths to the service and the sentences of failed social
// requests.

#include "dori/net/social/api.hpp"

#include "dori/core/network/network.hpp"
#include "social_fixture.hpp"

namespace dori_net::social::testing {
namespace {

using namespace std::chrono_literals;
using dori_core::Json;

using RequestPathTest = SocialTest;

// Each path is tried signed out, and the store path again after the sign-in. Signed out, the store
// path leaves the Authorization header out altogether, while the social path sends the literal
// text "Bearer null".
TEST_F(RequestPathTest, StorePathSendsTheTokenOnlyWhileSignedInSocialPathSendsNull) {
  server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1})"));
  server().route("GET", "/v1/x", Reply::json("{}"));
  ASSERT_TRUE(api::get(store(), "/v1/store/wallet"));
  ASSERT_TRUE(api::get_with_timeout(social(), "/v1/x", 5s));
  sign_in_token("t-1");
  ASSERT_TRUE(api::get(store(), "/v1/store/wallet"));

  auto store_sent = sent("/v1/store/wallet");
  ASSERT_EQ(store_sent.size(), 2u);
  EXPECT_EQ(store_sent[0].headers.count("Authorization"), 0u);
  EXPECT_EQ(store_sent[0].header("Accept"), "application/json");
  EXPECT_EQ(store_sent[1].header("Authorization"), "Bearer t-1");
  EXPECT_EQ(sent("/v1/x").at(0).header("Authorization"), "Bearer null");
}

// Any reply but a JSON object with a good status becomes one sentence for the player plus the HTTP
// status. A 401 has its own sentence, whatever error text came with it. Otherwise a readable error
// text is passed on, and a number or a code word such as "not_found" gives way to the sentence for
// the status. A 200 that holds a list counts as an unreachable server, with status 0.
TEST_F(RequestPathTest, StoreReplyRules) {
  struct Case {
    const char* name;
    Reply reply;
    std::string message;
    std::uint16_t status;
  };
  const Case cases[] = {
      {"401 with an error text", Reply::json(R"({"error":"nope"})", 401), "Sign in to use Dori Coins", 401},
      {"500 with html", Reply::text("<html>", 500), "The Dori server is unavailable right now", 500},
      {"error as a number", Reply::json(R"({"error":5})", 409), "The Dori server turned that down", 409},
      {"a code word", Reply::json(R"({"error":"not_found"})", 404), "The Dori server turned that down", 404},
      {"a sentence", Reply::json(R"({"error":"Not enough coins"})", 402), "Not enough coins", 402},
      {"200 with a list", Reply::json("[]"), "Couldn't reach the Dori server", 0},
  };
  for (const auto& c : cases) {
    // Each turn puts its reply in place of the previous one on the same path.
    server().route("POST", "/v1/p", c.reply);
    auto got = api::post_json(store(), "/v1/p", Json{{"b", 1}, {"a", 2}});
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().message, c.message) << c.name;
    EXPECT_EQ(got.error().status, c.status) << c.name;
  }
  const auto posted = sent("/v1/p").at(0);
  // The keys go out in the order they were written, "b" before "a", and are not sorted.
  EXPECT_EQ(posted.body, R"({"b":1,"a":2})");
  EXPECT_EQ(posted.header("Content-Type"), "application/json");

  // An address of blanks only means the server is turned off. The store path names the launcher
  // settings in its sentence and the social path does not.
  world_.serve_at("  ");
  auto off = api::get(store(), "/v1/p");
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error().message, "The Dori server is turned off in the launcher settings");
  auto social_off = api::get_with_timeout(social(), "/v1/p", 5s);
  ASSERT_FALSE(social_off);
  EXPECT_EQ(social_off.error().text(), "The Dori server is turned off");
}

// Plain http to a host outside the machine is refused before anything is sent, with the same
// sentence as a server that is turned off.
TEST_F(RequestPathTest, AnAddressThatIsNotHttpsIsRefusedExceptLoopback) {
  world_.serve_at("http://example.invalid");
  auto got = api::get(store(), "/v1/store/wallet");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "The Dori server is turned off in the launcher settings");
  EXPECT_TRUE(server().requests().empty());
  for (const char* address : {"https://x.example", "http://127.0.0.1:1", "http://localhost:8", "http://[::1]:9",
                              "HTTP://LOCALHOST"}) {
    // Plain http passes for the loopback hosts, with or without a port, and the case of the
    // letters does not matter.
    EXPECT_TRUE(dori_core::network::is_secure_address(address)) << address;
  }
  for (const char* address : {"http://128.0.0.1", "http://127.0.0.1.evil.example", "http://localhost.example",
                              "http://user@evil.example", "ftp://127.0.0.1", "https://"}) {
    // The host is compared as a whole: "127.0.0.1.evil.example" merely begins like a loopback
    // address, and what stands before "@" is not the host. An https address without a host fails
    // as well.
    EXPECT_FALSE(dori_core::network::is_secure_address(address)) << address;
  }
}

// While the tour is on, store requests are answered from built-in samples. An admin token or
// `real_store` sends the reports request to the server after all.
TEST_F(RequestPathTest, TourSamplesAnswerWithoutTheServer) {
  core_->tour.on = true;
  core_->tour.owned = {"a", "b"};
  auto wallet = api::get(store(), "/v1/store/wallet");
  ASSERT_TRUE(wallet);
  const auto& owned = (*wallet)["owned"];
  ASSERT_GE(owned.size(), 2u);
  // The tour's owned ids are added after those of the sample, so "a" and "b" are the last two
  // whatever the sample lists.
  EXPECT_EQ(owned[owned.size() - 2], "a");
  EXPECT_EQ(owned.back(), "b");
  auto reports = api::get(store(), "/v1/admin/reports");  // no admin token: the login-rewards sample
  ASSERT_TRUE(reports);
  EXPECT_EQ((*reports)["onlineMinutes"], 42);
  auto staff = api::get(store(), "/v1/admin/cosmetics");
  ASSERT_TRUE(staff);
  EXPECT_EQ((*staff)["featured"], "");
  EXPECT_TRUE((*staff)["collections"].empty());
  EXPECT_TRUE((*staff)["bundles"][0]["items"].empty());
  EXPECT_TRUE(server().requests().empty());

  // With an admin token the same path leaves the samples and reaches the server, carrying the
  // token in its own header.
  core_->admin_token = "admin";
  server().route("GET", "/v1/admin/reports", Reply::json("{}"));
  ASSERT_TRUE(api::get(store(), "/v1/admin/reports"));
  EXPECT_EQ(sent("/v1/admin/reports").at(0).header("X-Dori-Admin-Token"), "admin");

  core_->tour.real_store = true;
  ASSERT_TRUE(api::get(store(), "/v1/admin/reports"));
  // With `real_store` on, the second request goes out without the admin header, although
  // `admin_token` is still set.
  EXPECT_EQ(sent("/v1/admin/reports").at(1).headers.count("X-Dori-Admin-Token"), 0u);
}

// The social path hands back the failure itself and not a sentence for the player: the kind, the
// status and the body exactly as received.
TEST_F(RequestPathTest, SocialPathReplyRules) {
  server().route("POST", "/v1/a", Reply::json("[]"));
  auto not_object = api::authorize(social(), "/v1/a", Json::object(), "tok");
  ASSERT_FALSE(not_object);
  EXPECT_EQ(not_object.error().text(), "unexpected answer: not a JSON object");
  const auto posted = sent("/v1/a").at(0);
  EXPECT_EQ(posted.header("Authorization"), "Bearer tok");

  server().route("POST", "/v1/a", Reply::json(R"({"error":"x"})", 418));
  // No token given means no Authorization header here, unlike `get_with_timeout`, which sends
  // "Bearer null" while signed out.
  auto status = api::authorize(social(), "/v1/a", Json::object(), std::nullopt);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, ServiceError::Kind::Status);
  EXPECT_EQ(status.error().status, 418);
  EXPECT_EQ(status.error().body, R"({"error":"x"})");
  EXPECT_EQ(sent("/v1/a").at(1).headers.count("Authorization"), 0u);
}

// An empty result means the request succeeded; any other result is the sentence to show.
TEST_F(RequestPathTest, RequestInThePlayersNameGivesOneSentence) {
  EXPECT_EQ(social().request("/v1/friends/add", Json::object()), "Not connected to the Dori server");
  sign_in_token("t-1");
  struct Case {
    Reply reply;
    std::optional<std::string> sentence;
  };
  // A readable error text wins over the status, so a 503 with "Try later" shows just that. Without
  // one the status decides: 400 and 404 read as turned down, 500 and 503 as unavailable. An answer
  // that is a list reads as unreachable.
  const Case cases[] = {
      {Reply::json(R"({"ok":true})"), std::nullopt},
      {Reply::json(R"({"error":"Already friends"})", 404), "Already friends"},
      {Reply::text("", 404), "The Dori server turned that down"},
      {Reply::text("", 503), "The Dori server is unavailable right now"},
      {Reply::json(R"({"error":"Try later"})", 503), "Try later"},
      {Reply::json(R"({"error":5})", 400), "The Dori server turned that down"},
      {Reply::json(R"({"error":"not_found"})", 404), "The Dori server turned that down"},
      {Reply::json(R"({"error":"internal_error"})", 500), "The Dori server is unavailable right now"},
      {Reply::json("[1]"), "Couldn't reach the Dori server"},
  };
  for (const auto& c : cases) {
    server().route("POST", "/v1/friends/add", c.reply);
    EXPECT_EQ(social().request("/v1/friends/add", Json::object()), c.sentence) << c.reply.body;
  }
  // The first request the server saw already carries the token, so the call made before the
  // sign-in sent nothing.
  EXPECT_EQ(sent("/v1/friends/add").at(0).header("Authorization"), "Bearer t-1");
  world_.serve_at("  ");
  // A server that is turned off reads as unreachable here; this path has no sentence of its own
  // for it.
  EXPECT_EQ(social().request("/v1/friends/add", Json::object()), "Couldn't reach the Dori server");
}

// In demo mode a request reports success although nothing is sent, and it needs no token.
TEST_F(RequestPathTest, DemoModeSendsNothing) {
  social().load_demo(State{}, {});
  EXPECT_EQ(social().request("/v1/friends/add", Json::object()), std::nullopt);
  EXPECT_EQ(social().status_text(), "Demo");
  EXPECT_TRUE(social().snapshot());
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(RequestPathTest, MessageKeysInOrderAndStaffStatusNeedsAToken) {
  // Without a token the staff status is empty at once, with no request made.
  EXPECT_FALSE(staff_panel_status(social()));
  EXPECT_TRUE(server().requests().empty());
  sign_in_token();
  server().route("POST", "/v1/social/message", Reply::json("{}"));
  EXPECT_EQ(send_message(social(), "friend-1", "hi"), std::nullopt);
  // The body is compared as text, so "to" has to stay ahead of "text".
  EXPECT_EQ(sent("/v1/social/message").at(0).body, R"({"to":"friend-1","text":"hi"})");
  server().route("GET", "/v1/staffpanel/launcher-status", Reply::json(R"({"open":true})"));
  auto status = staff_panel_status(social());
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["open"], true);
}

}  // namespace
}  // namespace dori_net::social::testing
