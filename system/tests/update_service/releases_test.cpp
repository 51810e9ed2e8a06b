/*
 * Checks how the update service reads what its servers tell it: the GitHub release list, the copy
 * of it on the Dori server, single assets and the update policy. Most list tests put JSON on the
 * loopback server, make a record from the fixture's state and look at the release or error that
 * comes back. The fake clock records the waits between attempts, and the fake runner decides which
 * package tools exist and who owns the launcher. Parsing of assets, tags, times and engine names
 * is tested by direct calls, without a server.
 */
#include <gtest/gtest.h>

#include "dori/core/files/files.hpp"
#include "dori/system/platform.hpp"
#include "dori/system/properties.hpp"
#include "update_service/fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace us = dori_system::update_service;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_system::testing::UpdateWorld;

class ReleaseList : public UpdateWorld {
 protected:
  // A release object of the GitHub list.
  Json launcher_release(const std::string& tag, std::vector<Json> assets = {}) const {
    // Hides the base class's function of the same name, which builds a parsed us::Release; this
    // one builds the JSON it is read from.
    Json r = release(tag, std::move(assets));
    r["html_url"] = "https://example.invalid/" + tag;
    r["body"] = "notes of " + tag;
    return r;
  }
  Json listed_asset(const std::string& name) const { return asset(name, "bytes", us::sha256_hex("bytes")); }
};

// The 403 route answers every attempt alike, so both GitHub attempts fail with one wait of 2000 ms
// between them, and only then is the server's copy asked.
TEST_F(ReleaseList, RateLimitedGitHubThenTheServiceCopy) {
  Reply limited = Reply::json(R"({"message":"rate limited"})", 403);
  limited.headers = {{"X-RateLimit-Remaining", "0"}};
  server_.route("GET", kPublicList, limited);
  server_.route("GET", kServerList, Reply::json(Json::array({launcher_release("v2.5.0")}).dump()));

  auto newest = us::github_releases(*record());
  ASSERT_TRUE(newest.ok()) << newest.error().full();
  EXPECT_EQ(newest->version, "2.5.0");
  EXPECT_EQ(server_.count("GET", kPublicList), 2u) << "exactly two attempts";
  EXPECT_EQ(clock_.sleeps_ms(), std::vector<long long>{2000});
  const std::string log = update_log();
  EXPECT_EQ(lines_with(log, "Update check: GitHub answered 403 (rate limit left 0)"), 2) << log;
  EXPECT_NE(log.find("GitHub unreachable for the update check (GitHub answered 403) - asking the Dori server"),
            std::string::npos);
  // The first request logged is the first GitHub attempt, so these headers and the page size are
  // the ones GitHub gets.
  const auto requests = server_.requests();
  const auto& first = requests.front();
  EXPECT_EQ(first.header("Accept"), "application/vnd.github+json");
  EXPECT_EQ(first.header("User-Agent"), "DadoDivovuLauncher/2.4.0");
  EXPECT_EQ(first.query, "per_page=15");
}

// GitHub fails here by a refused connection, not by a status, and still gets two attempts. The
// scale 0.5 turns the 2000 ms wait into 1000. The final error carries the status of the Dori
// server, the last one asked.
TEST_F(ReleaseList, NeitherListAnswers) {
  server_.route("GET", kServerList, Reply::text("gone", 404));
  auto us = record();
  us->release_list_url = "http://127.0.0.1:1/repos/dori/client/releases?per_page=15";  // nobody listens
  us->delay_scale = 0.5;
  auto newest = us::github_releases(*us);
  ASSERT_FALSE(newest.ok());
  EXPECT_EQ(newest.error().full(), "Neither GitHub nor the Dori server answered (Dori server: 404)");
  EXPECT_EQ(lines_with(update_log(), "Update check attempt "), 2);
  EXPECT_EQ(clock_.sleeps_ms(), std::vector<long long>{1000}) << "waits follow the delay scale";
}

TEST_F(ReleaseList, WhichReleaseWins) {
  struct Case {
    const char* name;
    Json list;
    bool test_channel;
    std::string expected;  // version, or the error
  };
  // Its version is below the 3.0.0 beside it, so it could not win anyway; the list is refused all
  // the same, as the flag is checked on more than the winner.
  const Json missing_draft = Json{{"tag_name", "v1.0.0"}, {"html_url", "x"}, {"assets", Json::array()}};
  const Case cases[] = {
      {"newest of the plain tags", Json::array({launcher_release("v2.0.0"), launcher_release("2.1.0"),
                                                launcher_release("updatetest-2.2.0")}),
       false, "2.1.0"},
      {"test channel: only test tags", Json::array({launcher_release("v2.0.0"), launcher_release("updatetest-2.2.0")}),
       true, "2.2.0"},
      {"drafts skipped", Json::array({release("v9.0.0", {}, true), launcher_release("v2.0.0")}), false, "2.0.0"},
      {"one release without a draft flag refuses the list",
       Json::array({launcher_release("v3.0.0"), missing_draft}), false, "release without draft flag"},
      {"no tag", Json::array({Json{{"draft", false}}}), false, "release without tag"},
      {"nothing left", Json::array({launcher_release("updatetest-2.2.0")}), false, "No releases published yet"},
      {"not a list", Json::object(), false, "not a release list"},
  };
  // Each turn replaces the route and makes a new record, so no channel setting carries over. A
  // result compares by its version, a failure by its full error text, both against `expected`.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.route("GET", kPublicList, Reply::json(c.list.dump()));
    auto us = record();
    us->test_channel = c.test_channel;
    auto newest = us::github_releases(*us);
    EXPECT_EQ(newest ? newest->version : newest.error().full(), c.expected);
  }

  // Equal versions: the one listed first.
  Json first = launcher_release("v2.0.0");
  // Both tags read as 2.0.0 once the "v" is dropped, so only the changed link tells which of the
  // two was taken.
  first["html_url"] = "first";
  server_.route("GET", kPublicList, Reply::json(Json::array({first, launcher_release("2.0.0")}).dump()));
  auto tie = us::github_releases(*record());
  ASSERT_TRUE(tie.ok());
  EXPECT_EQ(tie->html_url, "first");
  EXPECT_EQ(tie->body, "notes of v2.0.0");
}

TEST_F(ReleaseList, InstallerAndPackageOnlyForAnInstallation) {
  // Two .deb files show which of several fitting installers is taken; the .exe and the macOS zip
  // must be passed over on Linux.
  const Json list = Json::array({launcher_release(
      "v2.5.0", {listed_asset("dori-2.5.0-a.deb"), listed_asset("dado-divovu-launcher-2.5.0-native-linux-x64.zip"),
                 listed_asset("dori-2.5.0-b.deb"), listed_asset("Dado-Divovu-Setup-2.5.0.exe"),
                 listed_asset("dado-divovu-launcher-2.5.0-native-macos-x64.zip")})});
  server_.route("GET", kPublicList, Reply::json(list.dump()));

  auto outside = us::github_releases(*record());
  ASSERT_TRUE(outside.ok()) << outside.error().full();
  EXPECT_FALSE(outside->newer) << "never offered outside an installation";
  EXPECT_FALSE(outside->installer);
  EXPECT_FALSE(outside->native_package);

  // dpkg is there from here on, but nothing yet names an owner for the launcher. This has to run
  // before owned_by, whose answers stay in the runner for the later calls.
  runner_->commands = {"dpkg"};
  auto unowned = us::github_releases(*installed());
  ASSERT_TRUE(unowned.ok());
  EXPECT_FALSE(unowned->installer) << "a launcher that no package installed gets no package";
  owned_by("dado-divovu-launcher");
  auto inside = us::github_releases(*installed());
  ASSERT_TRUE(inside.ok());
  EXPECT_TRUE(inside->newer);
  ASSERT_TRUE(inside->installer);
  EXPECT_EQ(inside->installer->name, "dori-2.5.0-b.deb") << "the last installer in the list";
  ASSERT_TRUE(inside->native_package);
  EXPECT_EQ(inside->native_package->name, "dado-divovu-launcher-2.5.0-native-linux-x64.zip");

  // Two things change for the last call: no package tool is left, and app updates are switched off
  // by a property whose value is read without regard to case.
  runner_->commands.clear();
  dori_system::properties::set("dori.noAppUpdate", "TRUE");
  auto off = us::github_releases(*installed());
  // Set back before the first assertion: ASSERT_TRUE leaves the test when it fails, and the
  // property is not part of the fixture, so it would stay on for later tests.
  dori_system::properties::set("dori.noAppUpdate", "false");
  ASSERT_TRUE(off.ok());
  EXPECT_FALSE(off->installer) << "no package tool: no installer";
  EXPECT_FALSE(off->native_package);
}

TEST_F(ReleaseList, TheTestChannelNamesItsInstaller) {
  // apt alone, without dpkg among the commands, is enough of a package tool for an installer to be
  // offered.
  runner_->commands = {"apt"};
  owned_by("dado-divovu-launcher");
  server_.route("GET", kPublicList,
                Reply::json(Json::array({launcher_release("updatetest-3.0.0", {listed_asset("dori.deb")})}).dump()));
  auto us = installed();
  us->test_channel = true;
  auto newest = us::github_releases(*us);
  ASSERT_TRUE(newest.ok());
  EXPECT_TRUE(newest->mod_builds.empty());
  EXPECT_NE(update_log().find("Test channel: 3.0.0 (dori.deb)"), std::string::npos);
}

TEST(Assets, Reading) {
  struct Case {
    const char* name;
    Json asset;
    std::string expected;  // the digest seen, or the error
  };
  // A good asset without a digest. Each case changes or drops one key of a copy, so a refusal can
  // only come from that key.
  const Json base = {{"name", "a"}, {"browser_download_url", "https://x/a"}, {"size", 5}};
  auto with = [&](const char* key, Json value) {
    Json a = base;
    a[key] = std::move(value);
    return a;
  };
  auto without = [&](const char* key) {
    Json a = base;
    a.erase(key);
    return a;
  };
  // A digest counts only with the "sha256:" prefix, which is cut off while the rest keeps its
  // case; another algorithm reads as no digest, not as an error. The last size, 9.3e18, fits an
  // unsigned 64-bit number but lies above the int64 maximum of about 9.22e18.
  const Case cases[] = {
      {"sha256 digest", with("digest", "sha256:ABCD"), "ABCD"},
      {"empty sha256", with("digest", "sha256:"), ""},
      {"another algorithm", with("digest", "sha512:abcd"), "none"},
      {"no name", without("name"), "asset without name"},
      {"no url", without("browser_download_url"), "asset without url"},
      {"no size", without("size"), "asset without size"},
      {"fractional size", with("size", 5.5), "asset without size"},
      {"size past int64", with("size", 9'300'000'000'000'000'000ull), "asset without size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = us::parse_asset(c.asset, false);
    EXPECT_EQ(a ? a->digest.value_or("none") : a.error().full(), c.expected);
  }
  // The second argument decides whether updated_at is read: with false it stays 0 although the key
  // is there, while the id is read either way.
  Json timed = with("updated_at", "2026-01-02T03:04:05Z");
  timed["id"] = 12;
  EXPECT_EQ(us::parse_asset(timed, true)->updated_at, 1'767'323'045'000);
  EXPECT_EQ(us::parse_asset(timed, false)->updated_at, 0);
  EXPECT_EQ(us::parse_asset(timed, false)->id, 12u);
}

TEST(Assets, ReleaseVersions) {
  // One leading "v" goes first, then the test prefix: "vupdatetest-2.2.0" gives "2.2.0", but "vv1"
  // keeps its second "v". Without its dash the prefix is no prefix, and a tag that isn't text
  // gives an empty version.
  const std::pair<Json, const char*> cases[] = {
      {Json{{"tag_name", "v1.2.3"}}, "1.2.3"},
      {Json{{"tag_name", "vv1"}}, "v1"},
      {Json{{"tag_name", "updatetest-2.2.0"}}, "2.2.0"},
      {Json{{"tag_name", "vupdatetest-2.2.0"}}, "2.2.0"},
      {Json{{"tag_name", "updatetest-"}}, ""},
      {Json{{"tag_name", "updatetest"}}, "updatetest"},
      {Json{{"tag_name", 5}}, ""},
  };
  for (const auto& [release, version] : cases) EXPECT_EQ(us::release_version(release), version) << release.dump();
}

TEST(Rfc3339, Shapes) {
  // Digits past the milliseconds are cut, not rounded, and an offset is taken off: 04:04:05+01:00
  // is 03:04:05Z. The day is checked against 31 whatever the month, so February 31 of 2025, three
  // days past the 28th, becomes March 3, while day 32 is refused. A zone is required, its offset
  // needs the colon, and a dot needs a digit after it.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2026-01-02T03:04:05Z", 1'767'323'045'000},
      {"2026-01-02t03:04:05.5z", 1'767'323'045'500},
      {"2026-01-02T03:04:05.123456Z", 1'767'323'045'123},
      {"2026-01-02T04:04:05+01:00", 1'767'323'045'000},
      {"2026-01-02T02:04:05-01:00", 1'767'323'045'000},
      {"2025-02-31T00:00:00Z", 1'740'960'000'000},  // runs on into March
      {"2025-03-03T00:00:00Z", 1'740'960'000'000},
      {"2025-01-01T24:00:00Z", std::nullopt},
      {"2025-13-01T00:00:00Z", std::nullopt},
      {"2025-01-32T00:00:00Z", std::nullopt},
      {"2025-01-01T00:60:00Z", std::nullopt},
      {"2025-01-01T00:00:00", std::nullopt},
      {"2025-01-01T00:00:00+0100", std::nullopt},
      {"2025-01-01T00:00:00.Z", std::nullopt},
      {"2025-01-01", std::nullopt},
  };
  for (const auto& [text, millis] : cases) EXPECT_EQ(dori_system::platform::parse_rfc3339_millis(text), millis) << text;
}

TEST_F(ReleaseList, ClientJarCandidates) {
  // The releases stand oldest first, so taking the first fitting one would not give the expected
  // 2.7.0. The draft 2.6.0 must not show up at all.
  const Json list = Json::array({
      release("v2.3.0", {listed_asset("dado-divovu-2.3.0+1.21.1.jar")}),
      release("v2.5.0", {listed_asset("dado-divovu-2.5.0+1.21.1.jar"), listed_asset("dado-divovu-x+mc1.8.9.jar")}),
      release("v2.6.0", {listed_asset("dado-divovu-2.6.0+1.21.1.jar")}, true),
      Json{{"tag_name", "v2.7.0"}, {"assets", Json::array({listed_asset("dado-divovu-2.7.0+1.21.1.jar")})}},
  });
  auto found = us::client_jar_candidates(*record(), list.dump(), "1.21.1");
  ASSERT_TRUE(found.ok()) << found.error().full();
  ASSERT_TRUE(found->current && found->older);
  EXPECT_EQ(found->current->version, "2.7.0") << "a release without a draft flag still counts here";
  // The 2.5.0 jar fits this game version too, so `older` is not simply the runner-up to `current`.
  EXPECT_EQ(found->older->version, "2.3.0");
  auto legacy = us::client_jar_candidates(*record(), list.dump(), "1.8.9");
  ASSERT_TRUE(legacy.ok());
  ASSERT_TRUE(legacy->current);
  EXPECT_EQ(legacy->current->asset.name, "dado-divovu-x+mc1.8.9.jar");
  // The game version must match as a whole: "1.8" is only the start of the "1.8.9" in a jar's name
  // and finds nothing.
  auto none = us::client_jar_candidates(*record(), list.dump(), "1.8");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->current || none->older);
}

class Policy : public UpdateWorld {
 protected:
  // Where the engine from the policy is kept between runs, as plain text.
  fs::path policy_file() const { return dori_core::files::data_dir(env_) / "launcher-engine-policy"; }
};

TEST_F(Policy, ReadAndStoresTheEngine) {
  server_.route("GET", "/v1/update-policy",
                Reply::json(R"({"minimum":"2.5.0","message":"please","engine":"Native","testerEngine":"JAVA",)"
                            R"("other":1})"));
  // Spaces and case differ from the policy's "Native", but both parse to the same engine. A
  // rewrite would lose the spaces, which is how the check below would notice it.
  write_file(policy_file(), " native\n");
  const auto policy = us::update_policy(*record());
  EXPECT_EQ(policy.minimum, "2.5.0");
  EXPECT_EQ(policy.message, "please");
  EXPECT_EQ(policy.engine, "Native");
  EXPECT_EQ(policy.tester_engine, "JAVA");
  EXPECT_EQ(read_file(policy_file()), " native\n") << "the same engine leaves the file alone";
  EXPECT_EQ(server_.requests().front().header("User-Agent"), "DadoDivovuLauncher/2.4.0");

  // Set before the record is made from env_. The engine now comes from "JAVA" and differs from the
  // stored one, so the file is rewritten, in lower case.
  env_.dev = true;
  (void)us::update_policy(*record());
  EXPECT_EQ(read_file(policy_file()), "java") << "a tester build follows testerEngine";
}

TEST_F(Policy, FailuresGiveAnEmptyPolicy) {
  struct Case {
    const char* name;
    Reply reply;
    bool logged;
  };
  // Only a body that can't be parsed is logged; an error status, a wrong top-level type or values
  // of the wrong type give an empty policy silently.
  const Case cases[] = {
      {"server error", Reply::text("{}", 500), false},
      {"not an object", Reply::json("[1]"), false},
      {"not JSON", Reply::text("<html>"), true},
      {"keys of other types", Reply::json(R"({"minimum":2,"engine":null})"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed for each case, so that a line found below was logged by this case and not by an
    // earlier one.
    fs::remove(log_dir_ / "launcher.log");
    server_.route("GET", "/v1/update-policy", c.reply);
    const auto policy = us::update_policy(*record());
    EXPECT_FALSE(policy.minimum || policy.message || policy.engine || policy.tester_engine);
    EXPECT_EQ(launcher_log().find("Update policy check failed: ") != std::string::npos, c.logged);
  }
  // A refused connection is logged as well. The last case above logged nothing, so the one line
  // counted comes from this call. None of the failures may have stored an engine either.
  service_->url = "http://127.0.0.1:1";
  (void)us::update_policy(*record());
  EXPECT_EQ(lines_with(launcher_log(), "Update policy check failed: "), 1);
  EXPECT_FALSE(fs::exists(policy_file()));
}

// Surrounding white space and case don't matter; an empty or unknown name gives no engine, not a
// default.
TEST(Engines, Parsing) {
  EXPECT_EQ(us::parse_engine(" Java\n"), us::Engine::Java);
  EXPECT_EQ(us::parse_engine("NATIVE"), us::Engine::Native);
  EXPECT_EQ(us::parse_engine(""), std::nullopt);
  EXPECT_EQ(us::parse_engine("jvm"), std::nullopt);
}

}  // namespace
