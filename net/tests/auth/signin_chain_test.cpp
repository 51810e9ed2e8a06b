// The Xbox, XSTS, Minecraft login and profile chain against loopback services.

#include <gtest/gtest.h>

#include <string>

#include "dori/net/auth/flow.hpp"
#include "dori/net/json.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/signin_fixture.hpp"

namespace {

namespace flow = dori_net::auth::flow;
using dori::testsupport::FakeClock;
using dori::testsupport::signin::kLoginPath;
using dori::testsupport::signin::kProfilePath;
using dori::testsupport::signin::kXboxPath;
using dori::testsupport::signin::kXstsPath;
using dori::testsupport::signin::kWentWrongSentence;
using dori::testsupport::signin::Reply;
using dori::testsupport::signin::Services;

constexpr const char* kAllowList = "This app's client id isn't on Mojang's allow-list yet.";

flow::AuthResult<flow::MinecraftSession> chain(std::optional<std::string> refresh = std::nullopt) {
  return flow::xbox_chain(flow::new_client(), "ms-token", std::move(refresh));
}

std::string error_of(const flow::AuthResult<flow::MinecraftSession>& result) {
  return result.ok() ? "(signed in)" : result.error().message;
}
std::string detail_of(const flow::AuthResult<flow::MinecraftSession>& result) {
  return result.ok() ? "(signed in)" : result.error().detail;
}

TEST(SignInChain, TurnsAMicrosoftTokenIntoAnAccount) {
  Services services;
  services.serve_chain();
  const auto before = dori_net::time::now_millis();
  auto account = chain("ms-refresh");
  const auto after = dori_net::time::now_millis();
  ASSERT_TRUE(account.ok()) << account.error().message;
  EXPECT_EQ(account->uuid, "0123abcd");
  EXPECT_EQ(account->username, "Steve");
  EXPECT_EQ(account->minecraft_access_token, "mc-token");
  EXPECT_EQ(account->microsoft_refresh_token, "ms-refresh");
  EXPECT_GE(account->access_token_expires_at_epoch_millis, before + 3600 * 1000);
  EXPECT_LE(account->access_token_expires_at_epoch_millis, after + 3600 * 1000);

  auto log = services.server.requests();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].path, kXboxPath);
  EXPECT_EQ(log[0].body,
            R"({"Properties":{"AuthMethod":"RPS","SiteName":"127.0.0.1","RpsTicket":"d=ms-token"},)"
            R"("RelyingParty":"http://auth.xboxlive.com","TokenType":"JWT"})");
  EXPECT_EQ(log[1].path, kXstsPath);
  EXPECT_EQ(log[1].body,
            R"({"Properties":{"SandboxId":"RETAIL","UserTokens":["xbl-token"]},)"
            R"("RelyingParty":"rp://api.minecraftservices.com/","TokenType":"JWT"})");
  EXPECT_EQ(log[2].path, kLoginPath);
  EXPECT_EQ(log[2].body, R"({"identityToken":"XBL3.0 x=hash-2;xsts-token"})");
  EXPECT_EQ(log[3].method, "GET");
  EXPECT_EQ(log[3].path, kProfilePath);
  EXPECT_EQ(log[3].header("Authorization"), "Bearer mc-token");
}

TEST(SignInChain, LoginLifetimeDefaultsToOneDay) {
  struct Case {
    const char* login;
    long long lifetime_ms;
  };
  const Case cases[] = {
      {R"({"access_token":"mc-token"})", 86400000},
      {R"({"access_token":"mc-token","expires_in":"7200"})", 7200000},
      {R"({"access_token":"mc-token","expires_in":"soon"})", 86400000},
      {R"({"access_token":"mc-token","expires_in":60.9})", 60000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login);
    Services services;
    services.serve_chain();
    services.server.route("POST", kLoginPath, Reply::json(c.login));
    const auto before = dori_net::time::now_millis();
    auto account = chain();
    const auto after = dori_net::time::now_millis();
    ASSERT_TRUE(account.ok()) << account.error().message;
    EXPECT_GE(account->access_token_expires_at_epoch_millis, before + c.lifetime_ms);
    EXPECT_LE(account->access_token_expires_at_epoch_millis, after + c.lifetime_ms);
    EXPECT_FALSE(account->microsoft_refresh_token.has_value());
  }
}

TEST(SignInChain, XstsRefusalsNameTheReason) {
  struct Case {
    const char* xerr;
    std::string message;
  };
  const Case cases[] = {
      {"2148916233", "This Microsoft account has no Xbox Live profile yet. Sign in to https://www.xbox.com once with "
                     "it, then try again."},
      {"2148916238", "This is a child account - it needs to be added to a Microsoft Family group with an adult "
                     "before it can sign in here."},
      {"2148916235", "Xbox Live is not available in this account's region."},
      {"2148916236", "This account needs adult verification on https://www.xbox.com before it can sign in here."},
      {"2148916237", "This account needs adult verification on https://www.xbox.com before it can sign in here."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xerr);
    Services services;
    services.serve_chain();
    services.server.route("POST", kXstsPath,
                          Reply::json(std::string(R"({"Identity":"0","XErr":)") + c.xerr + R"(,"Message":""})", 401));
    auto account = chain();
    ASSERT_FALSE(account.ok());
    EXPECT_EQ(account.error().message, c.message);
    EXPECT_NE(account.error().detail.find(c.xerr), std::string::npos) << "the reply stays the detail";
    EXPECT_EQ(services.server.count("POST", kLoginPath), 0u);
  }

  Services services;
  services.serve_chain();
  const std::string body = R"({"Identity":"0","XErr":2148916299})";
  services.server.route("POST", kXstsPath, Reply::json(body, 401));
  auto account = chain();
  ASSERT_FALSE(account.ok());
  EXPECT_EQ(account.error().message, kWentWrongSentence);
  EXPECT_EQ(account.error().detail, "HTTP 401 from " + services.server.url(kXstsPath) + ": " + body);
}

TEST(SignInChain, XboxAnswersWithoutTheirParts) {
  struct Case {
    const char* answer;
    const char* detail;  // behind kWentWrongSentence
  };
  const Case cases[] = {
      {R"({"Token":"t","DisplayClaims":{"xui":[]}})", "Microsoft sign-in answer without \"uhs\""},
      {R"({"Token":"t","DisplayClaims":{"xui":{"uhs":"h"}}})", "Microsoft sign-in answer without \"uhs\""},
      {R"({"Token":"t"})", "Microsoft sign-in answer without \"uhs\""},
      {R"({"Token":7,"DisplayClaims":{"xui":[{"uhs":"h"}]}})", "Microsoft sign-in answer without \"Token\""},
      {R"({"Message":"nope"})", R"(Xbox Live sign-in failed: {"Message":"nope"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Services services;
    services.serve_chain();
    services.server.route("POST", kXboxPath, Reply::json(c.answer));
    const auto account = chain();
    EXPECT_EQ(error_of(account), kWentWrongSentence);
    EXPECT_EQ(detail_of(account), c.detail);
    EXPECT_EQ(services.server.count("POST", kXstsPath), 0u);
  }
}

TEST(SignInChain, LoginRefusals) {
  struct Case {
    Reply answer;
    bool allow_list;
    const char* detail;  // behind kWentWrongSentence, when not the allow-list explanation
  };
  const Case cases[] = {
      {Reply::json(R"({"errorMessage":"Invalid app registration, see https://aka.ms/AppRegInfo"})", 403), true, ""},
      {Reply::json(R"({"errorMessage":"Invalid app registration"})"), true, ""},
      {Reply::json(R"({"foo":1})"), false, R"(Minecraft sign-in failed: {"foo":1})"},
      {Reply::json(R"({"access_token":["x"]})"), false, "Microsoft sign-in answer without \"access_token\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.body);
    Services services;
    services.serve_chain();
    services.server.route("POST", kLoginPath, c.answer);
    auto account = chain();
    ASSERT_FALSE(account.ok());
    if (c.allow_list) {
      EXPECT_EQ(account.error().message.rfind(kAllowList, 0), 0u) << account.error().message;
      EXPECT_NE(account.error().detail.find("Invalid app registration"), std::string::npos);
    } else {
      EXPECT_EQ(account.error().message, kWentWrongSentence);
      EXPECT_EQ(account.error().detail, c.detail);
    }
    EXPECT_EQ(services.server.count("GET", kProfilePath), 0u);
  }
}

TEST(SignInChain, OnlyAMissingProfileMeansTheGameIsNotOwned) {
  constexpr const char* kNoGame = "This account doesn't own Minecraft (no profile found).";
  struct Case {
    Reply answer;
    bool no_game;
    const char* detail;  // otherwise, behind kWentWrongSentence: "" for the HTTP status and the reply
  };
  const Case cases[] = {
      {Reply::json(R"({"path":"/minecraft/profile","errorType":"NOT_FOUND","error":"NOT_FOUND"})", 404), true, ""},
      {Reply::json(R"({"error":"NOT_FOUND"})"), true, ""},
      {Reply::json(R"({"path":"/minecraft/profile","error":"UNAUTHORIZED","errorMessage":"expired"})", 401), false,
       ""},
      {Reply::json(R"({"error":"FORBIDDEN"})", 403), false, ""},
      {Reply::json(R"({"name":"Steve"})"), false, "Microsoft sign-in answer without \"id\""},
      {Reply::json(R"({"id":"0123abcd","name":null})"), false, "Microsoft sign-in answer without \"name\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.body);
    Services services;
    services.serve_chain();
    services.server.route("GET", kProfilePath, c.answer);
    auto account = chain();
    ASSERT_FALSE(account.ok());
    if (c.no_game) {
      EXPECT_EQ(account.error().message, kNoGame);
    } else {
      EXPECT_EQ(account.error().message, kWentWrongSentence);
      EXPECT_EQ(account.error().detail, *c.detail ? std::string(c.detail)
                                                  : "HTTP " + std::to_string(c.answer.status) + " from " +
                                                        services.server.url(kProfilePath) + ": " + c.answer.body);
    }
  }
}

TEST(SignInChain, BusyServicesAreRetried) {
  Services services;
  services.serve_chain();
  FakeClock clock;
  services.server.sequence("GET", kProfilePath,
                           {Reply::text("busy", 503), Reply::json(R"({"id":"0123abcd","name":"Steve"})")});
  auto account = chain();
  ASSERT_TRUE(account.ok()) << account.error().message;
  EXPECT_EQ(services.server.count("GET", kProfilePath), 2u);
}

}  // namespace
