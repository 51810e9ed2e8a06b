// Token refresh: the refresh-token grant and the chain behind it.

#include <gtest/gtest.h>

#include <string>

#include "dori/net/auth/flow.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/signin_fixture.hpp"

namespace {

namespace flow = dori_net::auth::flow;
using dori::testsupport::signin::kTokenPath;
using dori::testsupport::signin::kXboxPath;
using dori::testsupport::signin::kWentWrongSentence;
using dori::testsupport::signin::Reply;
using dori::testsupport::signin::Services;

// A saved account whose access token expired one millisecond after the epoch. Passing nullopt
// gives an account without a refresh token.
flow::MinecraftSession stored(std::optional<std::string> refresh_token = "old-refresh") {
  flow::MinecraftSession account;
  account.uuid = "0123abcd";
  account.username = "Steve";
  account.minecraft_access_token = "old-mc-token";
  account.access_token_expires_at_epoch_millis = 1;
  account.microsoft_refresh_token = std::move(refresh_token);
  return account;
}

TEST(SignInRefresh, RenewsTheAccountAndKeepsOrReplacesTheRefreshToken) {
  struct Case {
    const char* answer;
    const char* refresh_token;
  };
  // An answer that carries a refresh token replaces the saved one; an answer without it leaves the
  // old one in use, so the account can be renewed again.
  const Case cases[] = {
      {R"({"access_token":"ms-token","refresh_token":"new-refresh"})", "new-refresh"},
      {R"({"access_token":"ms-token"})", "old-refresh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Services services;
    services.serve_chain();
    services.server.route("POST", kTokenPath, Reply::json(c.answer));
    const auto account = stored();
    auto renewed = flow::refresh(account);
    ASSERT_TRUE(renewed.ok()) << renewed.error().message;
    EXPECT_EQ(renewed->minecraft_access_token, "mc-token");
    // The saved expiry is 1, so a larger value shows that the time was set anew from the login
    // answer.
    EXPECT_GT(renewed->access_token_expires_at_epoch_millis, 1);
    EXPECT_EQ(renewed->microsoft_refresh_token, c.refresh_token);
    EXPECT_EQ(account.microsoft_refresh_token, "old-refresh");  // the stored record is untouched
    auto log = services.server.requests();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].body,
              "grant_type=refresh_token&client_id=00000000-0000-0000-0000-000000000000&refresh_token=old-refresh"
              "&scope=XboxLive.signin+offline_access");
    // The second request is the Xbox step, which carries the new Microsoft token behind the prefix
    // "d=".
    EXPECT_NE(services.server.requests()[1].body.find("d=ms-token"), std::string::npos);
  }
}

TEST(SignInRefresh, Failures) {
  struct Case {
    Reply answer;
    std::string logged;  // the failure as a log reads it
    bool needs_new_sign_in;
  };
  // Of these, the invalid_grant code alone asks the user to sign in again; another rejection code
  // does not. A refresh token of the wrong type fails the renewal, unlike a missing one, which
  // would keep the old token.
  const Case cases[] = {
      {Reply::json(R"({"error":"invalid_grant","error_description":"AADSTS70000: expired"})", 400),
       R"(Refresh token rejected: {"error":"invalid_grant","error_description":"AADSTS70000: expired"})", true},
      {Reply::json(R"({"error":"unauthorized_client"})", 400), R"(Refresh token rejected: {"error":"unauthorized_client"})",
       false},
      {Reply::json(R"({"access_token":"ms-token","refresh_token":12})"),
       kWentWrongSentence + std::string(": Microsoft sign-in answer without \"refresh_token\""), false},
      {Reply::json(R"({"access_token":false})"),
       kWentWrongSentence + std::string(": Microsoft sign-in answer without \"access_token\""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    Services services;
    // The later steps would succeed if they were reached, so the Xbox count of 0 below shows that
    // the flow stopped at the token answer.
    services.serve_chain();
    services.server.route("POST", kTokenPath, c.answer);
    auto renewed = flow::refresh(stored());
    ASSERT_FALSE(renewed.ok());
    // For the last two cases the full text is the user's sentence, then a colon, then the detail.
    EXPECT_EQ(renewed.error().to_error().full(), c.logged);
    EXPECT_EQ(dori_system::connectivity::needs_new_sign_in(renewed.error().to_error()), c.needs_new_sign_in);
    // The service did answer, so a rejection must not be taken for a lost connection.
    EXPECT_FALSE(dori_system::connectivity::looks_offline(renewed.error().to_error()));
    EXPECT_EQ(services.server.count("POST", kXboxPath), 0u);
  }
}

TEST(SignInRefresh, WithoutARefreshTokenNothingIsSent) {
  Services services;
  // The missing token is noticed before any request is built, as the empty log below confirms.
  auto renewed = flow::refresh(stored(std::nullopt));
  ASSERT_FALSE(renewed.ok());
  EXPECT_EQ(renewed.error().message, "No refresh token saved");
  EXPECT_TRUE(services.server.requests().empty());
}

TEST(SignInRefresh, UnreachableServiceLooksOffline) {
  Services services;
  dori::testsupport::FakeClock clock;
  // Stopped after the endpoints were installed, so refresh still uses the loopback address but
  // finds nobody listening there.
  services.server.stop();
  auto renewed = flow::refresh(stored());
  ASSERT_FALSE(renewed.ok());
  // The message names the host without its port.
  EXPECT_EQ(renewed.error().message, "Network error talking to 127.0.0.1");
  EXPECT_TRUE(dori_system::connectivity::looks_offline(renewed.error().to_error()));
  // A lost connection says nothing about the saved token, so the user must not be sent to sign in
  // again.
  EXPECT_FALSE(dori_system::connectivity::needs_new_sign_in(renewed.error().to_error()));
}

}  // namespace
