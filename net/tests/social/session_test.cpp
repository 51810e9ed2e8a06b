// Signing in to the service with the Minecraft account.

#include "dori/net/social/session.hpp"

#include "dori/core/gson.hpp"
#include "social_fixture.hpp"

namespace dori_net::social::testing {
namespace {

using dori_core::Json;
using auth::session::MinecraftSession;

// Drives the sign-in calls directly on the test thread, without the presence loop. login() asks
// for a challenge, joins on the session server and verifies, and the token is stored after all
// three succeed; the tests break that chain at different points and check what was sent and
// stored. Both the service and the session server are the same loopback world, so one request log
// shows the whole chain. connect() comes before login(), because login works for one generation
// and gives up when that generation has been stopped.
class SessionTest : public SocialTest {
 protected:
  SessionTest() {
    // Dashes and capitals are there on purpose: the requests must carry the id as 32 lowercase hex
    // digits.
    account_.uuid = "01234567-89AB-CDEF-0123-456789ABCDEF";
    account_.username = "Alex";
    account_.minecraft_access_token = "mc-token";
  }
  // Marks the client connected and returns the generation under the same lock, as login() needs
  // the number that is current while it runs.
  std::uint64_t connect() {
    auto guard = social().lock_state();
    guard->connected = true;
    return guard->generation;
  }
  static Json body(const RecordedRequest& request) { return Json::parse(request.body); }

  MinecraftSession account_;
};

TEST_F(SessionTest, ChallengeJoinVerifyStoresTheToken) {
  ASSERT_TRUE(login(social(), connect(), account_));
  EXPECT_EQ(core_->token->get(), ServiceWorld::kToken);
  const std::string id = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(sent("/v1/session/challenge").at(0).body,
            R"({"uuid":")" + id + R"(","username":"Alex","kind":"launcher"})");
  EXPECT_EQ(sent("/session/minecraft/join").at(0).body,
            R"({"accessToken":"mc-token","selectedProfile":")" + id + R"(","serverId":"server-1"})");
  EXPECT_EQ(sent("/v1/session/verify").at(0).body,
            R"({"uuid":")" + id + R"(","serverId":"server-1","kind":"launcher"})");
  // Each of the three requests goes without a bearer header, since there is no service token yet.
  for (const auto& request : server().requests()) EXPECT_EQ(request.headers.count("Authorization"), 0u);
}

TEST_F(SessionTest, NoAccessTokenJoinsWithNull) {
  account_.minecraft_access_token.reset();
  ASSERT_TRUE(login(social(), connect(), account_));
  // An account without an access token is not refused beforehand: the join is still sent.
  EXPECT_TRUE(body(sent("/session/minecraft/join").at(0))["accessToken"].is_null());
}

TEST_F(SessionTest, FailuresOnTheWayStoreNothing) {
  // A challenge reply without a serverId ends the sign-in there, so no join goes out.
  server().route("POST", "/v1/session/challenge", Reply::json("{}"));
  auto no_server_id = login(social(), connect(), account_);
  ASSERT_FALSE(no_server_id);
  EXPECT_EQ(no_server_id.error().text(), "unexpected answer: serverId");
  EXPECT_TRUE(sent("/session/minecraft/join").empty());

  // The challenge now succeeds, which moves the failure on to the join. The error keeps the 403
  // but replaces the server's own "no" with a fixed text.
  server().route("POST", "/v1/session/challenge", Reply::json(R"({"serverId":"s"})"));
  server().route("POST", "/session/minecraft/join", Reply::text("no", 403));
  auto rejected = login(social(), connect(), account_);
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error().status, 403);
  EXPECT_EQ(rejected.error().body, "Mojang rejected the sign-in");
  EXPECT_FALSE(core_->token->get());
}

TEST_F(SessionTest, SignOutBetweenChallengeAndJoinStops) {
  const auto generation = connect();
  server().route("POST", "/v1/session/challenge", [&](const RecordedRequest&) {
    // The stop lands while the challenge is being answered. The reply itself is valid, so the stop
    // alone must end the sign-in, before the account's access token goes out with a join.
    social().stop_presence();
    return Reply::json(R"({"serverId":"s"})");
  });
  auto got = login(social(), generation, account_);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, ServiceError::Kind::Stopped);
  EXPECT_TRUE(sent("/session/minecraft/join").empty());
  EXPECT_FALSE(core_->token->get());
}

TEST_F(SessionTest, TokenGivenAsANumberIsStoredAsItsText) {
  server().route("POST", "/v1/session/verify", Reply::json(R"({"sessionToken":12345})"));
  ASSERT_TRUE(login(social(), connect(), account_));
  EXPECT_EQ(core_->token->get(), "12345");
}

TEST_F(SessionTest, RefreshStoresOnlyTheSameAccount) {
  // Without a refresher there is no new session to return, and the player is told through the
  // status line.
  EXPECT_FALSE(refresh_game_session(social(), account_));
  EXPECT_EQ(social().status_text(), "Your sign-in expired - sign in again");

  // The account held has the same uuid as the one refreshed, so the fresh session replaces it.
  social().lock_state()->game_session = account_;
  social().install_refresher([](const MinecraftSession& held) -> std::optional<MinecraftSession> {
    auto fresh = held.clone();
    fresh.minecraft_access_token = "fresh";
    return fresh;
  });
  ASSERT_TRUE(refresh_game_session(social(), account_));
  EXPECT_EQ(social().lock_state()->game_session->minecraft_access_token, "fresh");

  auto other = account_.clone();
  other.uuid = "ffffffffffffffffffffffffffffffff";
  other.minecraft_access_token = "other";
  // The refresher answers for another uuid. The caller still receives that session, but the held
  // account keeps "fresh", so a refresh finishing after an account switch cannot overwrite the new
  // account.
  auto returned = refresh_game_session(social(), other);
  ASSERT_TRUE(returned);
  EXPECT_EQ(returned->uuid, other.uuid);
  EXPECT_EQ(social().lock_state()->game_session->minecraft_access_token, "fresh");
}

TEST_F(SessionTest, EndGameSendsTheTokenWithoutBearer) {
  end_game(social(), "tok-9");
  const auto request = sent("/v1/session/end-game").at(0);
  EXPECT_EQ(request.body, R"({"sessionToken":"tok-9"})");
  // The token travels in the body alone.
  EXPECT_EQ(request.headers.count("Authorization"), 0u);
}

TEST_F(SessionTest, EndingTheSessionStopsPresenceAndSignsOutOnlyWhenSignedIn) {
  const std::uint64_t generation = connect();
  // No service token is held yet, so there is nothing to end on the server; the local side is
  // still disconnected and its generation raised.
  end_session(social());
  EXPECT_TRUE(server().requests().empty()) << "never signed in to the service";
  EXPECT_FALSE(social().lock_state()->connected);
  EXPECT_GT(social().lock_state()->generation, generation);

  // With a token set, ending sends it even though presence was already stopped by the call before.
  sign_in_token("tok-5");
  end_session(social());
  const auto request = sent("/v1/session/end").at(0);
  EXPECT_EQ(request.body, R"({"sessionToken":"tok-5"})");
}

}  // namespace
}  // namespace dori_net::social::testing
