#include <gtest/gtest.h>

#include <chrono>

#include "dori/system/redact.hpp"
#include "scoped_env.hpp"

namespace {

using dori_system::redact;

TEST(Redact, SecretsGoNamesStay) {
  const std::string jwt = "eyJhbGciOiJI.eyJzdWIiOiIx.c2lnbmF0dXJl";
  const std::pair<std::string, std::string> cases[] = {
      {"java --accessToken  abc.def --version 1", "java --accessToken  <redacted> --version 1"},
      {"--accessToken=abc --x", "--accessToken=<redacted> --x"},
      {"-Ddori.aiToken=s3cret -Dother=1", "-Ddori.aiToken=<redacted> -Dother=1"},
      {"Authorization: Bearer tok123\nnext", "Authorization: Bearer <redacted>\nnext"},
      {R"({"authorization": "Bearer tok123"})", R"({"authorization": "Bearer <redacted>"})"},
      {R"({"minecraftAccessToken":"a\"b","user":"x","microsoftRefreshToken" : "r"})",
       R"({"minecraftAccessToken":"<redacted>","user":"x","microsoftRefreshToken" : "<redacted>"})"},
      {R"({"session_token":"s","access_token":"a"})", R"({"session_token":"<redacted>","access_token":"<redacted>"})"},
      {"token " + jwt + ".", "token <redacted>."},
      {"short eyJhbGciOiJI.eyJzdWI.c2lnbmF0dXJl", "short eyJhbGciOiJI.eyJzdWI.c2lnbmF0dXJl"},
      {"nothing secret here", "nothing secret here"},
      {"--accessToken", "--accessToken"},
      // The game's command line logged as a list, as text, or as a JSON array.
      {"args [--launch, P, --accessToken, abc.def, --version, 1]",
       "args [--launch, P, --accessToken, <redacted>, --version, 1]"},
      {"[--accessToken, abc]", "[--accessToken, <redacted>]"},
      {"java -Xmx2G --accessToken abc --uuid u", "java -Xmx2G --accessToken <redacted> --uuid u"},
      {R"(["--accessToken", "abc", "--uuid"])", R"(["--accessToken", "<redacted>", "--uuid"])"},
      {"-Ddori.adminToken=adm1n, -Ddori.aiToken=a1", "-Ddori.adminToken=<redacted>, -Ddori.aiToken=<redacted>"},
      {"-Ddori.tokens=3 -Ddori.tokenCount=3", "-Ddori.tokens=3 -Ddori.tokenCount=3"},
      // Xbox Live authorization headers.
      {"Authorization: XBL3.0 x=1234;eyJx.y z", "Authorization: XBL3.0 x=<redacted> z"},
      {R"({"Authorization":"XBL3.0 x=1234;tok"})", R"({"Authorization":"XBL3.0 x=<redacted>"})"},
      // JSON members whose name ends in token, in any case.
      {R"({"identityToken":"XBL3.0 x=1;t","AccessToken":"a","Token":"b","id_token" : "c"})",
       R"({"identityToken":"<redacted>","AccessToken":"<redacted>","Token":"<redacted>","id_token" : "<redacted>"})"},
      {R"({"refresh_token":"r","device_code":"d","user_code":"ABCD"})",
       R"({"refresh_token":"<redacted>","device_code":"<redacted>","user_code":"ABCD"})"},
      {R"({"tokenCount": 5, "tokens": "x", "token": "", "accessToken": null})",
       R"({"tokenCount": 5, "tokens": "x", "token": "", "accessToken": null})"},
      {R"({"note":"the token","next":"x"})", R"({"note":"the token","next":"x"})"},
      // Query and form texts.
      {"grant_type=refresh_token&client_id=c1&refresh_token=r1&scope=s",
       "grant_type=refresh_token&client_id=c1&refresh_token=<redacted>&scope=s"},
      {"code=c1&code_verifier=v1&redirect_uri=http://x/?a=1",
       "code=<redacted>&code_verifier=<redacted>&redirect_uri=http://x/?a=1"},
      {"GET /callback?code=M.C1_abc&state=s HTTP/1.1", "GET /callback?code=<redacted>&state=s HTTP/1.1"},
      {"line\ndevice_code=d1&x=1", "line\ndevice_code=<redacted>&x=1"},
      {"access_token=a1, next", "access_token=<redacted>, next"},
      {"the game ended with exit code=1; 3 tokens left", "the game ended with exit code=1; 3 tokens left"},
      {"?zipcode=12345&tokenCount=2", "?zipcode=12345&tokenCount=2"},
      // Names ending in token anywhere a word starts, with ":" or "=".
      {"accessToken: abc123\nnext", "accessToken: <redacted>\nnext"},
      {"refresh_token: M.C5_r1", "refresh_token: <redacted>"},
      {"Launching with accessToken=abc123 now", "Launching with accessToken=<redacted> now"},
      {"{'accessToken': 'abc123', 'name': 'Steve'}", "{'accessToken': '<redacted>', 'name': 'Steve'}"},
      {"authorization=Bearer tok123 next", "authorization=Bearer <redacted> next"},
      {"(Session ID is token:0123abcdef:4567abcdef)", "(Session ID is token:<redacted>)"},
      {"jwt eyJhbGciOiJI.eyJzdWIiOiIx.c2ln end", "jwt <redacted> end"},
      {"unsigned eyJhbGciOiJI.eyJzdWIiOiIx. end", "unsigned <redacted> end"},
      // Ordinary text stays.
      {"Loading Minecraft 1.21.4 with Fabric Loader 0.16.9", "Loading Minecraft 1.21.4 with Fabric Loader 0.16.9"},
      {"The token expired at 10:30, sign in again", "The token expired at 10:30, sign in again"},
      {"Tokens: 3, tokenizer: ready, tokenCount=2", "Tokens: 3, tokenizer: ready, tokenCount=2"},
      {"Invalid token:\nnext line", "Invalid token:\nnext line"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(redact(text), expected) << text;
}

TEST(Redact, LongTextsTakeLinearTime) {
  // Each text starts a secret's pattern every few characters.
  for (const char* piece : {"eyJ", "-D", "&x", "\"x", "authorization", "a token", "'token'", "://a:", "x-a-", "password"}) {
    std::string text;
    while (text.size() < 400'000) text += piece;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(redact(text), text);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << piece;
  }
}

// Every report that leaves the machine: the home folder, a password in an
// address, password settings and "X-...-Token" headers, beside the secrets
// above.
TEST(Redact, ReportsMaskEveryShapeOfSecret) {
  dori_system::testing::ScopedEnv home("HOME", std::string("/home/al"));
  const std::pair<std::string, std::string> cases[] = {
      {"saved to /home/al/.dado-divovu/logs", "saved to ~/.dado-divovu/logs"},
      {"proxy https://al:hunter2@proxy.example:3128/x", "proxy https://al:<redacted>@proxy.example:3128/x"},
      {"redis://:s3cr:et@cache/0", "redis://:<redacted>@cache/0"},
      {"jdbc:mysql://root:pw@db/game?x=1", "jdbc:mysql://root:<redacted>@db/game?x=1"},
      {"password=hunter2 next", "password=<redacted> next"},
      {"login?user=al&password=hunter2&x=1", "login?user=al&password=<redacted>&x=1"},
      {"db_password: hunter2", "db_password: <redacted>"},
      {R"({"password":"hunter2","user":"al"})", R"({"password":"<redacted>","user":"al"})"},
      {"X-Auth-Token: abc123\nnext", "X-Auth-Token: <redacted>\nnext"},
      {"x-dori-admin-token:abc123", "x-dori-admin-token:<redacted>"},
      {"X-Api-Token = abc123, more", "X-Api-Token = <redacted>, more"},
      // Addresses without a password, and ordinary words, stay.
      {"https://example.com:8443/path?q=1", "https://example.com:8443/path?q=1"},
      {"mailto al@example.com, https://al@example.com/", "mailto al@example.com, https://al@example.com/"},
      {"Forgot your password? Reset it", "Forgot your password? Reset it"},
      {"X-Request-Id: 42", "X-Request-Id: 42"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(dori_system::redact_for_report(text), expected) << text;
}

TEST(Redact, ReportsShowTheHomeFolderAsTilde) {
  dori_system::testing::ScopedEnv home("HOME", std::string("/home/al/"));
  EXPECT_EQ(dori_system::redact_for_report("at /home/al/.dado-divovu and /home/alice, home /home/al"),
            "at ~/.dado-divovu and /home/alice, home ~");
  EXPECT_EQ(dori_system::redact_for_report("--accessToken x in /home/al/x"), "--accessToken <redacted> in ~/x");
}

}  // namespace
