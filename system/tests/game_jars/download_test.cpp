/*
 * Checks how the client jar for a Minecraft version is picked from release lists, downloaded,
 * verified and cached. A test server offers two lists, the Dori server's and the public one, and
 * the jar files; each test sets its routes first, then starts a download and looks at the result,
 * the cache folder, the logs and the requests the server recorded. Some tests skip the download
 * and hand list text straight to the code that picks a release. The last test covers the rule for
 * acceptable addresses alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dori/core/launch/supported_versions.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace gj = dori_system::game_jars;
namespace us = dori_system::update_service;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_core::launch::SupportedVersion;
using dori_system::testing::JarWorld;

// The length counts as well as the content: these 26 bytes are compared with listed sizes,
// progress reports and a log line.
const std::string kJar = "client jar bytes of 1.21.1";

// Adds download calls whose callbacks are recorded in `phases_` and `progress_`. Nothing clears
// these two between calls, so within one test they hold the reports of all its downloads made
// through these helpers.
class JarDownload : public JarWorld {
 protected:
  std::string digest() const { return us::sha256_hex(kJar); }
  fs::path cached(const std::string& mc) const { return gj::cache_dir(env_) / (mc + ".jar"); }
  // Parses the file anew on each call, so it shows what is on disk and not what some object
  // remembers.
  std::optional<std::string> cache_key(const std::string& key) const {
    return dori_system::properties::parse(text_of(gj::cache_dir(env_) / "cache.properties")).get(key);
  }
  // Asks the fixture for a service on each call. A test that needs one service across several
  // calls holds it itself and uses `download_with`.
  dori::Result<bool> download(const std::string& mc) { return download_with(*service(), mc); }
  dori::Result<bool> download_with(const us::UpdateService& source, const std::string& mc) {
    auto row = SupportedVersion::lookup(mc);
    EXPECT_TRUE(row.ok());
    // The phase text arrives as a view, which need not outlive the callback, so it is stored as a
    // string of its own.
    return gj::download_client_jar(source, *row, [&](std::string_view text) { phases_.emplace_back(text); },
                                   [&](const us::Progress& p) { progress_.push_back(p); });
  }

  std::vector<std::string> phases_;
  std::vector<us::Progress> progress_;
};

// The Dori server's list has a release of the launcher's own version, 2.4.0, so the public list is
// not asked at all. The result is true when a jar was fetched and false when there was nothing to
// do.
TEST_F(JarDownload, CurrentReleaseFromTheDoriServer) {
  const std::string name = "dado-divovu-2.4.0+1.21.1.jar";
  serve_lists(Json::array({release("v2.4.0", {asset(name, kJar, digest(), 42)})}), Json::array());
  serve_jar(name, kJar);

  auto done = download("1.21.1");
  ASSERT_TRUE(done.ok()) << done.error().full();
  EXPECT_TRUE(*done);
  EXPECT_EQ(text_of(cached("1.21.1")), kJar);
  // The bytes are collected in a `.part` file beside the jar, which must not stay behind after
  // success.
  EXPECT_FALSE(fs::exists(cached("1.21.1").string() + ".part"));
  EXPECT_EQ(phases_, std::vector<std::string>{"Downloading Dori Client for Minecraft 1.21.1..."});
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.back().done, static_cast<std::int64_t>(kJar.size()));
  EXPECT_EQ(progress_.back().total, static_cast<std::int64_t>(kJar.size()));
  EXPECT_EQ(server_.count("GET", "/dl/" + name), 1u);
  EXPECT_EQ(server_.count("GET", kPublicList), 0u);
  EXPECT_EQ(cache_key("jar.1.21.1"), "2.4.0");
  EXPECT_EQ(cache_key("jar.1.21.1.launcher"), "2.4.0");
  // The part before the colon is the asset id given to `asset` above.
  EXPECT_EQ(cache_key("assets"), "42:1767323045000");
  EXPECT_NE(update_log().find("Game jar for 1.21.1: " + name + " from release 2.4.0 (" + std::to_string(kJar.size()) +
                              " bytes)"),
            std::string::npos);
  // Now current: a second call has nothing to do and asks nobody.
  server_.clear_log();
  auto again = download("1.21.1");
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(*again);
  EXPECT_TRUE(server_.requests().empty());
}

// Both situations are a success with the value false, not an error. Neither may cause a request, a
// phase text or a cache file.
TEST_F(JarDownload, NothingToDoWithTheDevFlagOrABuiltInJar) {
  serve_lists(Json::array(), Json::array());
  env_.dev = true;
  auto dev = download("1.21.11");
  ASSERT_TRUE(dev.ok());
  EXPECT_FALSE(*dev);
  // Switched off again, so that the second half rests on the built-in jar and not on the flag.
  env_.dev = false;
  dori::testsupport::write_file(resources_ / "gamejars" / "1.21.11.jar", "built in");
  auto builtin = download("1.21.11");
  ASSERT_TRUE(builtin.ok());
  EXPECT_FALSE(*builtin);
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(phases_.empty());
  EXPECT_FALSE(fs::exists(gj::cache_dir(env_) / "cache.properties"));
}

TEST_F(JarDownload, PublicListWhenTheDoriServerHasNone) {
  const std::string name = "dado-divovu-2.4.1+1.21.1.jar";
  server_.route("GET", kServerList, Reply::text("down", 503));
  server_.route("GET", kPublicList, Reply::json(Json::array({release("v2.4.1", {asset(name, kJar, digest())})}).dump()));
  serve_jar(name, kJar);

  auto done = download("1.21.1");
  ASSERT_TRUE(done.ok()) << done.error().full();
  EXPECT_TRUE(*done);
  const std::string log = update_log();
  const std::string line = "Dori server release list unavailable for a game jar (Neither GitHub nor the Dori server "
                           "answered (Dori server: 503)) - asking GitHub";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // The first and the last match are at the same place, so the line was logged exactly once.
  EXPECT_EQ(log.find(line), log.rfind(line));
  // This key holds the launcher's version and not the release's: the jar comes from 2.4.1, yet the
  // mark reads 2.4.0.
  EXPECT_EQ(cache_key("jar.1.21.1.launcher"), "2.4.0");
  EXPECT_EQ(server_.requests().front().header("User-Agent"), "DadoDivovuLauncher/2.4.0");
}

// Both releases are older than the launcher. With both lists readable, 2.3.0 from the public list
// beats 2.2.0 from the Dori server and the launcher mark is written. If the public list answers
// 500, 2.2.0 is taken and the mark is left out.
TEST_F(JarDownload, OlderReleasesOnly) {
  const std::string old_name = "dado-divovu-2.2.0+1.21.1.jar";
  const std::string newer_name = "dado-divovu-2.3.0+1.21.1.jar";
  serve_jar(old_name, "old");
  serve_jar(newer_name, "newer");
  struct Case {
    const char* name;
    bool public_readable;
    std::string expected_bytes;
    // The expected value of the `.launcher` key; empty means that the key must be absent.
    std::optional<std::string> mark;
  };
  const Case cases[] = {
      {"both lists: the newer older one, with the launcher mark", true, "newer", "2.4.0"},
      {"public list unreadable: the Dori server's, without the mark", false, "old", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the jar cached by the first case could satisfy the second without a download.
    fs::remove_all(gj::updates_dir(env_));
    server_.route("GET", kServerList,
                  Reply::json(Json::array({release("v2.2.0", {asset(old_name, "old", us::sha256_hex("old"))})}).dump()));
    server_.route("GET", kPublicList,
                  c.public_readable
                      ? Reply::json(
                            Json::array({release("v2.3.0", {asset(newer_name, "newer", us::sha256_hex("newer"))})}).dump())
                      : Reply::text("", 500));
    auto done = download("1.21.1");
    ASSERT_TRUE(done.ok()) << done.error().full();
    EXPECT_TRUE(*done);
    EXPECT_EQ(text_of(cached("1.21.1")), c.expected_bytes);
    EXPECT_EQ(cache_key("jar.1.21.1.launcher"), c.mark);
    if (!c.public_readable) {
      EXPECT_NE(update_log().find("GitHub release list unavailable for a game jar (GitHub answered 500) - taking the "
                                  "newest the Dori server lists"),
                std::string::npos);
    }
  }
}

// What a missing jar means depends on the Minecraft version: for 1.21.4 it is a success with the
// value false and a log line, for 1.21.11 and 26.1 it is an error.
TEST_F(JarDownload, NoReleaseCarriesTheJar) {
  serve_lists(Json::array({release("v2.4.0", {})}), Json::array());
  auto early = download("1.21.4");
  ASSERT_TRUE(early.ok());
  EXPECT_FALSE(*early);
  EXPECT_NE(launcher_log().find("[INFO] No release has a dado-divovu jar for Minecraft 1.21.4 - launching without it"),
            std::string::npos);
  for (const char* mc : {"1.21.11", "26.1"}) {
    auto late = download(mc);
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error().full(), std::string("No Dori Client release has a jar for Minecraft ") + mc);
  }
}

// The first two entries carry version 9.0.0 and a 1.21.1 jar, so either would win if it counted.
// The tag may come with or without its `v`, an asset without a name is passed over, and 2.5.0 is
// no candidate for 1.21.1 because its one jar is for 1.8.9.
TEST_F(JarDownload, WhichReleasesCount) {
  const std::string legacy = "dado-divovu-build7+mc1.8.9.jar";
  const Json list = Json::array({
      release("updatetest-9.0.0", {asset("dado-divovu-updatetest-9.0.0+1.21.1.jar", "x", std::nullopt)}),
      release("v9.0.0", {asset("dado-divovu-9.0.0+1.21.1.jar", "x", std::nullopt)}, true),
      release("v2.4.0", {Json{{"size", 1}}, asset("dado-divovu-2.4.0+1.21.1.jar", "first", std::nullopt, 1)}),
      release("2.4.0", {asset("dado-divovu-2.4.0+1.21.1.jar", "second", std::nullopt, 2)}),
      release("v2.5.0", {asset(legacy, "legacy", std::nullopt, 3)}),
  });
  const auto source = service();
  auto modern = us::client_jar_candidates(*source, list.dump(), "1.21.1");
  ASSERT_TRUE(modern.ok()) << modern.error().full();
  ASSERT_TRUE(modern->current.has_value());
  EXPECT_EQ(modern->current->version, "2.4.0");
  EXPECT_EQ(modern->current->asset.id, 1) << "equal versions: the first met";
  // The second 2.4.0 must not slip in as an older release either.
  EXPECT_FALSE(modern->older.has_value());
  auto old = us::client_jar_candidates(*source, list.dump(), "1.8.9");
  ASSERT_TRUE(old.ok());
  ASSERT_TRUE(old->current.has_value());
  EXPECT_EQ(old->current->asset.name, legacy);
}

TEST_F(JarDownload, ListsThatCannotBeRead) {
  const auto source = service();
  struct Case {
    const char* name;
    std::string text;
    // Empty where the test does not pin the wording of the error and just requires one.
    std::string failure;
  };
  // An asset whose name matches but which lacks its address or size makes the whole list fail; it
  // is not passed over like the nameless asset in the test before.
  const Case cases[] = {
      {"not JSON", "{", ""},
      {"not an array", "{}", "not a release list"},
      {"matching asset without url",
       R"([{"tag_name":"v2.4.0","assets":[{"name":"dado-divovu-2.4.0+1.21.1.jar","size":1}]}])",
       "asset without url"},
      {"matching asset without size",
       R"([{"tag_name":"v2.4.0","assets":[{"name":"dado-divovu-2.4.0+1.21.1.jar","browser_download_url":"https://x"}]}])",
       "asset without size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = us::client_jar_candidates(*source, c.text, "1.21.1");
    ASSERT_FALSE(found.ok());
    if (!c.failure.empty()) {
      EXPECT_EQ(found.error().full(), c.failure);
    }
  }
}

// Nesting past the limit has to come back as an ordinary error, even on a worker thread, and not
// exhaust the stack.
TEST_F(JarDownload, DeeplyNestedListCannotBeRead) {
  const auto source = service();
  dori::testsupport::run_on_worker([&] {
    auto found = us::client_jar_candidates(
        *source, "[" + dori::testsupport::deep_member("assets", dori::testsupport::kDeepLevels) + "]", "1.21.1");
    // A failed ASSERT leaves just the lambda, which is fine here as nothing follows it in the
    // test.
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().full(), "JSON nested deeper than 128 levels");
  });
}

// The listed digest belongs to other bytes, so each copy fails the check, whichever address it
// came from. The jar is asked for twice at `/dl/` and three times at the public address before the
// call gives up. Neither a jar, a partial file nor a cache entry may remain.
TEST_F(JarDownload, WrongDigestIsAFailureAndLeavesNoJar) {
  const std::string name = "dado-divovu-2.4.0+1.21.1.jar";
  serve_lists(Json::array({release("v2.4.0", {asset(name, kJar, us::sha256_hex("other bytes!!!!!!!!!!!!!!!!"))})}),
              Json::array());
  serve_jar(name, kJar);
  auto done = download("1.21.1");
  ASSERT_FALSE(done.ok());
  EXPECT_NE(done.error().full().find(name + " was corrupted twice"), std::string::npos) << done.error().full();
  EXPECT_FALSE(fs::exists(cached("1.21.1")));
  EXPECT_FALSE(fs::exists(cached("1.21.1").string() + ".part"));
  EXPECT_FALSE(fs::exists(gj::cache_dir(env_) / "cache.properties"));
  EXPECT_EQ(server_.count("GET", "/dl/" + name), 2u);
  EXPECT_EQ(server_.count("GET", kPublic + name), 3u);
  EXPECT_NE(update_log().find("Dori server download of " + name + " didn't work - switching to GitHub"),
            std::string::npos);
}

// A missing digest and an empty one are treated alike: the call fails before either address is
// asked for the jar.
TEST_F(JarDownload, WithoutADigestNothingIsFetched) {
  const std::string name = "dado-divovu-2.4.0+1.21.1.jar";
  for (const auto& listed_digest : {std::optional<std::string>(), std::optional<std::string>("")}) {
    serve_lists(Json::array({release("v2.4.0", {asset(name, kJar, listed_digest)})}), Json::array());
    serve_jar(name, kJar);
    // Counts add up over both rounds unless the record is emptied.
    server_.clear_log();
    auto done = download("1.21.1");
    ASSERT_FALSE(done.ok());
    EXPECT_NE(done.error().full().find("gives no SHA-256 for " + name), std::string::npos) << done.error().full();
    EXPECT_EQ(server_.count("GET", "/dl/" + name) + server_.count("GET", kPublic + name), 0u);
    EXPECT_FALSE(fs::exists(cached("1.21.1")));
  }
}

TEST_F(JarDownload, NoMoreThanTheListedSizeIsWritten) {
  const std::string name = "dado-divovu-2.4.0+1.21.1.jar";
  Json listed = asset(name, kJar, digest());
  // Lists 26 - 5 = 21 bytes while the server sends 26. The digest is that of the full jar, so it
  // is the size limit that has to stop the download.
  listed["size"] = kJar.size() - 5;
  serve_lists(Json::array({release("v2.4.0", {listed})}), Json::array());
  serve_jar(name, kJar);
  auto longer = download("1.21.1");
  ASSERT_FALSE(longer.ok());
  EXPECT_NE(longer.error().full().find("more than"), std::string::npos);
  EXPECT_FALSE(fs::exists(cached("1.21.1")));
}

TEST_F(JarDownload, RedirectsAndInsecureAddresses) {
  const std::string name = "dado-divovu-2.4.0+1.21.1.jar";
  Json listed = asset(name, kJar, digest());
  serve_lists(Json::array({release("v2.4.0", {listed})}), Json::array());
  // The chain has a relative target first and an absolute one second, so both forms must be
  // resolved before the jar is reached.
  server_.route("GET", "/dl/" + name, Reply::redirect(302, "/files/" + name));
  server_.route("GET", "/files/" + name, Reply::redirect(307, server_.url("/blob")));
  server_.route("GET", "/blob", Reply::text(kJar));
  auto done = download("1.21.1");
  ASSERT_TRUE(done.ok()) << done.error().full();
  EXPECT_EQ(text_of(cached("1.21.1")), kJar);

  // A redirect to another scheme is refused.
  fs::remove_all(gj::updates_dir(env_));
  server_.route("GET", "/dl/" + name, Reply::redirect(302, "ftp://127.0.0.1:1/" + name));
  auto refused = download("1.21.1");
  ASSERT_FALSE(refused.ok());
  // This refusal is looked for in the log, whereas the one for the public address below must
  // appear in the returned error.
  EXPECT_NE(update_log().find("failed: refusing ftp://127.0.0.1:1/" + name), std::string::npos) << update_log();
  EXPECT_FALSE(fs::exists(cached("1.21.1")));

  // A public address that is plain http off this machine is never asked.
  listed["browser_download_url"] = "http://downloads.example.com/" + name;
  // `/dl/` still redirects to the ftp address, so the public address is what remains to be tried
  // and its refusal becomes the result.
  serve_lists(Json::array({release("v2.4.0", {listed})}), Json::array());
  auto insecure = download("1.21.1");
  ASSERT_FALSE(insecure.ok());
  EXPECT_NE(insecure.error().full().find("refusing http://downloads.example.com/" + name), std::string::npos)
      << insecure.error().full();
  EXPECT_FALSE(fs::exists(cached("1.21.1")));
}

// Ten of the 26 bytes are already in the `.part` file, so the request must start at offset 10 and
// the 16 bytes that follow complete the jar. The digest is that of the whole jar, so the joined
// bytes have to match it.
TEST_F(JarDownload, ResumesAPartFile) {
  const std::string name = "dado-divovu-2.4.0+1.21.1.jar";
  serve_lists(Json::array({release("v2.4.0", {asset(name, kJar, digest())})}), Json::array());
  // The fixture server cuts the body to the asked range itself.
  server_.route("GET", "/dl/" + name, [&](const dori::testsupport::RecordedRequest& req) {
    // Status 206 marks the body as the asked range, to be appended; 200 would mean the complete
    // file from its start.
    return Reply::text(kJar, req.header("Range").empty() ? 200 : 206);
  });
  dori::testsupport::write_file(cached("1.21.1").string() + ".part", kJar.substr(0, 10));
  auto done = download("1.21.1");
  ASSERT_TRUE(done.ok()) << done.error().full();
  EXPECT_EQ(text_of(cached("1.21.1")), kJar);
  ASSERT_EQ(server_.count("GET", "/dl/" + name), 1u);
  for (const auto& r : server_.requests()) {
    if (r.path == "/dl/" + name) {
      EXPECT_EQ(r.header("Range"), "bytes=10-");
    }
  }
}

// Ten minutes are 600 s, so 601 s is just past the limit. No release here has a jar, so no call
// can be answered from a cached jar and each one needs the list. The second asks for another
// Minecraft version and still shares it.
TEST_F(JarDownload, TheReleaseListIsReusedForTenMinutes) {
  serve_lists(Json::array({release("v2.4.0", {})}), Json::array());
  // One service is held for all three calls, so the reuse does not depend on what the fixture
  // hands out.
  const auto source = service();
  ASSERT_TRUE(download_with(*source, "1.21.4").ok());
  ASSERT_TRUE(download_with(*source, "1.21.10").ok());
  EXPECT_EQ(server_.count("GET", kServerList), 1u);
  clock_.advance(std::chrono::seconds(601));
  ASSERT_TRUE(download_with(*source, "1.21.4").ok());
  EXPECT_EQ(server_.count("GET", kServerList), 2u);
}

TEST_F(JarDownload, ConcurrentCallsDownloadOnce) {
  const std::string name = "dado-divovu-2.4.0+1.21.1.jar";
  serve_lists(Json::array({release("v2.4.0", {asset(name, kJar, digest())})}), Json::array());
  Reply slow = Reply::text(kJar);
  // The delay keeps the first download under way while the other threads arrive, so that the calls
  // overlap.
  slow.delay = std::chrono::milliseconds(300);
  server_.route("GET", "/dl/" + name, slow);
  std::atomic<int> downloaded{0};
  std::atomic<int> failed{0};
  {
    // The threads are joined when this vector goes out of scope at the inner brace, so the
    // counters are final when they are read below.
    std::vector<std::jthread> threads;
    for (int i = 0; i < 3; ++i) {
      threads.emplace_back([&] {
        auto row = SupportedVersion::lookup("1.21.1");
        // Called directly with empty callbacks, because those of `download` append to the
        // fixture's vectors, which several threads must not do at once.
        auto done = gj::download_client_jar(*service(), *row, {}, {});
        if (!done) {
          ++failed;
        } else if (*done) {
          // Of three calls one may report a download; the other two must succeed with false, as
          // the jar is there by their turn.
          ++downloaded;
        }
      });
    }
  }
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(downloaded.load(), 1);
  EXPECT_EQ(server_.count("GET", "/dl/" + name), 1u);
  EXPECT_EQ(text_of(cached("1.21.1")), kJar);
}

TEST(SecureUrl, HttpsOrLoopbackOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"https://github.com/x", true},
      {"HTTPS://github.com/x", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://127.3.4.5/x", true},
      {"http://localhost/x", true},
      {"http://[::1]:99/x", true},
      {"http://github.com/x", false},
      {"http://127.0.0.1.example.com/x", false},
      {"http://127.0.0.1@example.com/x", false},
      {"http://localhost.example.com/x", false},
      {"http://127.0.0.1:80x/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https://a b/", false},
  };
  for (const auto& [url, secure] : cases) {
    EXPECT_EQ(us::is_secure_url(url), secure) << url;
  }
}

}  // namespace
