/*
 * Runs the Modrinth client calls against a local fixture server: a test registers a reply for a
 * path, makes the call, then checks the parsed result, the logged request or both. CatalogueTest
 * points the endpoints at that server for the life of a test, so the real catalogue is not asked.
 * A path without a route answers 404, which stands for things that do not exist. The fake clock
 * records waits, so an empty sleep list shows that a failure led to no pause.
 */
#include "dori/core/modrinth/modrinth.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

using namespace dori_core::modrinth;
using modrinth_test::CatalogueTest;
using modrinth_test::kProjectJson;
using modrinth_test::kVersionJson;
using modrinth_test::Reply;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using ModrinthClient = CatalogueTest;

TEST_F(ModrinthClient, ProjectByIdOrSlug) {
  server.route("GET", "/v2/project/fabric-api", Reply::json(kProjectJson));
  auto project = get_project("fabric-api");
  ASSERT_TRUE(project);
  EXPECT_EQ(project->id, "P7dR8mSH");

  // A download count is unsigned, so -1 fails the whole project although the reply itself arrived.
  server.route("GET", "/v2/project/broken", Reply::json(R"({"downloads":-1})"));
  EXPECT_FALSE(get_project("broken"));
  EXPECT_FALSE(get_project("unknown"));  // the fixture's 404
  EXPECT_TRUE(clock.sleeps_ms().empty());
}

TEST_F(ModrinthClient, ProjectMembersInReplyOrder) {
  server.route("GET", "/v2/project/P7dR8mSH/members",
               Reply::json(R"([{"team_id":"t","role":"Developer","user":{"username":"modmuss","id":"u1"}},
                               {"role":"Owner","user":{"username":7}}, "odd", {"role":null,"user":"x"}])"));
  auto members = project_members("P7dR8mSH");
  ASSERT_TRUE(members) << members.error().text();
  // All four elements count: "odd", which is no object, still yields an entry with empty fields,
  // so positions match the reply.
  ASSERT_EQ(members->size(), 4u);
  EXPECT_EQ((*members)[0].role, "Developer");
  EXPECT_EQ((*members)[0].username, "modmuss");
  EXPECT_EQ((*members)[1].role, "Owner");
  // A username of another type is dropped, while the role beside it is kept.
  EXPECT_FALSE((*members)[1].username);
  EXPECT_FALSE((*members)[2].role || (*members)[2].username);
  EXPECT_FALSE((*members)[3].role || (*members)[3].username);

  // The slash in a/b has to be sent as %2F to stay within one path segment; left as it is, the
  // request would go to another path.
  server.route("GET", "/v2/project/a%2Fb/members", Reply::json(R"({"error":"not a list"})"));
  EXPECT_FALSE(project_members("a/b"));
  EXPECT_EQ(project_members("gone").error().text(), "Modrinth couldn't find it.");
}

TEST_F(ModrinthClient, VersionByHashAsksWithSha1AndUnknownFilesGiveNothing) {
  server.route("GET", "/v2/version_file/4e2b0c1f9d", Reply::json(kVersionJson));
  auto version = version_by_hash("4e2b0c1f9d");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->id, "P7uGFii0");
  // The query tells the catalogue which digest the hash in the path is.
  EXPECT_EQ(server.requests().at(0).query, "algorithm=sha1");

  server.route("GET", "/v2/version_file/ffff", Reply::json(R"({"error":"not_found"})", 404));
  EXPECT_FALSE(version_by_hash("ffff"));
  // A single request shows that a 404 is not tried again.
  EXPECT_EQ(server.count("GET", "/v2/version_file/ffff"), 1u);
  EXPECT_TRUE(clock.sleeps_ms().empty());
}

TEST_F(ModrinthClient, FetchVersionPassesTheErrorOn) {
  // A complete version followed by more text is refused; the reader does not stop after the first
  // value.
  server.route("GET", "/v2/version/a", Reply::json(kVersionJson + " x"));
  auto trailing = fetch_version(api("/version/a"));
  ASSERT_FALSE(trailing);
  EXPECT_THAT(trailing.error().text(), HasSubstr("trailing characters"));

  auto missing = fetch_version(api("/version/b"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "Modrinth couldn't find it.");
}

TEST_F(ModrinthClient, ProjectVersionsNarrowByTypeGameVersionAndLoader) {
  // The same six versions answer each query below, so what is missing from a kept list was dropped
  // by the client.
  server.route("GET", "/v2/project/sodium/version", Reply::json(R"([
      {"id":"fabric","loaders":["fabric"]},
      {"id":"ornithe","loaders":["ornithe"]},
      {"id":"none","loaders":[]},
      {"id":"unsaid"},
      {"id":"both","loaders":["quilt","fabric"]},
      {"id":"upper","loaders":["Fabric"]}])"));
  // These are percent-encoded JSON arrays: %5B%221.8.9%22%5D is ["1.8.9"].
  const std::string v1_8_9 = "game_versions=%5B%221.8.9%22%5D";
  const std::string v1_20_1 = "game_versions=%5B%221.20.1%22%5D";
  const std::string fabric = "loaders=%5B%22fabric%22%5D";
  const std::vector<std::string> every = {"fabric", "ornithe", "none", "unsaid", "both", "upper"};
  struct Case {
    const char* type;
    std::optional<std::string> game_version;
    const char* loader;
    std::string query;
    std::vector<std::string> kept;
  };
  // For a mod on 1.8.9, fabric is asked for and matched as ornithe; on 1.20.1, without a game
  // version, or for a modpack it stays fabric. A version without a loaders key passes the loader
  // filter, one with an empty list does not, and "Fabric" does not match "fabric". Datapacks send
  // only the game version, and the remaining types, "Mod" included, send no query and keep
  // everything.
  const Case cases[] = {
      {"mod", "1.8.9", "fabric", v1_8_9 + "&loaders=%5B%22ornithe%22%5D", {"ornithe", "unsaid"}},
      {"mod", "1.20.1", "fabric", v1_20_1 + "&" + fabric, {"fabric", "unsaid", "both"}},
      {"mod", std::nullopt, "fabric", fabric, {"fabric", "unsaid", "both"}},
      {"modpack", "1.8.9", "fabric", v1_8_9 + "&" + fabric, {"fabric", "unsaid", "both"}},
      {"mod", "1.8.9", "quilt", v1_8_9 + "&loaders=%5B%22quilt%22%5D", {"unsaid", "both"}},
      {"datapack", "1.20.1", "fabric", v1_20_1, every},
      {"datapack", std::nullopt, "fabric", "", every},
      {"resourcepack", "1.20.1", "fabric", "", every},
      {"shader", "1.20.1", "iris", "", every},
      {"Mod", "1.20.1", "fabric", "", every},
  };
  for (const auto& c : cases) {
    // Drops the previous row's request, so that the single one checked below belongs to this row.
    server.clear_log();
    auto versions = project_versions("sodium", c.game_version, c.type, c.loader);
    ASSERT_TRUE(versions) << c.type << ": " << versions.error().text();
    std::vector<std::string> ids;
    for (const auto& v : *versions) ids.push_back(v.id);
    EXPECT_THAT(ids, ElementsAreArray(c.kept)) << c.type << " " << c.game_version.value_or("-") << " " << c.loader;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].query, c.query) << c.type << " " << c.game_version.value_or("-");
  }
}

TEST_F(ModrinthClient, ProjectVersionsFailOnAReplyThatIsNotAList) {
  // The object would read as a version by itself, yet it is not taken as a list of one.
  server.route("GET", "/v2/project/sodium/version", Reply::json(R"({"id":"a"})"));
  auto versions = project_versions("sodium", "1.20.1", "mod", "fabric");
  ASSERT_FALSE(versions);
  EXPECT_THAT(versions.error().text(), HasSubstr("expected a sequence"));
}

}  // namespace
