/*
 * Exercises the Modrinth request layer from its small helpers up to whole round trips. The helper
 * tests call form encoding, the wait computed from reply headers and the base address directly,
 * without a server. The fixture tests queue replies on a local server, send a request, then
 * compare the result with two records: the requests the server saw and the waits the clock noted
 * in milliseconds. Together they pin which answers are retried, how long each wait lasts and what
 * sentence a failure carries.
 */
#include "dori/core/modrinth/request.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "log_capture.hpp"

namespace {

using namespace dori_core::modrinth;
using modrinth_test::CatalogueTest;
using modrinth_test::Reply;
using modrinth_test::too_many;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(ModrinthFormEncode, KeepsTheSafeBytesAndEscapesTheRest) {
  // Encoding works byte by byte, so é, two bytes in UTF-8, becomes two escapes. The rules are
  // those of HTML forms, not of URL paths: a space turns into a plus, the asterisk stays, and the
  // tilde is escaped.
  const std::pair<std::string, std::string> cases[] = {
      {"Fabric API", "Fabric+API"},
      {"Fabric-API_2.0*", "Fabric-API_2.0*"},
      {"a/b~c", "a%2Fb%7Ec"},
      {"\xC3\xA9", "%C3%A9"},
      {"\n", "%0A"},
      {"+%&=?#", "%2B%25%26%3D%3F%23"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(form_encode(text), encoded) << text;
}

TEST(ModrinthRateLimitWait, HeaderValuesByRule) {
  struct Case {
    dori_net::http::Headers headers;
    long long unsigned_wait;
    long long signed_wait;
  };
  // Readable values are held between 1 and 20 seconds, so 0 gives 1 and 120 gives 20; unreadable
  // ones give 5. The two readings part at the edges: -3 is no unsigned number and gives 5, but as
  // a signed one it is raised to 1. 18446744073709551615 fits only the unsigned range, giving 20
  // against 5. A reset header that is present but unreadable still hides Retry-After, hence 5 and
  // not 3 for "soon".
  const Case cases[] = {
      {{{"X-Ratelimit-Reset", "0"}}, 1, 1},
      {{{"X-Ratelimit-Reset", "120"}}, 20, 20},
      {{{"X-Ratelimit-Reset", "45"}}, 20, 20},
      {{{"X-Ratelimit-Reset", " 7 "}}, 7, 7},
      {{{"X-Ratelimit-Reset", "+7"}}, 7, 7},
      {{{"X-Ratelimit-Reset", "-3"}}, 5, 1},
      {{{"X-Ratelimit-Reset", "7.5"}}, 5, 5},
      {{{"X-Ratelimit-Reset", "abc"}}, 5, 5},
      {{{"X-Ratelimit-Reset", "+"}}, 5, 5},
      {{{"X-Ratelimit-Reset", "-"}}, 5, 5},
      {{{"X-Ratelimit-Reset", ""}}, 5, 5},
      {{{"X-Ratelimit-Reset", "99999999999999999999"}}, 5, 5},
      {{{"X-Ratelimit-Reset", "18446744073709551615"}}, 20, 5},
      {{{"X-Ratelimit-Reset", "-9223372036854775808"}}, 5, 1},
      {{{"X-Ratelimit-Reset", "3\xC3\xA9"}}, 5, 5},
      {{{"x-ratelimit-reset", "2"}}, 2, 2},
      {{{"X-Ratelimit-Reset", "soon"}, {"Retry-After", "3"}}, 5, 5},
      {{{"Retry-After", "3"}}, 3, 3},
      {{{"retry-after", "2"}}, 2, 2},
      {{{"X-Ratelimit-Limit", "300"}}, 5, 5},
      {{}, 5, 5},
  };
  for (const auto& c : cases) {
    const std::string label = c.headers.empty() ? "none" : c.headers[0].first + ": " + c.headers[0].second;
    EXPECT_EQ(rate_limit_wait(c.headers, WaitValue::Unsigned).count(), c.unsigned_wait) << label;
    EXPECT_EQ(rate_limit_wait(c.headers, WaitValue::Signed).count(), c.signed_wait) << label;
  }
}

TEST(ModrinthBaseAddress, FollowsTheEndpointsRecord) {
  // The endpoints record is shared by the whole process, so the old one is put back at the end.
  // The check in between is an EXPECT because a failing ASSERT would return before the restore.
  auto saved = dori_core::endpoints::current();
  auto e = saved;
  e.modrinth_api = "http://127.0.0.1:9";
  dori_core::endpoints::install(e);
  EXPECT_EQ(base_address(), "http://127.0.0.1:9/v2");
  dori_core::endpoints::install(saved);
}

using ModrinthRequest = CatalogueTest;

TEST_F(ModrinthRequest, GetSendsTheUserAgentOnlyAndReturnsTheBody) {
  server.route("GET", "/v2/tag/loader", Reply::json(R"([{"name":"fabric"}])"));
  auto body = request(api("/tag/loader"));
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(*body, R"([{"name":"fabric"}])");
  const auto log = server.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].header("User-Agent"), kUserAgent);
  EXPECT_EQ(log[0].header("Content-Type"), "");
  EXPECT_TRUE(clock.sleeps_ms().empty());
}

TEST_F(ModrinthRequest, PostMeetingA429IsSentAgainWithTheSameBodyAndHeaders) {
  // The first POST meets the 429 and the second gets the answer. The header's 7 seconds show up as
  // one wait of 7000 ms.
  server.sequence("POST", "/v2/version_files", {too_many("X-Ratelimit-Reset", "7"), Reply::json("{}")});
  auto body = request(api("/version_files"), R"({"hashes":["aa"],"algorithm":"sha1"})");
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(*body, "{}");
  EXPECT_THAT(clock.sleeps_ms(), ElementsAre(7000));
  const auto log = server.requests();
  ASSERT_EQ(log.size(), 2u);
  for (const auto& r : log) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, R"({"hashes":["aa"],"algorithm":"sha1"})");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("User-Agent"), kUserAgent);
  }
}

TEST_F(ModrinthRequest, RetryAfterIsReadWhenTheResetHeaderIsAbsent) {
  // The first 429 asks for 3 seconds; the second names no header, so the default of 5 seconds
  // applies.
  server.sequence("GET", "/v2/project/sodium", {too_many("Retry-After", "3"), too_many(""), Reply::json("{}")});
  ASSERT_TRUE(request(api("/project/sodium")));
  EXPECT_THAT(clock.sleeps_ms(), ElementsAre(3000, 5000));
}

TEST_F(ModrinthRequest, FourRateLimitAnswersGiveThreeWaitsThenTheStatusFailure) {
  // The same 429 answers every attempt: one first try and three repeats make four requests. A
  // reset of 0 is raised to 1 second each time, and no wait follows the last refusal.
  server.route("GET", "/v2/search", too_many("X-Ratelimit-Reset", "0"));
  const std::string url = api("/search?query=a&limit=1");
  auto body = request(url);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "Modrinth is busy, try again in a minute.");
  EXPECT_EQ(body.error().kind, dori::ErrorKind::HttpStatus);
  EXPECT_THAT(clock.sleeps_ms(), ElementsAre(1000, 1000, 1000));
  EXPECT_EQ(server.count("GET", "/v2/search"), 4u);
}

// The player reads what the status means; the address is in the log.
TEST_F(ModrinthRequest, OtherFailureStatusesFailAtOnce) {
  const std::pair<std::uint16_t, std::string> cases[] = {{400, "Modrinth turned the request down."},
                                                          {404, "Modrinth couldn't find it."},
                                                          {500, "Modrinth isn't answering right now."},
                                                          {503, "Modrinth isn't answering right now."}};
  for (const auto& [status, sentence] : cases) {
    dori::testsupport::LogCapture log;
    // Clearing the server's log on each pass keeps the count of one request below true for this
    // status alone.
    server.clear_log();
    server.route("GET", "/v2/project/x", Reply::json(R"({"error":"not_found"})", status));
    auto body = request(api("/project/x"));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text(), sentence);
    EXPECT_EQ(body.error().kind, dori::ErrorKind::HttpStatus);
    EXPECT_TRUE(log.has("[WARN] HTTP " + std::to_string(status) + " from Modrinth: " + api("/project/x")))
        << status;
    EXPECT_EQ(server.count("GET", "/v2/project/x"), 1u);
  }
  // No wait was noted for any status in the table, so 500 and 503 are not retried either.
  EXPECT_TRUE(clock.sleeps_ms().empty());
}

TEST_F(ModrinthRequest, NoAnswerIsACouldntContactFailure) {
  const std::string url = api("/project/x");
  server.stop();
  auto body = request(url);
  ASSERT_FALSE(body);
  EXPECT_THAT(body.error().text(), StartsWith("Couldn't contact Modrinth: "));
  // Some reason must follow the prefix, whose own length is the bound.
  EXPECT_GT(body.error().text().size(), std::string("Couldn't contact Modrinth: ").size());
}

TEST_F(ModrinthRequest, BodiesThatAreNotUtf8OrTooLargeFail) {
  // A lone E9 byte is é in Latin-1, but in UTF-8 it opens a three-byte sequence that never comes.
  server.route("GET", "/v2/latin1", Reply::text("caf\xE9"));
  auto latin1 = request(api("/latin1"));
  ASSERT_FALSE(latin1);
  EXPECT_THAT(latin1.error().text(), HasSubstr("UTF-8"));

  // One byte past the limit: 67,108,865 bytes, where 64 MiB is 67,108,864.
  server.route("GET", "/v2/huge", Reply::text(std::string(64u * 1024 * 1024 + 1, 'a')));
  auto huge = request(api("/huge"));
  ASSERT_FALSE(huge);
  EXPECT_THAT(huge.error().text(), HasSubstr("64 MiB"));
}

}  // namespace
