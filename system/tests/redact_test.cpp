#include <gtest/gtest.h>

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
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(redact(text), expected) << text;
}

TEST(Redact, ReportsShowTheHomeFolderAsTilde) {
  dori_system::testing::ScopedEnv home("HOME", std::string("/home/al/"));
  EXPECT_EQ(dori_system::redact_for_report("at /home/al/.dado-divovu and /home/alice, home /home/al"),
            "at ~/.dado-divovu and /home/alice, home ~");
  EXPECT_EQ(dori_system::redact_for_report("--accessToken x in /home/al/x"), "--accessToken <redacted> in ~/x");
}

}  // namespace
