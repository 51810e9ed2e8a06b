// Project icons: one download while in use, the 250 most recently used kept.

#include "dori/net/icons.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/fixture_server.hpp"

namespace dori_net::icons {
namespace {

using dori::testsupport::FixtureServer;
using dori::testsupport::Reply;

TEST(IconsTest, DownloadedOnceKeptWhileUsed) {
  FixtureServer server;
  Icons icons{dori_net::http::Agent()};
  // A blank address gives nothing and must not cause a request.
  EXPECT_FALSE(icon(icons, "   "));
  EXPECT_TRUE(server.requests().empty());

  server.route("GET", "/a.png", Reply::text("A"));
  EXPECT_EQ(icon(icons, server.url("/a.png")), "A");
  EXPECT_EQ(icon(icons, server.url("/a.png")), "A");
  EXPECT_EQ(server.count("GET", "/a.png"), 1u);
  // Addresses are compared with case, so this is a separate entry with its own request.
  EXPECT_FALSE(icon(icons, server.url("/A.png")));  // another address: asked, not served
  EXPECT_EQ(server.count("GET", "/A.png"), 1u);

  server.route("GET", "/gone.png", Reply::text("", 404));
  EXPECT_FALSE(icon(icons, server.url("/gone.png")));
  EXPECT_FALSE(icon(icons, server.url("/gone.png")));
  // A failure is not stored, so an icon that appears later can still be fetched.
  EXPECT_EQ(server.count("GET", "/gone.png"), 2u);  // not remembered
  server.route("GET", "/empty.png", Reply::text("", 204));
  // An empty body with a success status counts as an icon: the result is an empty string, not
  // nothing.
  EXPECT_EQ(icon(icons, server.url("/empty.png")), "");
}

TEST(IconsTest, TheLeastRecentlyUsedGoesFirst) {
  FixtureServer server;
  Icons icons{dori_net::http::Agent()};
  // Echoing the query makes each address return different bytes, so a mixed-up entry would show.
  server.route("GET", "/i", [](const dori::testsupport::RecordedRequest& r) { return Reply::text(r.query); });
  const std::string first = server.url("/i?n=0");
  const std::string second = server.url("/i?n=1");
  // This fills the store to its limit of 250, with n=0 the oldest entry.
  for (int n = 0; n < 250; ++n) ASSERT_TRUE(icon(icons, server.url("/i?n=" + std::to_string(n))));
  EXPECT_EQ(icon(icons, first), "n=0");  // used again: now the most recent
  // The 251st address pushes one out. Because n=0 was just read again, n=1 is now the least
  // recently used and goes.
  ASSERT_TRUE(icon(icons, server.url("/i?n=250")));
  const auto kept = icons.addresses();
  EXPECT_EQ(kept.size(), 250u);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), first), 1);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), second), 0);
}

}  // namespace
}  // namespace dori_net::icons
