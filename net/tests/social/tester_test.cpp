// The tester program's requests, the builds list, checked downloads and
// events; the visibility file.

#include "dori/net/social/tester.hpp"

#include "social_fixture.hpp"

namespace dori_net::social::testing {
namespace {

using namespace std::chrono_literals;
using dori_core::Json;

class TesterTest : public SocialTest {
 protected:
  std::shared_ptr<tester::Client> client() {
    return std::make_shared<tester::Client>(tester::Client{core_, dori_net::http::Agent()});
  }
  StoreResult<Json> get(const std::string& path) {
    auto request = tester::authorized_get(*core_, path, 5s);
    if (!request) return request.error();
    return tester::call(*client(), std::move(*request));
  }
};

TEST_F(TesterTest, SignedOutNothingIsSent) {
  auto got = get("/v1/tester/me");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "Sign in to the Dori Network first");
  EXPECT_EQ(got.error().status, 401);
  EXPECT_FALSE(tester::builds(*client()));
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(TesterTest, ReplyRules) {
  sign_in_token("t");
  struct Case {
    Reply reply;
    std::optional<std::string> failure;
    std::uint16_t status;
  };
  const Case cases[] = {
      {Reply::json(R"({"error":"No such issue"})", 404), "No such issue", 404},
      {Reply::text("<html>", 500), "Server error 500", 500},
      {Reply::json(R"({"error":7})", 400), "Server error 400", 400},
      {Reply::json(R"({"error":"not_found"})", 404), "Server error 404", 404},
      {Reply::text("", 200), std::nullopt, 200},
  };
  for (const auto& c : cases) {
    server().route("GET", "/v1/tester/me", c.reply);
    auto got = get("/v1/tester/me");
    if (!c.failure) {
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, Json::object());
      continue;
    }
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, *c.failure);
    EXPECT_EQ(got.error().status, c.status);
  }
  const auto request = sent("/v1/tester/me").at(0);
  EXPECT_EQ(request.header("Authorization"), "Bearer t");
  EXPECT_EQ(request.headers.count("Content-Type"), 0u);
}

// A reply past what it carries fails as an unreachable service does: the
// tester's own record, a report's id and the builds within the reply cap,
// the lists within theirs.
TEST_F(TesterTest, EachReplyIsCappedToWhatItCarries) {
  sign_in_token("t");
  const CappedReply cases[] = {
      {"the tester's record", "GET", "/v1/tester/me", tester::kReplyLimit, [&] { return get("/v1/tester/me").ok(); }},
      {"the builds", "GET", "/v1/tester/builds", tester::kReplyLimit, [&] { return tester::builds(*client()).ok(); }},
      {"a sent report's id", "POST", "/v1/tester/report", tester::kReplyLimit,
       [&] {
         auto request = tester::with_body(*core_, "/v1/tester/report", 5s, "{}", "application/json");
         return request && tester::call(*client(), std::move(*request)).ok();
       }},
      {"the known issues", "GET", "/v1/tester/issues", tester::kListLimit,
       [&] {
         auto request = tester::authorized_get(*core_, "/v1/tester/issues", 5s, tester::kListLimit);
         return request && tester::call(*client(), std::move(*request)).ok();
       }},
  };
  expect_capped(cases);
}

TEST_F(TesterTest, BuildsListAndDownloads) {
  sign_in_token();
  server().route("GET", "/v1/tester/builds", Reply::json(R"({"builds":[{"version":"2.0"}]})"));
  auto builds = tester::builds(*client());
  ASSERT_TRUE(builds);
  EXPECT_EQ((*builds)[0]["version"], "2.0");
  server().route("GET", "/v1/tester/builds", Reply::json(R"({"builds":{}})"));
  EXPECT_EQ(*tester::builds(*client()), Json::array());

  server().route("GET", "/v1/tester/file", Reply::text("missing", 404));
  auto missing = tester::download(*client(), "/v1/tester/file", 5s);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Download failed (404)");
  EXPECT_EQ(missing.error().status, 404);
  server().route("GET", "/v1/tester/file", Reply::text("bytes"));
  auto found = tester::download(*client(), "/v1/tester/file", 5s);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->response().status, 200);
}

TEST_F(TesterTest, EventsArePostedInTheBackground) {
  sign_in_token();
  server().route("POST", "/v1/tester/event", Reply::json("{}"));
  tester::send_event_async(client(), tester::event_body("launch", "1.2.3"));
  ASSERT_TRUE(eventually([&] { return server().count("POST", "/v1/tester/event") == 1; }));
  const auto request = sent("/v1/tester/event").at(0);
  EXPECT_EQ(request.body, R"({"kind":"launch","version":"1.2.3"})");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(tester::io_failure(std::make_error_code(std::errc::no_space_on_device)).status, 0);
}

TEST_F(TesterTest, VisibilityFileFollowsTheFetchedState) {
  social().lock_state()->connected = true;
  server().route("GET", "/v1/social/state", Reply::json(R"({"me":{"uuid":"u","invisible":true}})"));
  ASSERT_TRUE(fetch_state(social(), 0));
  EXPECT_EQ(dori::testsupport::read_file(world_.data_dir() / "config/social.json"), "{\n  \"invisible\": true\n}\n");
  server().route("GET", "/v1/social/state", Reply::json(R"({"seq":1})"));
  ASSERT_TRUE(fetch_state(social(), 0));
  EXPECT_EQ(dori::testsupport::read_file(world_.data_dir() / "config/social.json"), "{\n  \"invisible\": false\n}\n");

  // A stale reply is not applied, a reply that does not decode changes nothing.
  auto stale = fetch_state(social(), 1);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().kind, ServiceError::Kind::Stopped);
  server().route("GET", "/v1/social/state", Reply::json(R"({"seq":"x"})"));
  EXPECT_FALSE(fetch_state(social(), 0));
  EXPECT_EQ(social().snapshot()->seq, 1);

  dori::testsupport::TempDir bare;  // no config folder: nothing is written
  write_visibility(bare.path(), true);
  EXPECT_FALSE(std::filesystem::exists(bare / "config"));
}

}  // namespace
}  // namespace dori_net::social::testing
