// The news and reports client against the loopback service.

#include "dori/net/social/news.hpp"

#include <filesystem>

#include "social_fixture.hpp"

namespace dori_net::social::testing {
namespace {

using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_core::Json;

// Builds a new client for each call, so what one call leaves for the next lies in the shared
// `core_` and in the files of the data folder.
class NewsTest : public SocialTest {
 protected:
  news_api::Client client() { return {core_, dori_net::http::Agent()}; }
  std::filesystem::path cache() const { return world_.data_dir() / "cache/news.json"; }
  // A name in the accepted form: 32 lower-case characters and a picture's extension.
  const std::string picture_ = std::string(32, 'a') + ".png";
};

// A good reply is written to the cache file as it came. When the service cannot be asked,
// `refresh` gives that copy as a success, and its error comes through only when no usable copy
// exists.
TEST_F(NewsTest, RefreshKeepsACopyAndFallsBackToIt) {
  server().route("GET", "/v1/news", Reply::json(R"({"posts":[{"id":"x"}]})"));
  auto feed = news::refresh(client());
  ASSERT_TRUE(feed);
  EXPECT_EQ(read_file(cache()), R"({"posts":[{"id":"x"}]})");

  world_.serve_at("  ");
  auto offline = news::refresh(client());
  ASSERT_TRUE(offline);
  EXPECT_EQ((*offline)["posts"][0]["id"], "x");
  write_file(cache(), "[1]");  // not an object: no copy
  auto off = news::refresh(client());
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error().message, "The Dori server is turned off in the launcher settings");
}

// The copy is cut to the first 200 posts and to 1 MiB, whichever bound is met first.
TEST_F(NewsTest, TheCopyKeepsTheFirst200PostsWithin1MiB) {
  // Makes a feed of `count` posts with the ids "0", "1" and so on, each with a summary of
  // `summary` bytes, so the ids show which posts were kept.
  const auto posts = [](int count, std::size_t summary) {
    Json feed{{"owner", false}, {"posts", Json::array()}};
    for (int i = 0; i < count; ++i) {
      feed["posts"].push_back(Json{{"id", std::to_string(i)}, {"summary", std::string(summary, 'x')}});
    }
    return feed;
  };
  // The second case is cut by size and not by number: ten posts of a little over 100'000 bytes fit
  // in 1'048'576 bytes, and an eleventh would pass 1'100'000.
  const struct {
    const char* name;
    Json feed;
    std::size_t kept;  // posts in the copy
  } cases[] = {
      {"300 small posts", posts(300, 10), 200},
      {"20 posts of 100 KB", posts(20, 100'000), 10},
      {"200 posts", posts(200, 10), 200},
  };
  for (const auto& c : cases) {
    server().route("GET", "/v1/news", Reply::json(c.feed.dump()));
    const auto feed = news::refresh(client());
    ASSERT_TRUE(feed) << c.name;
    // The cut applies to the copy alone; the caller gets every post of the reply.
    EXPECT_EQ((*feed)["posts"].size(), c.feed["posts"].size()) << c.name << ": the reply as served";
    EXPECT_LE(read_file(cache()).size(), news::kCachedFeedBytes) << c.name;
    const auto copy = news::cached(client());
    ASSERT_TRUE(copy) << c.name;
    EXPECT_EQ((*copy)["posts"].size(), c.kept) << c.name;
    // The last id tells which end was cut: with 200 kept it is "199", so the later posts went and
    // the first ones stayed.
    EXPECT_EQ((*copy)["posts"].back()["id"], std::to_string(c.kept - 1)) << c.name << ": the first ones";
    EXPECT_EQ((*copy)["owner"], false) << c.name;
  }

  // A feed whose other members alone pass 1 MiB is not copied: the last copy stays.
  const Json polls{{"posts", Json::array()}, {"polls", std::string(std::size_t{1} << 20, 'p')}};
  // The poll text alone fills 1 MiB, so dropping posts could not make this feed fit. The refresh
  // itself still succeeds, and the 200 posts of the last case remain in the copy.
  server().route("GET", "/v1/news", Reply::json(polls.dump()));
  ASSERT_TRUE(news::refresh(client()));
  EXPECT_EQ((*news::cached(client()))["posts"].size(), 200u);
  // A copy past 1 MiB (from before the bound) is not read.
  write_file(cache(), polls.dump());
  // The file holds well-formed JSON; its size alone keeps it from being read.
  EXPECT_FALSE(news::cached(client()));
}

// The news client words its failures as the store does, except that a 401 shows the service's own
// text and not the sentence about Dori Coins.
TEST_F(NewsTest, ReplyRulesWithoutTheStoresSignInText) {
  struct Case {
    Reply reply;
    std::string message;
    std::uint16_t status;
  };
  const Case cases[] = {
      {Reply::text("not json"), "Couldn't reach the Dori server", 0},
      {Reply::json(R"({"error":"gone"})", 404), "The Dori server turned that down", 404},
      {Reply::text("<html>", 500), "The Dori server is unavailable right now", 500},
      {Reply::json(R"({"error":"Sign in"})", 401), "Sign in", 401},
  };
  for (const auto& c : cases) {
    server().route("GET", "/v1/news", c.reply);
    // No reply in this test is a good one, so no copy is ever written that could hide the failure.
    auto got = news::refresh(client());
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, c.message);
    EXPECT_EQ(got.error().status, c.status);
  }
}

// Each reply may be as long as what it carries, and not a byte longer: past
// its cap it fails as an unreachable service does.
TEST_F(NewsTest, EachReplyIsCappedToWhatItCarries) {
  sign_in_token("t");
  // Each row ties a request to the cap expected for its reply. `post_json` uses `kReplyLimit`
  // unless the caller names another cap: the vote relies on that, and the stored post asks for
  // `kFeedLimit`, since it may get more back.
  const CappedReply cases[] = {
      {"the feed", "GET", "/v1/news", news_api::kFeedLimit, [&] { return news::refresh(client()).ok(); }},
      {"one report", "GET", "/v1/admin/reports/get", news_api::kReportLimit,
       [&] { return reports::get(client(), "r1").ok(); }},
      {"a sent report's id", "POST", "/v1/reports", news_api::kReplyLimit,
       [&] { return reports::submit(client(), Json::object()).ok(); }},
      {"an uploaded picture's name", "POST", "/v1/admin/news/image", news_api::kReplyLimit,
       [&] { return news::upload_image(client(), "png").ok(); }},
      {"a vote", "POST", "/v1/news/vote", news_api::kReplyLimit,
       [&] { return news_api::post_json(client(), "/v1/news/vote", Json::object()).ok(); }},
      {"a stored post", "POST", "/v1/admin/news/post", news_api::kFeedLimit,
       [&] { return news_api::post_json(client(), "/v1/admin/news/post", Json::object(), news_api::kFeedLimit).ok(); }},
  };
  // The feed's copy from the first reply would stand in for the second.
  expect_capped(cases, [&] { std::filesystem::remove(cache()); });
}

// In the tour both `refresh` and `cached` give the sample feed, and a picture is not found even
// under an accepted name. None of them asks the server.
TEST_F(NewsTest, TourShowsTheSampleFeed) {
  core_->tour.on = true;
  auto feed = news::refresh(client());
  ASSERT_TRUE(feed);
  EXPECT_EQ((*feed)["posts"].size(), 3u);
  EXPECT_EQ((*feed)["polls"].size(), 1u);
  // The members of a block keep the order they were written in, with "type" first.
  EXPECT_EQ((*feed)["posts"][0]["blocks"][0].begin().key(), "type");
  EXPECT_EQ(news::cached(client()), feed.value());
  EXPECT_FALSE(news::image(client(), picture_));
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(NewsTest, PicturesByCheckedNamesOnly) {
  // Each name breaks the form in one way: a step out of the folder (still 32 characters before the
  // extension), upper case, one character too few, and another extension. All are refused before a
  // request is made.
  for (std::string name : {"../" + std::string(29, 'a') + ".png", std::string(32, 'A') + ".png",
                           std::string(31, 'a') + ".png", std::string(32, 'a') + ".gif"}) {
    EXPECT_FALSE(news::image(client(), name)) << name;
  }
  EXPECT_TRUE(server().requests().empty());

  server().route("GET", "/v1/news/image/" + picture_, Reply::text("png bytes"));
  EXPECT_EQ(news::image(client(), picture_), "png bytes");
  EXPECT_EQ(read_file(world_.data_dir() / "cache/news-images" / picture_), "png bytes");
  // The second call is answered from the file the first one wrote, so the server's count stays at
  // 1.
  EXPECT_EQ(news::image(client(), picture_), "png bytes");
  EXPECT_EQ(server().count("GET", "/v1/news/image/" + picture_), 1u);
  EXPECT_EQ(sent("/v1/news/image/" + picture_).at(0).headers.count("Authorization"), 0u);

  const std::string other = std::string(32, 'b') + ".jpg";
  server().route("GET", "/v1/news/image/" + other, Reply::text("jpg"));
  std::filesystem::remove_all(world_.data_dir() / "cache/news-images");
  // With a file in the folder's place the picture cannot be stored, and `image` then gives nothing
  // although the server has it.
  write_file(world_.data_dir() / "cache/news-images", "a file where the folder belongs");
  EXPECT_FALSE(news::image(client(), other));
}

TEST_F(NewsTest, UploadsReportsAndGrants) {
  sign_in_token("t");
  server().route("POST", "/v1/admin/news/image", Reply::json(R"({"id":")" + picture_ + "\"}"));
  auto uploaded = news::upload_image(client(), "picture");
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(*uploaded, picture_);
  // The uploaded bytes are kept under the name the service gave them, in the folder `image` reads
  // from.
  EXPECT_EQ(read_file(world_.data_dir() / "cache/news-images" / picture_), "picture");
  const auto upload = sent("/v1/admin/news/image").at(0);
  EXPECT_EQ(upload.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(upload.header("Authorization"), "Bearer t");

  server().route("POST", "/v1/reports", Reply::json(R"({"id":42})"));
  // An id sent as a number is handed on as text. A reply without an id is a failure even with
  // status 200, worded as an unreachable server.
  EXPECT_EQ(reports::submit(client(), Json{{"kind", "bug"}}).value(), "42");
  server().route("POST", "/v1/reports", Reply::json(R"({"ok":true})"));
  EXPECT_EQ(reports::submit(client(), Json::object()).error().message, "Couldn't reach the Dori server");

  server().route("GET", "/v1/admin/reports/get", Reply::json(R"({"id":"a b"})"));
  ASSERT_TRUE(reports::get(client(), "a b&c"));
  // The id is form-encoded into the query, so its "&" cannot begin another parameter.
  EXPECT_EQ(sent("/v1/admin/reports/get").at(0).query, "id=a+b%26c");
  server().route("POST", "/v1/admin/reports/status", Reply::json("{}"));
  EXPECT_TRUE(reports::set_status(client(), "r1", "closed"));
  EXPECT_EQ(sent("/v1/admin/reports/status").at(0).body, R"({"id":"r1","status":"closed"})");

  server().route("POST", "/v1/admin/store/item", Reply::json("{}"));
  ASSERT_TRUE(store::admin_grant_item(store(), "p", std::nullopt, true));
  // A missing item id is sent as null and not left out, and the members go out in this fixed
  // order.
  EXPECT_EQ(sent("/v1/admin/store/item").at(0).body, R"({"target":"p","itemId":null,"grant":true})");
}

}  // namespace
}  // namespace dori_net::social::testing
