// The news feed fetched at start, against the loopback service.

#include <gtest/gtest.h>

#include "dori/launcher/app/news.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

// Runs one refresh that succeeds and one that gets a 500, then compares the feed held by the app.
// The post is published, so it counts as one unread both times.
TEST(NewsRefresh, KeepsTheFeedAndAFailureKeepsTheOldOne) {
  BuiltShell shell;
  const std::string feed = R"({"posts":[{"id":"1","published":true,"publishedAt":5}]})";
  shell.world.server.route("GET", "/v1/news", Reply::json(feed));
  app::refresh_news(shell.app, shell.ui());
  ASSERT_TRUE(shell.world.pulse_until([&] { return shell.app->news_feed().has_value(); }));
  EXPECT_EQ(*shell.app->news_feed(), dori_core::Json::parse(feed));
  EXPECT_EQ(app::unread_news_count(*shell.app), 1u) << "counted with the feed";

  // With the cache folder gone, the feed checked below can't have been read back from there.
  std::filesystem::remove_all(shell.data_dir() / "cache");
  shell.world.server.route("GET", "/v1/news", Reply::json(R"({"error":"down"})", 500));
  // Its own completion: pages shown before may leave theirs waiting.
  const std::size_t before = widgets::completions::waiting();
  app::refresh_news(shell.app, shell.ui());
  // A failure leaves the feed as it was, so there is no new value to wait for; the count of
  // waiting completions falling back to `before` marks the end.
  ASSERT_TRUE(shell.world.pulse_until([before] { return widgets::completions::waiting() == before; }));
  EXPECT_EQ(*shell.app->news_feed(), dori_core::Json::parse(feed)) << "the old feed stays";
  EXPECT_EQ(app::unread_news_count(*shell.app), 1u) << "and its count";
}

}  // namespace
}  // namespace dori_launcher::testing
