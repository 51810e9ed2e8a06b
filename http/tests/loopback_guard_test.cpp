// In the test tree a request leaves this machine never: one to another host
// fails the running test, naming the host, and is refused.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dori/testsupport/guarded_tree.hpp"
#include "test_servers.hpp"

namespace {

using namespace http_test;

// What the statements checked for failures use: they may not name locals.
std::optional<HttpResult<Response>> g_result;
std::string g_url;

TEST(LoopbackGuard, ARequestToAnotherHostFailsTheTestAndIsRefused) {
  DORI_SKIP_WITHOUT_GUARDS();
  EXPECT_NONFATAL_FAILURE(g_result.emplace(request(Agent{}, Request::get("http://example.invalid/news"))),
                          "\"example.invalid\" refused");
  ASSERT_TRUE(g_result);
  ASSERT_FALSE(g_result->ok());
  EXPECT_NE(g_result->error().message.find("refused to leave this machine"), std::string::npos);
  // The catalogue's picture host is no exception.
  EXPECT_NONFATAL_FAILURE(g_result.emplace(request(Agent{}, Request::get("https://cdn.modrinth.com/data/x.png"))),
                          "HTTP request to \"cdn.modrinth.com\" refused");
  EXPECT_FALSE(g_result->ok());
}

TEST(LoopbackGuard, ARedirectToAnotherHostIsRefusedToo) {
  DORI_SKIP_WITHOUT_GUARDS();
  FixtureServer server;
  server.route("GET", "/away", Reply::redirect(302, "https://example.invalid/landing"));
  g_url = server.url("/away");
  EXPECT_NONFATAL_FAILURE(g_result.emplace(request(following(), Request::get(g_url))),
                          "\"example.invalid\" refused");
  ASSERT_TRUE(g_result);
  EXPECT_FALSE(g_result->ok());
}

TEST(LoopbackGuard, LoopbackHostsAreReached) {
  FixtureServer server;
  server.route("GET", "/here", Reply::text("here"));
  const std::string port = server.base_url().substr(server.base_url().rfind(':'));
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    auto res = request(Agent{}, Request::get("http://" + host + port + "/here"));
    ASSERT_TRUE(res.ok()) << host << ": " << res.error().debug();
    EXPECT_EQ(res->body, "here");
  }
}

}  // namespace
