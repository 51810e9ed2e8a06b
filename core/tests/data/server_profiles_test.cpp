/*
 * Follows the server profile list from JSON text to use: parsing, matching addresses, judging mods
 * against rules, hiding warnings, and the cached copy with its refresh. load answers at once from
 * the copy it holds and may start a refresh on another thread. Tests of that path therefore wait
 * for the loopback server's count and for a later effect, such as a file or a log line, before
 * they go on. The copy is shared by the process, so it is dropped before and after each of these
 * tests.
 */
#include "dori/core/data/server_profiles.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include "dori/core/env.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "log_capture.hpp"

namespace {

namespace server_profiles = dori_core::data::server_profiles;
namespace fs = std::filesystem;
using dori::testsupport::eventually;
using dori::testsupport::FakeClock;
using dori::testsupport::FixtureServer;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::ScopedEnv;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::instance::InstalledAsset;
using dori_core::modinfo::QuickModIds;
using server_profiles::ModRule;
using server_profiles::ServerProfile;

// The second profile gives its id as a number and its name as a boolean, which are read as the
// texts 7 and true. The forbid rule has no label, so its value, xray, takes that place.
constexpr const char* kList = R"({"profiles": [
  {"id": "alpha", "name": "Alpha", "addresses": ["*.alpha.test", "alpha.example:25570"],
   "recommend": [{"match": "modrinth", "value": "sodium", "label": "Sodium"}],
   "forbid": [{"match": "name", "value": "xray"}], "note": "Be nice"},
  {"id": 7, "name": true, "addresses": []}]})";

TEST(ServerProfilesParse, AllOrNothing) {
  const auto profiles = server_profiles::parse(kList);
  ASSERT_TRUE(profiles);
  ASSERT_EQ(profiles->size(), 2u);
  const ServerProfile& alpha = (*profiles)[0];
  EXPECT_EQ(alpha.recommend, (std::vector<ModRule>{{"modrinth", "sodium", "Sodium"}}));
  EXPECT_EQ(alpha.forbid, (std::vector<ModRule>{{"name", "xray", "xray"}}));
  EXPECT_EQ(alpha.note, "Be nice");
  EXPECT_EQ((*profiles)[1].id, "7");
  EXPECT_EQ((*profiles)[1].name, "true");
  EXPECT_EQ((*profiles)[1].note, std::nullopt);

  // One bad entry fails the whole list, and the message names the fault. A rule's value is asked
  // for before its match: the bare number 5 has neither and reports a missing value.
  const struct {
    const char* text;
    const char* failure;
  } cases[] = {
      {"not json", "not a JSON object"},
      {"[]", "not a JSON object"},
      {R"({"profiles": {}})", "no profiles"},
      {R"({"profiles": [3]})", "missing id"},
      {R"({"profiles": [{"id": null, "name": "n", "addresses": []}]})", "missing id"},
      {R"({"profiles": [{"id": "a", "addresses": []}]})", "missing name"},
      {R"({"profiles": [{"id": "a", "name": "n"}]})", "no addresses"},
      {R"({"profiles": [{"id": "a", "name": "n", "addresses": [[1]]}]})", "address"},
      {R"({"profiles": [{"id": "a", "name": "n", "addresses": [], "forbid": [{"value": "x"}]}]})", "missing match"},
      {R"({"profiles": [{"id": "a", "name": "n", "addresses": [], "recommend": [{"match": "id"}]}]})",
       "missing value"},
      {R"({"profiles": [{"id": "a", "name": "n", "addresses": [], "recommend": [5]}]})", "missing value"},
  };
  for (const auto& c : cases) {
    const auto parsed = server_profiles::parse(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().message, c.failure) << c.text;
  }
  // An optional member of the wrong type counts as absent: forbid is 3 and note is an object, yet
  // the profile is accepted. addresses is required and gets no such leniency.
  const auto loose = server_profiles::parse(
      "\xEF\xBB\xBF{\"profiles\": [{\"id\": \"a\u0001\", \"name\": \"n\", \"addresses\": [], \"forbid\": 3, "
      "\"note\": {}}]}");
  ASSERT_TRUE(loose) << "a byte-order mark and a raw control character are read leniently";
  EXPECT_TRUE(loose->front().forbid.empty());
  EXPECT_EQ(loose->front().note, std::nullopt);
}

TEST(ServerProfilesAddresses, PatternsAgainstTheHostOrTheWholeAddress) {
  // A pattern is compared, ignoring case and outer spaces, with the whole address and with the
  // host without its port. So play.alpha.test fits any port, while play.alpha.test:25566 does not
  // fit port 25565. A leading *. takes the bare domain and its subdomains but needs the dot, so
  // badalpha.test fails.
  const struct {
    const char* pattern;
    const char* address;
    bool matches;
  } cases[] = {
      {"*.alpha.test", "Play.Alpha.test:25565", true},
      {"play.alpha.test", "Play.Alpha.test:25565", true},
      {"play.alpha.test:25565", "Play.Alpha.test:25565", true},
      {"alpha.test", "Play.Alpha.test:25565", false},
      {"play.alpha.test:25566", "Play.Alpha.test:25565", false},
      {"*.alpha.test:25566", "Play.Alpha.test:25565", false},
      {"*.alpha.test", "alpha.test", true},
      {"*.alpha.test", "badalpha.test", false},
      {"alpha.test", "alpha.test:", false},
      {"alpha.test:", "alpha.test:", true},
      {"alpha.test", "alpha.test:x1", false},
      {"*", "*", true},
      {"*", "anything", false},
      {"*.", "host.", true},
      {"PLAY.ALPHA.TEST", "  play.alpha.test  ", true},
      {"\xC3\x9C" "ber.test", "\xC3\xBC" "ber.test", true},  // full Unicode case
  };
  // Only a port made of digits is cut off, so alpha.test: and alpha.test:x1 stay whole. A lone *
  // is no wildcard and matches just itself. The last case splits its literals because b and e are
  // hex digits and would otherwise be read into the \x escape.
  for (const auto& c : cases) {
    EXPECT_EQ(server_profiles::address_matches(c.pattern, c.address), c.matches) << c.pattern << " ~ " << c.address;
  }
}

TEST(ServerProfilesRules, OneModAgainstOneRule) {
  InstalledAsset sodium;
  sodium.project_id = "AANobbMI";
  sodium.title = "Sodium Extra";
  const QuickModIds ids{"sodium", "Sodium Renderer"};
  const fs::path jar = "/mods/Sodium-Fabric-0.5.jar";
  // A modrinth rule compares the project id or the title in hyphenated form, so SODIUM-extra fits
  // "Sodium Extra" but "sodium extra" does not. An id rule needs the mod's own id, even if the
  // file name contains the word. Any other kind, "anything" and "Name" included, looks for the
  // value inside the file name, the title or the mod name, and an empty value is found in all of
  // them.
  const struct {
    ModRule rule;
    std::optional<InstalledAsset> entry;
    QuickModIds ids;
    bool met;
  } cases[] = {
      {{"modrinth", "aanobbmi", ""}, sodium, {}, true},
      {{"modrinth", "SODIUM-extra", ""}, sodium, {}, true},
      {{"modrinth", "sodium", ""}, std::nullopt, ids, false},
      {{"modrinth", "sodium extra", ""}, sodium, {}, false},
      {{"id", "Sodium", ""}, std::nullopt, ids, true},
      {{"id", "sodium", ""}, std::nullopt, {}, false},
      {{"name", "FABRIC", ""}, std::nullopt, {}, true},
      {{"anything", "renderer", ""}, std::nullopt, ids, true},
      {{"Name", "extra", ""}, sodium, {}, true},
      {{"name", "lithium", ""}, sodium, ids, false},
      {{"name", "", ""}, std::nullopt, {}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(server_profiles::evaluate(c.rule, jar, c.entry, c.ids), c.met) << c.rule.match << " " << c.rule.value;
  }
  EXPECT_FALSE(server_profiles::evaluate({"name", "x", ""}, "/mods/", std::nullopt, {})) << "no last component";
}

TEST(ServerProfilesRules, MissingRecommendations) {
  // Rules are compared whole, label included. Meeting a with label A removes both copies of it,
  // while b under another label removes nothing. What remains keeps its order and its duplicates.
  const std::vector<ModRule> recommend = {{"id", "a", "A"}, {"id", "b", "B"}, {"id", "a", "A"}, {"id", "c", "C"}};
  EXPECT_EQ(server_profiles::missing_recommended(recommend, {{"id", "a", "A"}}),
            (std::vector<ModRule>{{"id", "b", "B"}, {"id", "c", "C"}}));
  EXPECT_EQ(server_profiles::missing_recommended(recommend, {{"id", "b", "other label"}}), recommend);
  EXPECT_EQ(server_profiles::missing_recommended(recommend, {}), recommend);
}

class HiddenWarnings : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "config" / "server-warnings-hidden.json"; }
  TempDir dir_;
  LogCapture log_;
};

TEST_F(HiddenWarnings, HidingTwiceKeepsBothAndAnObjectIsLeftAlone) {
  EXPECT_FALSE(server_profiles::hidden_warnings(dir_.path(), "alpha"));
  server_profiles::hide_warning(dir_.path(), "alpha");
  // Entries are appended without looking for an earlier one, so alpha stands in the file twice.
  // That does no harm, as hidden_warnings only asks whether the id is present.
  server_profiles::hide_warning(dir_.path(), "alpha");
  // In this ordinary literal the escape is the line separator character itself; in the raw string
  // below it is six plain characters. The file must therefore hold the escaped form.
  server_profiles::hide_warning(dir_.path(), "line\u2028break");
  EXPECT_EQ(read_file(file()), R"(["alpha","alpha","line\u2028break"])");
  EXPECT_TRUE(server_profiles::hidden_warnings(dir_.path(), "alpha"));
  EXPECT_FALSE(server_profiles::hidden_warnings(dir_.path(), "beta"));

  write_file(file(), R"({"alpha": true})");
  server_profiles::hide_warning(dir_.path(), "beta");
  EXPECT_EQ(read_file(file()), R"({"alpha": true})");
  EXPECT_TRUE(log_.has("[INFO] Server warnings: couldn't save: not a list"));
  EXPECT_FALSE(server_profiles::hidden_warnings(dir_.path(), "alpha"));
  write_file(file(), R"([5, "beta"])");
  EXPECT_TRUE(server_profiles::hidden_warnings(dir_.path(), "5"));

  // A list the launcher may not read is left as it is.
  if (::geteuid() != 0) {
    // Root can read a file whatever its mode, so the step is left out for it. Taking the
    // unreadable file for an empty list could replace both entries with gamma alone. The mode is
    // restored before read_file needs it.
    fs::permissions(file(), fs::perms::none);
    server_profiles::hide_warning(dir_.path(), "gamma");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_file(file()), R"([5, "beta"])");
  }
}

class ServerProfilesCache : public ::testing::Test {
 protected:
  ServerProfilesCache() {
    server_profiles::detail::forget_cache_for_tests();
    env_.data_dir = dir_.path() / "data";
    // Starts at the real time because the age of the cache file is judged by its modification
    // time, which the file system takes from the real clock.
    clock_.set_wall(std::chrono::system_clock::now());
  }
  ~ServerProfilesCache() override {
    // A refresh still on its way lands before the folders go.
    eventually([&] { return server_.requests().size() == answered_ || answered_ == 0; }, std::chrono::seconds(5));
    server_profiles::detail::forget_cache_for_tests();
  }

  fs::path cache_file() const { return env_.data_dir / "cache" / "server-profiles.json"; }
  std::size_t fetches() const { return server_.count("GET", "/v1/servers/profiles"); }
  // Waits for the refresh that made `n` fetches to finish its work.
  bool refreshed(std::size_t n, const std::function<bool()>& done) {
    answered_ = n;
    // The count rises when the request arrives, before the answer is parsed and stored. done
    // therefore has to name something that happens later, or the test could go on too early.
    return eventually([&] { return fetches() == n && done(); });
  }

  FixtureServer server_;
  // Declared after server_, whose address it needs.
  ScopedEnv url_{"DORI_SERVER_URL", server_.base_url()};
  TempDir dir_;
  dori_core::Env env_;
  FakeClock clock_;
  LogCapture log_;
  std::size_t answered_ = 0;
};

TEST_F(ServerProfilesCache, OneRefreshAnHourAndLookupsOnTheCopyTheyHold) {
  server_.route("GET", "/v1/servers/profiles", Reply::json(kList));
  EXPECT_EQ(server_profiles::load(env_, " \t"), std::nullopt);
  EXPECT_EQ(fetches(), 0u) << "a blank address starts nothing";

  // The first lookup does not wait for the network: it returns nothing and starts the refresh.
  EXPECT_EQ(server_profiles::load(env_, "play.alpha.test"), std::nullopt) << "no cache file yet";
  ASSERT_TRUE(refreshed(1, [&] { return fs::exists(cache_file()); }));
  EXPECT_EQ(read_file(cache_file()), kList) << "stored as it came";
  const auto alpha = server_profiles::load(env_, "Play.Alpha.test:25565");
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->name, "Alpha");
  // The pattern carries a port, so the address must give the same one; the bare host on the next
  // line finds nothing.
  EXPECT_EQ(server_profiles::load(env_, "alpha.example:25570")->id, "alpha");
  EXPECT_EQ(server_profiles::load(env_, "alpha.example"), std::nullopt);

  // Exactly the refresh interval is not yet due; one millisecond more is.
  clock_.advance(std::chrono::milliseconds(server_profiles::kRefreshMillis));
  server_profiles::load(env_, "x");
  EXPECT_EQ(fetches(), 1u) << "an hour is not more than an hour";
  clock_.advance(std::chrono::milliseconds(1));
  // Two lookups in a row start a single refresh, so the count goes to 2 and not to 3.
  server_profiles::load(env_, "x");
  server_profiles::load(env_, "x");
  ASSERT_TRUE(refreshed(2, [] { return true; }));
  EXPECT_TRUE(eventually([&] { return log_.count("[INFO] Server profiles") == 0 && fetches() == 2; }));
}

// The service a refresh asks is the one the data folder named at the lookup
// that made it due: a refresh thread that starts late, after the folder's
// setting changed (a player's file rewritten, a test's folder gone), still
// asks the loopback service it was meant for, never another address.
TEST(ServerProfilesRefresh, AsksTheServiceTheFolderNamedAtTheLookup) {
  server_profiles::detail::forget_cache_for_tests();
  FixtureServer server;
  server.route("GET", "/v1/servers/profiles", Reply::json(kList));
  TempDir dir;
  dori_core::Env env;
  env.data_dir = dir.path() / "data";
  // Here the address comes from the folder's settings file and not from the environment, so it can
  // change between the lookup and the request.
  write_file(env.data_dir / "config/network.json", R"({"serverUrl": ")" + server.base_url() + "\"}");
  EXPECT_EQ(server_profiles::load(env, "play.alpha.test"), std::nullopt) << "no cache file yet";
  write_file(env.data_dir / "config/network.json", R"({"serverUrl": "https://elsewhere.invalid"})");
  EXPECT_TRUE(eventually([&] { return server.count("GET", "/v1/servers/profiles") == 1; }))
      << "the refresh did not reach the loopback service";
  // Its last step, so nothing writes into the folder after the test.
  EXPECT_TRUE(eventually([&] { return fs::exists(env.data_dir / "cache/server-profiles.json"); }));
  // The file is written after the list in memory has been replaced, so once it exists this lookup
  // must find the new list.
  EXPECT_TRUE(server_profiles::load(env, "play.alpha.test")) << "the list it fetched was not swapped in";
  server_profiles::detail::forget_cache_for_tests();
}

TEST_F(ServerProfilesCache, AYoungCacheFileIsUsedAndABadAnswerKeepsIt) {
  write_file(cache_file(), kList);
  struct stat st{};
  ASSERT_EQ(::stat(cache_file().c_str(), &st), 0);
  // Counted from the file's own modification time, in whole seconds, so the result does not depend
  // on how long the test has run. At 59 minutes nothing is due; the two minutes added further down
  // make it 61.
  clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::minutes(59)));
  ASSERT_TRUE(server_profiles::load(env_, "alpha.test"));
  EXPECT_EQ(fetches(), 0u) << "the file is the last refresh";

  const std::string bad = R"({"profiles": [{"id": "a", "name": "n", "addresses": [], "forbid": [{"value": "x"}]}]})";
  server_.route("GET", "/v1/servers/profiles", Reply::json(bad));
  clock_.advance(std::chrono::minutes(2));
  ASSERT_TRUE(server_profiles::load(env_, "alpha.test"));
  // A refused answer changes neither the list nor the file, so the log line is the only sign that
  // the refresh has ended.
  ASSERT_TRUE(refreshed(1, [&] { return log_.has("[INFO] Server profiles: missing match"); }));
  EXPECT_TRUE(server_profiles::load(env_, "alpha.test")) << "the old list stays";
  EXPECT_EQ(read_file(cache_file()), kList) << "and so does the file";

  server_.route("GET", "/v1/servers/profiles", Reply::text("<html>"));
  clock_.advance(std::chrono::hours(2));
  server_profiles::load(env_, "alpha.test");
  ASSERT_TRUE(refreshed(2, [&] { return log_.has("[INFO] Server profiles: not a JSON object"); }));

  // The body is a valid empty list, which would clear the profiles if it were accepted. The status
  // alone has to rule it out, so alpha.test is still found afterwards.
  server_.route("GET", "/v1/servers/profiles", Reply::json(R"({"profiles": []})", 503));
  clock_.advance(std::chrono::hours(2));
  server_profiles::load(env_, "alpha.test");
  ASSERT_TRUE(refreshed(3, [] { return true; }));
  EXPECT_EQ(log_.count("[INFO] Server profiles"), 2u) << "another status is not logged";
  EXPECT_TRUE(server_profiles::load(env_, "alpha.test"));
}

TEST_F(ServerProfilesCache, ANewListReplacesTheOld) {
  write_file(cache_file(), "broken");
  server_.route("GET", "/v1/servers/profiles", Reply::json(kList));
  // Two hours past the file's time, so the broken file does not count as a recent refresh and a
  // new one is due at the first lookup.
  clock_.set_wall(std::chrono::system_clock::now() + std::chrono::hours(2));
  EXPECT_EQ(server_profiles::load(env_, "alpha.test"), std::nullopt) << "a broken file is an empty list";
  // The file exists from the start, so its content and not its presence shows that the refresh has
  // finished.
  ASSERT_TRUE(refreshed(1, [&] { return read_file(cache_file()) == kList; }));
  EXPECT_TRUE(server_profiles::load(env_, "alpha.test"));
}

}  // namespace
