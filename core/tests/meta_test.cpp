/*
 * Checks how loader_builds fetches and reads the list of loader builds for a game version, and how
 * fetch_json reports bad replies. MetaTest points the Fabric and Ornithe endpoints at a local
 * server; a test sets a reply with route, makes the call, and then examines the builds, the error
 * or the server's request log. Since the endpoints are shared by the whole process, they are saved
 * before the change and put back afterwards.
 */
#include "dori/core/meta.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/fixture_server.hpp"

namespace {

using dori::testsupport::FixtureServer;
using dori::testsupport::Reply;
using dori_core::meta::Build;
using dori_core::meta::loader_builds;

// One element of a loader listing as the meta services send it.
std::string element(const std::string& loader) {
  // loader is pasted in as raw JSON, so it must already be a complete value. The other two members
  // are there only to be ignored.
  return R"({"loader":)" + loader +
         R"(,"intermediary":{"maven":"net.fabricmc:intermediary:1.21.4","version":"1.21.4","stable":true},)"
         R"("launcherMeta":{"version":2,"min_java_version":8,"libraries":{"client":[],"common":[],"server":[]}}})";
}

// stable_member is raw text with its own leading comma; an empty string leaves the member out
// altogether.
std::string loader(const std::string& version, const std::string& stable_member) {
  return R"({"separator":".","build":1,"maven":"net.fabricmc:fabric-loader:)" + version + R"(","version":")" +
         version + '"' + stable_member + "}";
}

class MetaTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = dori_core::endpoints::current();
    dori_core::endpoints::Endpoints e;
    e.fabric_meta = server_.url("/fabric");
    e.ornithe_meta = server_.url("/ornithe");
    dori_core::endpoints::install(e);
  }
  void TearDown() override { dori_core::endpoints::install(saved_); }

  FixtureServer server_;
  dori_core::endpoints::Endpoints saved_;
};

TEST_F(MetaTest, FabricListKeepsOrderAndDropsUnusableElements) {
  const std::string body = "[" + element(loader("0.19.5", R"(,"stable":true)")) + "," +
                           element(loader("0.19.2", R"(,"stable":true)")) + "," +  // below the lowest pin
                           element(loader("0.20.0-beta.3", "")) + "," +            // no stable member
                           element(loader("0.19.3", R"(,"stable":"true")")) + "," +  // not a boolean
                           R"({"intermediary":{"version":"1.21.4"}},)"               // no loader
                           R"({"loader":{"version":20,"stable":true}},)"             // version not text
                           R"({"loader":"0.20.0"},)"                                 // loader not an object
                           R"(7,null,)" +
                           element(loader("0.19.4", R"(,"stable":false)")) + "]";
  server_.route("GET", "/fabric/v2/versions/loader/1.21.4", Reply::json(body));

  auto builds = loader_builds("1.21.4");
  ASSERT_TRUE(builds) << builds.error().full();
  std::vector<std::pair<std::string, bool>> got;
  for (const Build& b : *builds) got.emplace_back(b.version, b.stable);
  // The order is that of the reply, not sorted by version: the 0.20.0 beta stays second. A missing
  // or non-boolean "stable" counts as false and keeps the build, whereas an element without a
  // usable loader version is dropped and the rest is still read.
  const std::vector<std::pair<std::string, bool>> want = {
      {"0.19.5", true}, {"0.20.0-beta.3", false}, {"0.19.3", false}, {"0.19.4", false}};
  EXPECT_EQ(got, want);
}

TEST_F(MetaTest, LegacyRowsAskOrnitheAndEveryOtherVersionFabric) {
  struct Case {
    const char* mc;
    const char* path;
  } cases[] = {
      {"1.8.9", "/ornithe/v3/versions/fabric-loader/1.8.9"},
      {"1.9.4", "/ornithe/v3/versions/fabric-loader/1.9.4"},
      {"1.21.4", "/fabric/v2/versions/loader/1.21.4"},
      {"26.2", "/fabric/v2/versions/loader/26.2"},
      {"1.20.1", "/fabric/v2/versions/loader/1.20.1"},  // not in the table
  };
  for (const auto& c : cases) {
    // The log is emptied each round so that the counts below belong to this version alone.
    server_.clear_log();
    server_.route("GET", c.path, Reply::json("[" + element(loader("0.20.1", R"(,"stable":true)")) + "]"));
    auto builds = loader_builds(c.mc);
    ASSERT_TRUE(builds) << c.mc << ": " << builds.error().full();
    ASSERT_EQ(builds->size(), 1u) << c.mc;
    EXPECT_EQ(server_.count("GET", c.path), 1u) << c.mc;
    // One request in total, together with the one counted on the expected path, shows that the
    // other service was not asked as well.
    EXPECT_EQ(server_.requests().size(), 1u) << c.mc;
  }
}

// Valid JSON of the wrong shape is an empty list, not an error. The first body would make a usable
// element, but outside an array it does not count.
TEST_F(MetaTest, NonArrayRepliesGiveNoBuilds) {
  for (const char* body : {R"({"loader":{"version":"0.20.0","stable":true}})", "null", "\"0.20.0\"", "5"}) {
    server_.route("GET", "/fabric/v2/versions/loader/1.21.1", Reply::json(body));
    auto builds = loader_builds("1.21.1");
    ASSERT_TRUE(builds) << body;
    EXPECT_TRUE(builds->empty()) << body;
  }
}

TEST_F(MetaTest, FailuresCarryTheFetchWording) {
  const std::string url = server_.url("/fabric/v2/versions/loader/1.21.10");
  // The reply is well-formed JSON, so the failure comes from the status alone.
  server_.route("GET", "/fabric/v2/versions/loader/1.21.10", Reply::json(R"({"error":"x"})", 404));
  auto missing = loader_builds("1.21.10");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "HTTP 404 fetching " + url);

  server_.route("GET", "/fabric/v2/versions/loader/1.21.10", Reply::text("<html>maintenance</html>"));
  auto not_json = loader_builds("1.21.10");
  ASSERT_FALSE(not_json);
  // Only a part of the message is compared, as the rest is the JSON parser's own wording.
  EXPECT_NE(not_json.error().message.find("parse error"), std::string::npos) << not_json.error().message;

  // With the server stopped the connection itself fails. The message then names just the address,
  // and the reason sits in cause.
  server_.stop();
  auto down = loader_builds("1.21.10");
  ASSERT_FALSE(down);
  EXPECT_EQ(down.error().message, "fetching " + url);
  EXPECT_NE(down.error().cause, nullptr);
}

TEST_F(MetaTest, VersionTextStaysInsideTheListingPath) {
  // Pasted in unescaped, "../../../x" would climb from the listing to /fabric/x, and "?x=1" would
  // turn into a query.
  for (const std::string version : {"../../../x", "..", "1.20 pre?x=1#y", "a/b", "%2e%2e"}) {
    server_.clear_log();
    (void)loader_builds(version);
    auto log = server_.requests();
    ASSERT_EQ(log.size(), 1u) << version;
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(log[0].path.rfind("/fabric/v2/versions/loader/", 0), 0u) << version << " -> " << log[0].path;
    EXPECT_EQ(log[0].query, "") << version;
  }
}

TEST_F(MetaTest, FetchJsonParsesTheBody) {
  server_.route("GET", "/meta.json", Reply::json(R"({"b":1,"a":[true]})"));
  auto value = dori_core::launch::fetch_json(server_.url("/meta.json"));
  ASSERT_TRUE(value) << value.error().full();
  // b still comes before a, so the parsed value keeps the member order of the body.
  EXPECT_EQ(value->dump(), R"({"b":1,"a":[true]})");
}

TEST_F(MetaTest, FetchJsonRefusesDeepNesting) {
  server_.route("GET", "/deep.json", Reply::json(dori::testsupport::deep_member("a", dori::testsupport::kDeepLevels)));
  dori::testsupport::run_on_worker([&] {
    auto value = dori_core::launch::fetch_json(server_.url("/deep.json"));
    // The reply itself arrives with success; it is refused for its depth while being read. This
    // assertion leaves only the lambda when it fails.
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().full(), "JSON nested deeper than 128 levels");
  });
}

}  // namespace
