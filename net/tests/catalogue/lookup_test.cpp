/*
 * Drives the catalogue client against a local fixture server and checks both what it sends and
 * what it makes of the replies. Each test routes canned replies by method and path, calls the
 * client, then inspects the server's request log. Waits go through the fixture's clock, whose
 * recorded sleeps show how long the client held back. A lookup by hash folds failures into
 * "nothing found", while a version listing keeps them as an error text.
 */
#include "dori/net/catalogue/lookup.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../../../core/tests/modrinth/fixture.hpp"
#include "dori/core/modrinth/request.hpp"

namespace {

using dori_net::modrinth::Client;
using modrinth_test::CatalogueTest;
using modrinth_test::kVersionJson;
using modrinth_test::Reply;
using modrinth_test::too_many;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The client is a member of the derived class, so it is built after the fixture base and destroyed
// before it.
class CatalogueLookup : public CatalogueTest {
 protected:
  Client client;
};

TEST_F(CatalogueLookup, VersionByHashFindsTheVersionOrNothing) {
  server.route("GET", "/v2/version_file/4e2b0c1f9d", Reply::json(kVersionJson));
  auto found = client.version_by_hash("4e2b0c1f9d");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, "P7uGFii0");
  const auto log = server.requests();
  EXPECT_EQ(log.at(0).query, "algorithm=sha1");
  EXPECT_EQ(log.at(0).header("User-Agent"), dori_core::modrinth::kUserAgent);

  EXPECT_FALSE(client.version_by_hash("ffff"));  // the fixture's 404
  // Exactly one request shows that a 404 is taken as an answer and not retried.
  EXPECT_EQ(server.count("GET", "/v2/version_file/ffff"), 1u);
  // A successful reply whose id is null is treated like a missing version, not as a version with
  // an empty id.
  server.route("GET", "/v2/version_file/bad", Reply::json(R"({"id":null})"));
  EXPECT_FALSE(client.version_by_hash("bad"));
  EXPECT_TRUE(clock.sleeps_ms().empty());
}

TEST_F(CatalogueLookup, VersionsForAsksForTheGameVersionWithFabric) {
  // The second element has nothing but an id, so the other fields of a version must stay optional
  // for the list to be read.
  server.route("GET", "/v2/project/sodium/version", Reply::json("[" + kVersionJson + R"(,{"id":"b"}])"));
  auto versions = client.versions_for("sodium", "1.20.1");
  ASSERT_TRUE(versions) << versions.error().text();
  ASSERT_EQ(versions->size(), 2u);
  EXPECT_EQ((*versions)[1].id, "b");
  // Both filters are JSON arrays in percent-encoding: %5B%221.20.1%22%5D decodes to ["1.20.1"].
  EXPECT_EQ(server.requests().at(0).query, "game_versions=%5B%221.20.1%22%5D&loaders=%5B%22fabric%22%5D");

  // Clearing the log makes index 0 below the request of the second call.
  server.clear_log();
  ASSERT_TRUE(client.versions_for("sodium", "1.20\"x"));
  EXPECT_EQ(server.requests().at(0).query, "game_versions=%5B%221.20%22x%22%5D&loaders=%5B%22fabric%22%5D");
}

TEST_F(CatalogueLookup, VersionsForFailsWithOneText) {
  struct Case {
    const char* what;
    Reply reply;
    std::string message;
  };
  // One bad element fails the whole list: in "bad element" the first entry is fine, yet the null
  // files of the second decide the result. The 503 has a body of valid JSON, so its text must come
  // from the status.
  const Case cases[] = {
      {"empty object", Reply::json("{}"), "not a list"},
      {"bad element", Reply::json(R"([{"id":"a"},{"files":null},"x"])"), "invalid type: null, expected a sequence"},
      {"not JSON", Reply::json("[{\"id\":\n"), "EOF while parsing a value at line 2 column 0"},
      {"server error", Reply::json("{}", 503), "Modrinth isn't answering right now."},
  };
  for (const auto& c : cases) {
    server.route("GET", "/v2/project/x/version", c.reply);
    auto versions = client.versions_for("x", "1.20.1");
    ASSERT_FALSE(versions) << c.what;
    EXPECT_EQ(versions.error().text(), c.message) << c.what;
  }
  // An empty list is a success with no versions, unlike the empty object above.
  server.route("GET", "/v2/project/x/version", Reply::json("[]"));
  auto empty = client.versions_for("x", "1.20.1");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST_F(CatalogueLookup, RateLimitsAreWaitedOutWithTheSignedRule) {
  // The reset header is held between 1 and 20 seconds: -3 gives 1000 ms and 45 gives 20000 ms.
  // Retry-After 2 is waited as given, and the fourth request succeeds.
  server.sequence("GET", "/v2/project/x/version",
                  {too_many("X-Ratelimit-Reset", "-3"), too_many("X-Ratelimit-Reset", "45"),
                   too_many("Retry-After", "2"), Reply::json("[]")});
  ASSERT_TRUE(client.versions_for("x", "1.20.1"));
  EXPECT_THAT(clock.sleeps_ms(), ElementsAre(1000, 20000, 2000));

  // With no header naming a wait, each pause is 5 seconds. Four requests are made with three
  // pauses between them, and the fourth refusal ends the call. The clock's list still holds the
  // three earlier sleeps.
  server.route("GET", "/v2/project/y/version", too_many(""));
  auto exhausted = client.versions_for("y", "1.20.1");
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error().text(), "Modrinth is busy, try again in a minute.");
  EXPECT_EQ(server.count("GET", "/v2/project/y/version"), 4u);
  EXPECT_THAT(clock.sleeps_ms(), ElementsAre(1000, 20000, 2000, 5000, 5000, 5000));
}

TEST_F(CatalogueLookup, TransportFailuresGiveTheRequestCoresText) {
  server.stop();
  auto versions = client.versions_for("x", "1.20.1");
  ASSERT_FALSE(versions);
  EXPECT_FALSE(versions.error().text().empty());
  EXPECT_THAT(versions.error().text(), ::testing::Not(HasSubstr("Couldn't contact Modrinth")));
  EXPECT_FALSE(client.version_by_hash("aa"));
}

}  // namespace
