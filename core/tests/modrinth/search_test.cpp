/*
 * Checks catalogue searches, batch lookups of projects and versions, and the rule for which
 * version may serve as an update. Most tests give the fixture's server a canned reply, call one
 * function, then compare both the parsed result and the exact query or body that was sent. The
 * tables of malformed replies fix which oddities are tolerated and which make the call fail. The
 * update rule is tested last, on values built in memory, with no server involved.
 */
#include "dori/core/modrinth/search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dori/core/modrinth/request.hpp"
#include "fixture.hpp"

namespace {

using namespace dori_core::modrinth;
using modrinth_test::CatalogueTest;
using modrinth_test::kProjectJson;
using modrinth_test::kVersionJson;
using modrinth_test::Reply;
using ::testing::HasSubstr;

// A bare object without a surrounding list, so tests can join copies with commas inside
// search_reply.
const std::string kHit = R"({"project_id":"AANobbMI","project_type":"mod","slug":"sodium","author":"jellysquid3",
"title":"Sodium","description":"The fastest rendering mod","categories":["fabric","optimization"],
"display_categories":["optimization"],"versions":["1.20.1"],"downloads":60000000,"follows":20000,
"icon_url":"https://cdn.modrinth.com/data/AANobbMI/icon.png","date_created":"2020-11-01T00:00:00Z",
"date_modified":"2024-06-01T00:00:00Z","latest_version":"mc1.21-0.5.11","license":"Polyform-Shield-1.0.0",
"client_side":"required","server_side":"unsupported","gallery":[],"featured_gallery":null,"color":8703084})";

// The total is a raw fragment that brings its own leading comma. Passing an empty string therefore
// leaves the field out and the reply is still valid JSON.
std::string search_reply(const std::string& hits, const std::string& total = R"(,"total_hits":1234)") {
  return R"({"hits":[)" + hits + R"(],"offset":0,"limit":20)" + total + "}";
}

using ModrinthSearch = CatalogueTest;

TEST_F(ModrinthSearch, BuildsTheSearchAddressAndReadsHits) {
  server.route("GET", "/v2/search", Reply::json(search_reply(kHit)));
  auto results = search("fabric api", "mod", "1.20.1", "relevance", 0, 20);
  ASSERT_TRUE(results) << results.error().text();
  // Unescaped, the facets read [["project_type:mod"],["versions:1.20.1"],["categories:fabric"]].
  // The whole string is compared, so the order of the parameters is fixed too.
  EXPECT_EQ(server.requests().at(0).query,
            "query=fabric+api&facets=%5B%5B%22project_type%3Amod%22%5D%2C%5B%22versions%3A1.20.1%22%5D%2C%5B%22"
            "categories%3Afabric%22%5D%5D&index=relevance&offset=0&limit=20");
  // The total comes from the reply, not from the number of hits, which is one here.
  EXPECT_EQ(results->total_hits, 1234);
  ASSERT_EQ(results->hits.size(), 1u);
  const SearchHit& hit = results->hits[0];
  EXPECT_EQ(hit.project_id, "AANobbMI");
  EXPECT_EQ(hit.author, "jellysquid3");
  EXPECT_EQ(hit.downloads, 60000000);
  EXPECT_EQ(hit.project_type, "mod");
  EXPECT_EQ(hit.display_categories, std::vector<std::string>{"optimization"});
}

TEST_F(ModrinthSearch, FacetsByProjectType) {
  server.route("GET", "/v2/search", Reply::json(search_reply("")));
  struct Case {
    std::string query;
    const char* type;
    std::optional<std::string> game_version;
    std::string facets;
  };
  // Resource packs and shaders drop the game version even though one is passed, and carry no
  // loader. Data packs keep the version without the loader, mods send both, and modpacks send the
  // loader. In the last row the version holds a quote and a backslash, which must be escaped as
  // JSON before the form encoding is applied.
  const Case cases[] = {
      {"", "resourcepack", "1.20.1", R"([["project_type:resourcepack"]])"},
      {"", "shader", "1.20.1", R"([["project_type:shader"]])"},
      {"", "modpack", std::nullopt, R"([["project_type:modpack"],["categories:fabric"]])"},
      {"", "datapack", "1.20.1", R"([["project_type:datapack"],["versions:1.20.1"]])"},
      {"", "mod", "1.20\"\\x", R"([["project_type:mod"],["versions:1.20\"\\x"],["categories:fabric"]])"},
  };
  for (const auto& c : cases) {
    server.clear_log();
    ASSERT_TRUE(search(c.query, c.type, c.game_version, "downloads", 30, 9));
    // An empty search text still sends its parameter, with nothing after the equals sign.
    EXPECT_EQ(server.requests().at(0).query,
              "query=&facets=" + form_encode(c.facets) + "&index=downloads&offset=30&limit=9")
        << c.type;
  }
}

TEST_F(ModrinthSearch, HitsAndTotalsFromTheReply) {
  struct Case {
    const char* what;
    std::string reply;
    // An empty total marks a row whose search must fail; the message is then looked for as part of
    // the error text.
    std::optional<std::int64_t> total;  // nothing: the search fails
    const char* message = "";
  };
  const std::string two = kHit + "," + kHit;
  // A total that is missing, null, a fraction or beyond the signed 64-bit range is replaced by the
  // number of hits, here 2, while a negative one is passed on as it is. A hit may also be an array
  // with its fields by position, and may stop early, but ten elements are too many. One bad hit
  // fails the whole search: the null title stands behind a good hit and nothing is returned.
  const Case cases[] = {
      {"no total", search_reply(two, ""), 2},
      {"null total", search_reply(two, R"(,"total_hits":null)"), 2},
      {"fraction total", search_reply(two, R"(,"total_hits":3.5)"), 2},
      {"huge total", search_reply(two, R"(,"total_hits":18446744073709551615)"), 2},
      {"negative total", search_reply(two, R"(,"total_hits":-4)"), -4},
      {"hit as array", search_reply(R"(["id","slug","Title"])"), 1234},
      {"no icon", search_reply(R"({"title":"A","icon_url":null})"), 1234},
      {"no hits", R"({"total_hits":3})", std::nullopt, "invalid type: null, expected a sequence"},
      {"reply is a list", "[]", std::nullopt, "expected a sequence"},
      {"null title", search_reply(kHit + R"(,{"title":null})"), std::nullopt, "expected a string"},
      {"fraction downloads", search_reply(R"({"downloads":1.5})"), std::nullopt, "floating point"},
      {"hit is a string", search_reply(R"("sodium")"), std::nullopt, "struct SearchHit"},
      {"hit array too long", search_reply(R"(["a","b","c","d","e",null,1,"mod",null,"x"])"), std::nullopt,
       "invalid length"},
      {"not JSON", "{\"hits\":[", std::nullopt, "at line 1 column"},
  };
  for (const auto& c : cases) {
    server.route("GET", "/v2/search", Reply::json(c.reply));
    auto results = search("x", "mod", std::nullopt, "relevance", 0, 20);
    if (!c.total) {
      ASSERT_FALSE(results) << c.what;
      EXPECT_THAT(results.error().text(), HasSubstr(c.message)) << c.what;
      continue;
    }
    ASSERT_TRUE(results) << c.what << ": " << results.error().text();
    EXPECT_EQ(results->total_hits, *c.total) << c.what;
  }
  // An icon that is null and an icon that is absent must both read as no icon.
  server.route("GET", "/v2/search", Reply::json(search_reply(R"({"title":"A","icon_url":null},{"title":"B"})")));
  auto icons = search("x", "mod", std::nullopt, "relevance", 0, 20);
  ASSERT_TRUE(icons);
  EXPECT_FALSE(icons->hits[0].icon_url || icons->hits[1].icon_url);
}

TEST_F(ModrinthSearch, EmptyBatchesSendNothing) {
  auto projects = get_projects({});
  ASSERT_TRUE(projects);
  EXPECT_TRUE(projects->empty());
  auto versions = versions_by_hashes({});
  ASSERT_TRUE(versions);
  EXPECT_TRUE(versions->empty());
  // An empty batch is a success with an empty result, reached without any request to the server.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ModrinthSearch, ProjectsAreAskedAHundredAtATime) {
  std::vector<std::string> ids;
  for (int i = 0; i < 250; ++i) ids.push_back("id" + std::to_string(i));
  // Each reply holds one project whatever was asked, so the result size of 3 counts the batches
  // joined together: 250 ids go out as 100, 100 and 50.
  server.route("GET", "/v2/projects", Reply::json("[" + kProjectJson + "]"));
  auto projects = get_projects(ids);
  ASSERT_TRUE(projects) << projects.error().text();
  EXPECT_EQ(projects->size(), 3u);
  const auto log = server.requests();
  ASSERT_EQ(log.size(), 3u);
  // Rebuilds the expected query for the ids from the first index up to, but not including, the
  // second: a JSON list, then form encoded. The casts are there because iterator offsets are
  // signed.
  auto ids_query = [&](std::size_t from, std::size_t to) {
    const std::vector<std::string> chunk(ids.begin() + static_cast<long>(from), ids.begin() + static_cast<long>(to));
    return "ids=" + form_encode(dori_core::Json(chunk).dump());
  };
  EXPECT_EQ(log[0].query, ids_query(0, 100));
  EXPECT_EQ(log[2].query, ids_query(200, 250));

  server.clear_log();
  // The second batch fails, so the call fails as a whole: the project from the first batch is not
  // handed back, and the third reply is never fetched, which leaves two requests.
  server.sequence("GET", "/v2/projects",
                  {Reply::json("[" + kProjectJson + "]"), Reply::json("{}", 500), Reply::json("[]")});
  auto failed = get_projects(ids);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "Modrinth isn't answering right now.");
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(ModrinthSearch, VersionsByHashesPostsTheDigests) {
  // The reply is an object keyed by digest. It leaves out "ffff", and a digest without a match is
  // simply missing from the result instead of being an error.
  server.route("POST", "/v2/version_files", Reply::json(R"({"4e2b0c1f9d":)" + kVersionJson + "}"));
  auto versions = versions_by_hashes({"4e2b0c1f9d", "ffff"});
  ASSERT_TRUE(versions) << versions.error().text();
  ASSERT_EQ(versions->size(), 1u);
  EXPECT_EQ(versions->at("4e2b0c1f9d").id, "P7uGFii0");
  const auto log = server.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].body, R"({"hashes":["4e2b0c1f9d","ffff"],"algorithm":"sha1"})");
  EXPECT_EQ(log[0].header("Content-Type"), "application/json");

  // A version whose file list is null cannot be read, and that fails the call even though the
  // status was good.
  server.route("POST", "/v2/version_files", Reply::json(R"({"aa":{"files":null}})"));
  EXPECT_FALSE(versions_by_hashes({"aa"}));
}

TEST_F(ModrinthSearch, GetVersionGivesNothingOnAnyFailure) {
  server.route("GET", "/v2/version/P7uGFii0", Reply::json(kVersionJson));
  auto found = get_version("P7uGFii0");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->project_id, "P7dR8mSH");
  EXPECT_FALSE(get_version("unknown"));
  // The stray bracket after a complete object makes the body invalid JSON. The caller sees the
  // same empty result as for an id that is not found, with no reason given.
  server.route("GET", "/v2/version/bad", Reply::json(kVersionJson + "]"));
  EXPECT_FALSE(get_version("bad"));
}

TEST(ModrinthVersionFits, UpdateCandidates) {
  // Absent and empty lists are kept apart on purpose, since the rule treats them differently.
  auto version = [](std::optional<std::vector<std::string>> game_versions,
                    std::optional<std::vector<std::string>> loaders) {
    ProjectVersion v;
    v.game_versions = std::move(game_versions);
    v.loaders = std::move(loaders);
    return v;
  };
  using List = std::vector<std::string>;
  const ProjectVersion iris = version(List{"1.20.1"}, List{"iris"});
  struct Case {
    const char* what;
    const char* type;
    std::optional<ProjectVersion> installed;
    ProjectVersion candidate;
    bool fits;
  };
  // Mods, modpacks and data packs fit whatever they hold. The other types must list the game
  // version, and an absent list counts as not listing it. Loaders matter only when the installed
  // version is known and names some: then the candidate must share one, so {"optifine","iris"}
  // fits an installed "iris", while {"optifine"} or an empty list does not. A candidate whose
  // loader list is absent altogether still fits.
  const Case cases[] = {
      {"mod whatever it holds", "mod", iris, version(std::nullopt, List{}), true},
      {"modpack", "modpack", std::nullopt, version(List{}, std::nullopt), true},
      {"datapack", "datapack", iris, version(List{"1.8.9"}, List{"x"}), true},
      {"shader lacking the game version", "shader", iris, version(List{"1.21"}, List{"iris"}), false},
      {"shader matching", "shader", iris, version(List{"1.21", "1.20.1"}, List{"optifine", "iris"}), true},
      {"other loader", "shader", iris, version(List{"1.20.1"}, List{"optifine"}), false},
      {"candidate with no loaders", "shader", iris, version(List{"1.20.1"}, List{}), false},
      {"candidate loaders absent", "shader", iris, version(List{"1.20.1"}, std::nullopt), true},
      {"installed unknown", "resourcepack", std::nullopt, version(List{"1.20.1"}, List{"minecraft"}), true},
      {"installed without loaders", "resourcepack", version(List{}, List{}), version(List{"1.20.1"}, List{}), true},
      {"game versions absent", "resourcepack", std::nullopt, version(std::nullopt, List{}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(version_fits(c.type, "1.20.1", c.installed, c.candidate), c.fits) << c.what;
  }
}

}  // namespace
