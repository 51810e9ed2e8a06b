/*
 * Tests how the library entries of a loader and a game version become a list of jars, and how
 * those jars are fetched and verified below a game folder. The rule, checksum URL and checksum
 * text tests are table-driven calls without a fixture. ResolveTest feeds JSON to the resolver with
 * test endpoints installed, while DownloadLibrariesTest fetches small bodies from a local fixture
 * server into a temporary folder. Both sides share one struct of path, URL, optional SHA-1 and
 * size, where -1 stands for an unknown size. Installed endpoints and the record of verified files
 * outlive a single test, so the fixtures reset them.
 */
#include "dori/core/launch/libraries.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "game_files_fixture.hpp"
#include "launch/game_files.hpp"
#include "progress_threads.hpp"

namespace {

namespace fs = std::filesystem;
namespace launch = dori_core::launch;
using dori::testsupport::FixtureServer;
using dori::testsupport::kAbcSha1;
using dori::testsupport::kXyzSha1;
using dori::testsupport::ProgressThreads;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::Json;

// Keeps what the last progress calls reported, for a test to read afterwards. Downloads may report
// from worker threads, so each access to the fields takes the mutex.
class RecordingListener : public launch::Listener {
 public:
  void phase(std::string_view) override {}
  void progress(double fraction) override {
    std::lock_guard lock(mutex_);
    // Latched and not reset: a later fraction within range must not hide an earlier one above 1.0.
    if (fraction > 1.0) over_ = true;
    last_fraction_ = fraction;
  }
  // The first argument, the bytes done so far, is dropped; tests read that figure from
  // DownloadProgress::done().
  void bytes(std::uint64_t, std::uint64_t total) override {
    std::lock_guard lock(mutex_);
    last_total_ = total;
  }
  bool over() {
    std::lock_guard lock(mutex_);
    return over_;
  }
  std::uint64_t last_total() {
    std::lock_guard lock(mutex_);
    return last_total_;
  }
  double last_fraction() {
    std::lock_guard lock(mutex_);
    return last_fraction_;
  }

 private:
  std::mutex mutex_;
  bool over_ = false;
  std::uint64_t last_total_ = 0;
  double last_fraction_ = 0;
};

// The last matching rule decides, and a list with rules of which none matches refuses. "Allow,
// then disallow linux" ends on the disallow and gives false, the reverse order ends on the allow
// and gives true, and "only osx allowed" matches nothing and gives false. Rules that are missing,
// empty or not an array allow. An os name that is not a text is no condition at all, but a feature
// value that is not a boolean keeps its rule from matching.
TEST(RulesAllow, EvaluatesForLinuxOnX86_64) {
  struct Case {
    const char* name;
    const char* rules;
    bool allowed;
  } cases[] = {
      {"no rules", "null", true},
      {"not an array", R"({"action":"disallow"})", true},
      {"empty array", "[]", true},
      {"plain allow", R"([{"action":"allow"}])", true},
      {"plain disallow", R"([{"action":"disallow"}])", false},
      {"no action", R"([{}])", false},
      {"allow, then disallow linux", R"([{"action":"allow"},{"action":"disallow","os":{"name":"linux"}}])", false},
      {"disallow linux, then allow", R"([{"action":"disallow","os":{"name":"linux"}},{"action":"allow"}])", true},
      {"allow, then disallow osx", R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", true},
      {"only osx allowed", R"([{"action":"allow","os":{"name":"osx"}}])", false},
      {"only linux allowed", R"([{"action":"allow","os":{"name":"linux"}}])", true},
      {"os name not a text", R"([{"action":"allow","os":{"name":7}}])", true},
      {"arch ARM64", R"([{"action":"allow","os":{"arch":"ARM64"}}])", false},
      {"arch aarch64", R"([{"action":"allow","os":{"arch":"aarch64"}}])", false},
      {"arch x86", R"([{"action":"allow","os":{"arch":"x86"}}])", false},
      {"arch x86_64", R"([{"action":"allow","os":{"arch":"x86_64"}}])", true},
      {"os version ignored", R"([{"action":"allow","os":{"name":"linux","version":"^99"}}])", true},
      {"a feature asked on", R"([{"action":"allow","features":{"is_demo_user":true}}])", false},
      {"features all off", R"([{"action":"allow","features":{"a":false,"b":false}}])", true},
      {"feature not a boolean", R"([{"action":"allow","features":{"a":"false"}}])", false},
      {"empty features", R"([{"action":"allow","features":{}}])", true},
  };
  // EXPECT lets the remaining rows run after a failure, and the streamed name tells which row
  // failed.
  for (const auto& c : cases) EXPECT_EQ(launch::rules_allow(Json::parse(c.rules)), c.allowed) << c.name;
}

// The second argument holds the features that are switched on; one that is absent counts as off.
// The rule wants has_custom_resolution on and is_demo_user off, so switching on both breaks the
// second condition and switching on none breaks the first.
TEST(RulesAllow, SwitchedOnFeaturesMatchTheirRules) {
  const Json rules = Json::parse(R"([{"action":"allow","features":{"has_custom_resolution":true,"is_demo_user":false}}])");
  EXPECT_TRUE(launch::rules_allow(rules, {"has_custom_resolution"}));
  EXPECT_FALSE(launch::rules_allow(rules, {"has_custom_resolution", "is_demo_user"}));
  EXPECT_FALSE(launch::rules_allow(rules, {}));
}

// Runs the resolver against fixed test hosts. Endpoints are global to the process, so the ones in
// force before the test are put back after it.
class ResolveTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before install(), or TearDown would put the test hosts back instead of the earlier
    // ones.
    saved_ = dori_core::endpoints::current();
    dori_core::endpoints::Endpoints e;
    e.fabric_maven = "https://maven.test";
    e.libraries = "https://libs.test";
    dori_core::endpoints::install(e);
  }
  void TearDown() override { dori_core::endpoints::install(saved_); }

  fs::path lib(const std::string& relative) const { return root_ / "gamedata" / "libraries" / relative; }
  // Takes both library lists as JSON text; the loader's list comes first, and that order matters
  // for which duplicate wins.
  std::vector<launch::Library> resolve(const char* loader, const char* version) const {
    return launch::resolve_libraries(root_, Json::parse(loader), Json::parse(version));
  }

  // Only a prefix for comparing paths; these tests create nothing below it.
  fs::path root_ = "/game";
  dori_core::endpoints::Endpoints saved_;
};

// Builds a version entry with an explicit download artifact. The extra text is pasted inside the
// artifact object right after "url", so it has to start with a comma, as in ,"sha1":"s","size":5.
// Nothing is escaped, so name and path must not contain quotes or backslashes.
std::string artifact(const std::string& name, const std::string& path, const std::string& extra = "") {
  return R"({"name":")" + name + R"(","downloads":{"artifact":{"path":")" + path + R"(","url":"https://libs.test/)" +
         path + R"(")" + extra + "}}}";
}

// Duplicates are matched on group and artifact without the version: the loader's asm 9.9 pushes
// out the game's asm 9.6. An entry with a classifier is not a duplicate of the plain one, so lwjgl
// 3.3.3 and its natives-linux jar both stay.
TEST_F(ResolveTest, LoaderEntriesComeFirstAndWinTheirGroupAndArtifact) {
  const std::string loader = R"([{"name":"org.ow2.asm:asm:9.9","url":"https://maven.test","sha1":"abc","size":12}])";
  const std::string version =
      "[" + artifact("com.mojang:brigadier:1.3.10", "com/mojang/brigadier/1.3.10/brigadier-1.3.10.jar", R"(,"sha1":"s","size":5)") +
      "," + artifact("org.ow2.asm:asm:9.6", "org/ow2/asm/asm/9.6/asm-9.6.jar") + "," +
      artifact("org.lwjgl:lwjgl:3.3.3", "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar") + "," +
      artifact("org.lwjgl:lwjgl:3.3.3:natives-linux", "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar") + "," +
      R"({"name":"org.lwjgl:lwjgl-natives-only:1","natives":{"linux":"natives-linux"}},)"
      R"({"name":"net.fabricmc:fabric-loader:0.19.5"},)"
      R"({"name":"x:osx-only:1","rules":[{"action":"allow","os":{"name":"osx"}}]},)"
      R"({"name":"x:two-parts"},)"
      R"({"name":"x:no-url:1","downloads":{"artifact":{"path":"x/no-url/1/no-url-1.jar"}}},)"
      R"({"name":7},"not an object"])";
  const auto libs = resolve(loader.c_str(), version.c_str());

  // One loader entry plus four of the version: brigadier, two lwjgl jars and fabric-loader.
  // Dropped are the older asm, the entry with only "natives", the osx one, the two-part name, the
  // artifact without a URL, the numeric name and the bare string. ASSERT stops here on a wrong
  // count, because the lines below index the list.
  ASSERT_EQ(libs.size(), 5u);
  EXPECT_EQ(libs[0].path, lib("org/ow2/asm/asm/9.9/asm-9.9.jar"));
  EXPECT_EQ(libs[0].url, "https://maven.test/org/ow2/asm/asm/9.9/asm-9.9.jar");
  EXPECT_EQ(libs[0].sha1, "abc");
  EXPECT_EQ(libs[0].size, 12);
  EXPECT_EQ(libs[1].path, lib("com/mojang/brigadier/1.3.10/brigadier-1.3.10.jar"));
  EXPECT_EQ(libs[1].sha1, "s");
  EXPECT_EQ(libs[1].size, 5);
  EXPECT_EQ(libs[2].path, lib("org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar"));
  EXPECT_EQ(libs[2].sha1, std::nullopt);
  // An artifact that gives no size or checksum is still kept; the gaps are passed on as -1 and
  // nullopt for the download to deal with.
  EXPECT_EQ(libs[2].size, -1);
  EXPECT_EQ(libs[3].path, lib("org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar"));
  // A Maven entry without "url" comes from the Fabric Maven repository.
  EXPECT_EQ(libs[4].path, lib("net/fabricmc/fabric-loader/0.19.5/fabric-loader-0.19.5.jar"));
  EXPECT_EQ(libs[4].url, "https://maven.test/net/fabricmc/fabric-loader/0.19.5/fabric-loader-0.19.5.jar");
  EXPECT_EQ(libs[4].size, -1);
}

TEST_F(ResolveTest, MavenCoordinatesToPaths) {
  struct Case {
    const char* entry;
    const char* relative;
    const char* url;
  } cases[] = {
      {R"({"name":"a.b.c:art:1.0","url":"https://repo.test/m2"})", "a/b/c/art/1.0/art-1.0.jar",
       "https://repo.test/m2/a/b/c/art/1.0/art-1.0.jar"},
      {R"({"name":"a.b.c:art:1.0","url":"https://repo.test/m2/"})", "a/b/c/art/1.0/art-1.0.jar",
       "https://repo.test/m2/a/b/c/art/1.0/art-1.0.jar"},
      {R"({"name":"g:art:2:natives-linux"})", "g/art/2/art-2-natives-linux.jar",
       "https://maven.test/g/art/2/art-2-natives-linux.jar"},
      {R"({"name":"g:art:2:cls:extra","size":1.5})", "g/art/2/art-2-cls.jar", "https://maven.test/g/art/2/art-2-cls.jar"},
  };
  for (const auto& c : cases) {
    const std::string list = std::string("[") + c.entry + "]";
    const auto libs = resolve("[]", list.c_str());
    ASSERT_EQ(libs.size(), 1u) << c.entry;
    EXPECT_EQ(libs[0].path, lib(c.relative)) << c.entry;
    EXPECT_EQ(libs[0].url, c.url) << c.entry;
    // Holds for the row with "size":1.5 too: a size that is not a whole number counts as unknown
    // instead of being rounded.
    EXPECT_EQ(libs[0].size, -1) << c.entry;
  }
}

// Covers both ways a path arises: given outright in an artifact, or built from the parts of a
// Maven name, where group, artifact, version and classifier can each carry "..". Also refused are
// absolute paths, drive letters, backslash separators, an empty path and a group with empty parts
// such as a...b.
TEST_F(ResolveTest, PathsThatWouldLeaveTheLibrariesFolderAreRefused) {
  const char* hostile[] = {
      R"({"name":"h:a:1","downloads":{"artifact":{"path":"../../escape.jar","url":"https://x.test/e.jar"}}})",
      R"({"name":"h:b:1","downloads":{"artifact":{"path":"/etc/escape.jar","url":"https://x.test/e.jar"}}})",
      R"({"name":"h:c:1","downloads":{"artifact":{"path":"a/../../escape.jar","url":"https://x.test/e.jar"}}})",
      R"({"name":"h:d:1","downloads":{"artifact":{"path":"a\\..\\..\\escape.jar","url":"https://x.test/e.jar"}}})",
      R"({"name":"h:e:1","downloads":{"artifact":{"path":"C:/escape.jar","url":"https://x.test/e.jar"}}})",
      R"({"name":"h:f:1","downloads":{"artifact":{"path":"","url":"https://x.test/e.jar"}}})",
      R"({"name":"..:g:1"})",
      R"({"name":"a...b:h:1"})",
      R"({"name":"h:..:1"})",
      R"({"name":"h:i/../../x:1"})",
      R"({"name":"h:j:../../.."})",
      R"({"name":"h:k:1:../../x"})",
      R"({"name":"h:l:1:.."})",
      R"({"name":"/abs:m:1"})",
  };
  for (const char* entry : hostile) {
    // A harmless entry follows the refused one, which shows that only the bad entry is skipped and
    // the rest of the list is still resolved.
    const std::string list = std::string("[") + entry + R"(,{"name":"ok:fine:1"}])";
    const auto libs = resolve("[]", list.c_str());
    ASSERT_EQ(libs.size(), 1u) << entry;
    EXPECT_EQ(libs[0].path, lib("ok/fine/1/fine-1.jar")) << entry;
  }
}

// The override looks for one exact jar, lwjgl 3.4.1. The entry keeps its position, and neighbours
// stay as they are, including lwjgl 3.4.0.
TEST_F(ResolveTest, LwjglOverrideSwapsOnlyThatJarInPlace) {
  std::vector<launch::Library> libs = {
      {lib("a/a.jar"), "https://x/a", std::string("s"), 1},
      {root_ / "gamedata" / "libraries" / "org/lwjgl/./lwjgl/3.4.1/lwjgl-3.4.1.jar", "https://x/l", std::string("old"), 2},
      {lib("org/lwjgl/lwjgl/3.4.0/lwjgl-3.4.0.jar"), "https://x/o", std::nullopt, 3},
  };
  libs[1].path = lib("org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1.jar");
  launch::apply_lwjgl_override(libs, root_);
  ASSERT_EQ(libs.size(), 3u);
  EXPECT_EQ(libs[0].url, "https://x/a");
  EXPECT_EQ(libs[1].path, lib("org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-unsafe.jar"));
  EXPECT_EQ(libs[1].url, "https://libs.test/org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1-unsafe.jar");
  // Size and checksum have to change together with the path: the old values, 2 and "old", describe
  // the replaced jar and would make the new one fail its check.
  EXPECT_EQ(libs[1].size, 1062128);
  EXPECT_EQ(libs[1].sha1, std::nullopt);  // checked against the published .sha1
  EXPECT_EQ(libs[2].path, lib("org/lwjgl/lwjgl/3.4.0/lwjgl-3.4.0.jar"));
}

TEST(ChecksumUrl, HttpsOrLoopbackHttpOnly) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://maven.fabricmc.net/a.jar", true},
      {"HTTPS://maven.fabricmc.net/a.jar", true},
      {"http://127.0.0.1:8080/a.jar", true},
      {"http://localhost/a.jar", true},
      {"http://[::1]:99/a.jar", true},
      {"http://maven.example/a.jar", false},
      {"http://127.0.0.1@evil.example/a.jar", false},
      {"http://127.0.0.1.evil.example/a.jar", false},
      {"ftp://127.0.0.1/a.jar", false},
      {"file:///etc/passwd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(launch::detail::is_https_or_loopback(c.url), c.allowed) << c.url;
}

// Leading blanks are skipped, the first word is taken and turned to lower case, and whatever
// follows it, such as a file name, is ignored. A short word, an HTML page or empty text gives
// nullopt, so a server's error page cannot pass for a checksum.
TEST(ChecksumText, FirstWordMustBeASha1) {
  EXPECT_EQ(launch::detail::parse_published_sha1(std::string(kAbcSha1) + "\n"), kAbcSha1);
  EXPECT_EQ(launch::detail::parse_published_sha1("  A9993E364706816ABA3E25717850C26C9CD0D89D  lib.jar\n"), kAbcSha1);
  EXPECT_EQ(launch::detail::parse_published_sha1("a9993e36"), std::nullopt);
  EXPECT_EQ(launch::detail::parse_published_sha1("<html>not found</html>"), std::nullopt);
  EXPECT_EQ(launch::detail::parse_published_sha1(""), std::nullopt);
}

// Stricter than the parser above: upper case is refused here, and so are 39 and 41 digits. Text
// has to be in lower case before it gets to this check.
TEST(ChecksumText, Sha1HexIsFortyLowerCaseHexDigits) {
  const std::string upper = "A9993E364706816ABA3E25717850C26C9CD0D89D";
  struct Case {
    std::string text;
    bool sha1;
  } cases[] = {
      {kAbcSha1, true},
      {std::string(40, '0'), true},
      {std::string(40, 'f'), true},
      {upper, false},
      {std::string(kAbcSha1).substr(1), false},
      {std::string(kAbcSha1) + "0", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(launch::detail::is_sha1_hex(c.text), c.sha1) << c.text;
  // Every byte that is not a digit or a-f, in the last place and in the first.
  const std::string digits = "0123456789abcdef";
  // The counter is an int because a char cannot reach 256 and the loop would not end. The range
  // takes in the zero byte and bytes from 128 up, which are negative where char is signed.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    std::string last(kAbcSha1);
    last.back() = c;
    std::string first(kAbcSha1);
    first.front() = c;
    // std::string::find does not see the terminating zero, so byte 0 rightly counts as no digit;
    // strchr would have found it.
    const bool digit = digits.find(c) != std::string::npos;
    EXPECT_EQ(launch::detail::is_sha1_hex(last), digit) << b;
    EXPECT_EQ(launch::detail::is_sha1_hex(first), digit) << b;
  }
}

// Gives each test its own folder, environment and local server, so that paths and request counts
// start from nothing.
class DownloadLibrariesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The record of verified files lives in the process, not in the fixture. An entry left by
    // another test could let a jar skip the check that is under test, so it is cleared before and
    // after.
    dori_core::download::detail::forget_verified_files_for_tests();
    env_.data_dir = dir_ / "data";
    env_.game_data_dir = dir_ / "game";
  }
  void TearDown() override { dori_core::download::detail::forget_verified_files_for_tests(); }

  // Path and URL are derived from the same name, so a route "/m2/a.jar" serves library("a.jar",
  // ...). Pass nullopt and -1 for a checksum and size that are not known.
  launch::Library library(const std::string& name, std::optional<std::string> sha1, std::int64_t size) const {
    return {dir_ / "game" / "gamedata" / "libraries" / "g" / name, server_.url("/m2/" + name), std::move(sha1), size};
  }
  // Each call gets a new DownloadProgress, so byte counts do not add up over repeated runs. The
  // listener may be null.
  dori::Status run(const std::vector<launch::Library>& libs, launch::Listener* listener = nullptr,
                   std::uint64_t total = 0) {
    launch::DownloadProgress progress(listener, total);
    return launch::download_libraries(libs, env_, progress);
  }

  TempDir dir_;
  dori_core::Env env_;
  FixtureServer server_;
};

TEST_F(DownloadLibrariesTest, ChecksummedLibrariesDownloadWithProgress) {
  server_.route("GET", "/m2/a.jar", Reply::text("abc"));
  server_.route("GET", "/m2/b.jar", Reply::text("xyz"));
  const std::vector<launch::Library> libs = {library("a.jar", kAbcSha1, 3), library("b.jar", kXyzSha1, 3)};
  RecordingListener listener;
  // The caller supplies the expected total, here 3 + 3 bytes.
  launch::DownloadProgress progress(&listener, 6);
  ASSERT_TRUE(launch::download_libraries(libs, env_, progress));
  EXPECT_EQ(read_file(libs[0].path), "abc");
  EXPECT_EQ(read_file(libs[1].path), "xyz");
  EXPECT_EQ(progress.done(), 6u);
  EXPECT_EQ(listener.last_total(), 6u);
  EXPECT_FALSE(listener.over());
  // With a checksum in the entry, the published one is not asked for.
  EXPECT_EQ(server_.count("GET", "/m2/a.jar.sha1"), 0u);
}

TEST_F(DownloadLibrariesTest, MissingChecksumIsTakenFromThePublishedSha1AndKept) {
  server_.route("GET", "/m2/a.jar", Reply::text("abc"));
  // The published text may name the file after the checksum; only the first word counts.
  server_.route("GET", "/m2/a.jar.sha1", Reply::text(std::string(kAbcSha1) + "  a.jar\n"));
  const std::vector<launch::Library> libs = {library("a.jar", std::nullopt, -1)};
  ASSERT_TRUE(run(libs));
  EXPECT_EQ(read_file(libs[0].path), "abc");
  EXPECT_EQ(server_.count("GET", "/m2/a.jar.sha1"), 1u);

  // The kept checksum lets a later start check the jar without the network.
  server_.route("GET", "/m2/a.jar", Reply::text("down", 500));
  // Both routes now fail, so the next run can succeed only from what is on disk.
  server_.route("GET", "/m2/a.jar.sha1", Reply::text("down", 500));
  server_.clear_log();
  ASSERT_TRUE(run(libs));
  EXPECT_EQ(server_.requests().size(), 0u);

  // A damaged jar is fetched again and checked against the kept checksum.
  // The damage comes later than the download: a rewrite within the file
  // system's time step of it would keep its stamp.
  const auto downloaded = std::filesystem::last_write_time(libs[0].path);
  // Same length as "abc", so the size cannot give the damage away; the changed time stamp has to
  // trigger a new hash.
  write_file(libs[0].path, "abd");
  std::filesystem::last_write_time(libs[0].path, downloaded + std::chrono::seconds(2));
  // Only the jar's route is restored. The .sha1 route still answers 500, so success proves that
  // the kept checksum was used.
  server_.route("GET", "/m2/a.jar", Reply::text("abc"));
  ASSERT_TRUE(run(libs));
  EXPECT_EQ(read_file(libs[0].path), "abc");
}

// The jar itself downloads well in each row; only the checksum reply differs. Each failure has its
// own message, so a mismatch can be told from a checksum that is absent or unreadable.
TEST_F(DownloadLibrariesTest, ChecksumFailuresLeaveNoJar) {
  struct Case {
    const char* name;
    Reply sha1_reply;
    const char* message_part;
  } cases[] = {
      {"wrong checksum", Reply::text(std::string(kXyzSha1) + "\n"), "Checksum mismatch"},
      {"no checksum published", Reply::text("missing", 404), "published checksum"},
      {"not a checksum", Reply::text("<html>hello</html>"), "not a SHA-1"},
  };
  for (const auto& c : cases) {
    server_.route("GET", "/m2/a.jar", Reply::text("abc"));
    server_.route("GET", "/m2/a.jar.sha1", c.sha1_reply);
    const std::vector<launch::Library> libs = {library("a.jar", std::nullopt, -1)};
    auto st = run(libs);
    ASSERT_FALSE(st) << c.name;
    EXPECT_NE(st.error().full().find(c.message_part), std::string::npos) << c.name << ": " << st.error().full();
    EXPECT_FALSE(fs::exists(libs[0].path)) << c.name;
    // A wrong checksum left on disk would be used by later runs without asking the server, and
    // would refuse a good jar.
    EXPECT_FALSE(fs::exists(libs[0].path.string() + ".sha1")) << c.name;
  }
}

// A matching size does not vouch for a jar: the published checksum is fetched, "abd" fails it, and
// the jar is replaced.
TEST_F(DownloadLibrariesTest, PresentJarWithoutChecksumIsStillChecked) {
  const std::vector<launch::Library> libs = {library("a.jar", std::nullopt, 3)};
  write_file(libs[0].path, "abd");  // right size, wrong bytes
  server_.route("GET", "/m2/a.jar", Reply::text("abc"));
  server_.route("GET", "/m2/a.jar.sha1", Reply::text(kAbcSha1));
  ASSERT_TRUE(run(libs));
  EXPECT_EQ(read_file(libs[0].path), "abc");
}

// Without a checksum in the entry, the published one is the only proof, so it must not come over
// plain http from a remote host. The fixture server is also plain http but on loopback, which is
// why the other tests pass.
TEST_F(DownloadLibrariesTest, PlainHttpWithoutChecksumIsRefusedBeforeAnyRequest) {
  launch::Library lib = library("a.jar", std::nullopt, -1);
  lib.url = "http://maven.example.invalid/a.jar";
  auto st = run({lib});
  ASSERT_FALSE(st);
  // A .invalid name does not resolve, so a request would fail as well; the word "https" in the
  // error shows that the URL was refused for its scheme.
  EXPECT_NE(st.error().text().find("https"), std::string::npos);
  EXPECT_FALSE(fs::exists(lib.path));
}

// Failing entries stand before good ones in the list, so stopping at the first error would leave a
// good jar missing. One fails on its checksum despite the right length of 3, the other with a 404,
// and the run as a whole still reports failure.
TEST_F(DownloadLibrariesTest, FailuresDoNotStopTheOthers) {
  server_.route("GET", "/m2/a.jar", Reply::text("abc"));
  server_.route("GET", "/m2/bad1.jar", Reply::text("zzz"));
  server_.route("GET", "/m2/bad2.jar", Reply::text("gone", 404));
  server_.route("GET", "/m2/b.jar", Reply::text("xyz"));
  const std::vector<launch::Library> libs = {library("bad1.jar", kAbcSha1, 3), library("a.jar", kAbcSha1, 3),
                                             library("bad2.jar", kAbcSha1, 3), library("b.jar", kXyzSha1, 3)};
  ASSERT_FALSE(run(libs));
  EXPECT_EQ(read_file(libs[1].path), "abc");
  EXPECT_EQ(read_file(libs[3].path), "xyz");
  EXPECT_FALSE(fs::exists(libs[0].path));
  EXPECT_FALSE(fs::exists(libs[2].path));
}

// After a first run has verified the jars, a second one settles them on the calling thread,
// without workers and without requests.
TEST_F(DownloadLibrariesTest, AWarmCheckTakesVerifiedJarsOnTheCallingThread) {
  server_.route("GET", "/m2/a.jar", Reply::text("abc"));
  server_.route("GET", "/m2/b.jar", Reply::text("xyz"));
  server_.route("GET", "/m2/b.jar.sha1", Reply::text(kXyzSha1));
  const std::vector<launch::Library> libs = {library("a.jar", kAbcSha1, 3), library("b.jar", std::nullopt, -1)};
  ASSERT_TRUE(run(libs));
  server_.clear_log();

  ProgressThreads listener;
  launch::DownloadProgress progress(&listener, 6);
  ASSERT_TRUE(launch::download_libraries(libs, env_, progress));
  EXPECT_TRUE(listener.only_this_thread());
  // b.jar has -1 as its size in the list, yet its 3 bytes are counted, so the figure comes from
  // the file present.
  EXPECT_EQ(progress.done(), 6u);
  EXPECT_TRUE(server_.requests().empty());

  // A jar changed since is left to the workers' full check.
  write_file(libs[0].path, "abcd");
  ProgressThreads changed;
  ASSERT_TRUE(run(libs, &changed));
  // One thread is the caller, which still settles the unchanged b.jar, and the other is the worker
  // that fetches a.jar again. The new text is longer, so the change shows even if the time stamp
  // stays the same.
  EXPECT_EQ(changed.threads().size(), 2u);
  EXPECT_EQ(read_file(libs[0].path), "abc");
}

// A symbolic link in place of the jar, its folder or its kept checksum rules out the quick check,
// even though the content behind the link is right.
TEST_F(DownloadLibrariesTest, AWarmCheckLeavesLinkedJarsToTheFullCheck) {
  server_.route("GET", "/m2/a.jar", Reply::text("abc"));
  server_.route("GET", "/m2/a.jar.sha1", Reply::text(kAbcSha1));
  const fs::path elsewhere = dir_ / "elsewhere";
  // change() alters the tree between two runs, and requests is what the second run may send. A
  // linked jar is fetched again (1), a linked folder makes the run fail before any request (0),
  // and a linked checksum only leads to a full check of the jar on disk (0).
  struct Case {
    const char* name;
    std::optional<std::string> sha1;
    std::function<void(const fs::path& jar)> change;
    std::size_t requests;
    bool refused = false;  // a linked folder is never written in
  } cases[] = {
      {"a link in place of the jar", kAbcSha1,
       [&](const fs::path& jar) {
         fs::rename(jar, elsewhere / "a.jar");
         fs::create_symlink(elsewhere / "a.jar", jar);
       },
       1},
      {"a link in place of its folder", kAbcSha1,
       [&](const fs::path& jar) {
         // The loop has just created this folder empty; it is removed so that the jar's whole
         // folder can take over its name.
         fs::remove(elsewhere);
         fs::rename(jar.parent_path(), elsewhere);
         fs::create_directory_symlink(elsewhere, jar.parent_path());
       },
       0, true},
      {"a link in place of the kept checksum", std::nullopt,
       [&](const fs::path& jar) {
         fs::path kept = jar;
         // += appends to the file name and gives a.jar.sha1, whereas / would name an entry below
         // the jar.
         kept += ".sha1";
         fs::rename(kept, elsewhere / "a.jar.sha1");
         fs::create_symlink(elsewhere / "a.jar.sha1", kept);
       },
       0},
  };
  for (const Case& c : cases) {
    const std::vector<launch::Library> libs = {library("a.jar", c.sha1, 3)};
    // remove_all deletes a link itself and not its target, so the folder the previous row linked
    // to needs its own removal below.
    fs::remove_all(dir_ / "game");
    fs::remove_all(elsewhere);
    ASSERT_TRUE(run(libs)) << c.name;
    fs::create_directories(elsewhere);
    c.change(libs[0].path);
    server_.clear_log();

    ProgressThreads listener;
    ASSERT_EQ(run(libs, &listener).ok(), !c.refused) << c.name;
    // The caller settles verified jars itself, so a report from its thread would mean that the
    // quick check had accepted the link.
    EXPECT_FALSE(listener.threads().contains(std::this_thread::get_id())) << c.name;
    EXPECT_EQ(server_.requests().size(), c.requests) << c.name;
    // Reading follows links: in the refused row this shows that the jar behind the linked folder
    // was left intact.
    EXPECT_EQ(read_file(libs[0].path), "abc") << c.name;
  }
}

// A total of 0 is passed to bytes() unchanged, but the fraction divides by 1 instead. Adding 5
// would then give 5.0, which is capped at 1.0, while done() keeps the true 5.
TEST(DownloadProgress, ZeroTotalCountsAsOneAndNeverGoesOver) {
  RecordingListener listener;
  launch::DownloadProgress progress(&listener, 0);
  progress.add(5);
  EXPECT_EQ(listener.last_total(), 0u);
  EXPECT_EQ(listener.last_fraction(), 1.0);
  EXPECT_FALSE(listener.over());
  EXPECT_EQ(progress.done(), 5u);
  // Without a listener the bytes are still counted.
  launch::DownloadProgress quiet(nullptr, 10);
  quiet.add(3);
  EXPECT_EQ(quiet.done(), 3u);
}

// One worker for each item up to the limit of 24, and none when there is nothing to do.
TEST(WorkerCount, AtMostTwentyFour) {
  EXPECT_EQ(dori_core::download::worker_count(0), 0u);
  EXPECT_EQ(dori_core::download::worker_count(3), 3u);
  EXPECT_EQ(dori_core::download::worker_count(100), 24u);
}

}  // namespace
