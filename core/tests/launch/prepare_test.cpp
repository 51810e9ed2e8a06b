/*
 * Runs launch::prepare from an empty data folder to a finished command line, against a local
 * server that plays the metadata and download hosts. PrepareTest holds everything prepare takes,
 * such as the environment, profile, session, settings and hooks; a test changes those members and
 * then calls prepare(). What is checked is the command, the phases reported, the files and caches
 * written and the requests made. LoaderChoiceTest adds a list of loader builds to choose from, and
 * RealVersionTest swaps in fuller version files and takes the command apart again. A few tests
 * call check_disk_space and cached_json directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/log_config.hpp"
#include "dori/core/launch/prepare.hpp"
#include "dori/core/sandbox/sandbox.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/game_server.hpp"
#include "log_capture.hpp"
#include "real_versions.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace launch = dori_core::launch;
using dori::testsupport::Files;
using dori::testsupport::files_under;
using dori::testsupport::FixtureServer;
using dori::testsupport::GameServer;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::RealVersions;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::Json;
using Args = std::vector<std::string>;

// Phases in order; progress and byte reports checked as they come.
class PhaseLog : public launch::Listener {
 public:
  void phase(std::string_view text) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(text);
  }
  void progress(double fraction) override {
    std::lock_guard lock(mutex_);
    if (fraction < 0 || fraction > 1) bad_ = true;
    // Full progress is kept as a "1.0" marker between the phases, and repeats in a row collapse
    // into one. A phase that reports 1.0 twice therefore looks the same as one that reports it
    // once, and the order of events stays comparable.
    if (fraction == 1.0 && (events_.empty() || events_.back() != "1.0")) events_.emplace_back("1.0");
  }
  void bytes(std::uint64_t done, std::uint64_t total) override {
    std::lock_guard lock(mutex_);
    // A total of zero sets no bound, so the amount done is compared only when a total is given.
    if (total > 0 && done > total) bad_ = true;
  }
  std::vector<std::string> phases() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events_)
      if (e != "1.0") out.push_back(e);
    return out;
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool bad() const {
    std::lock_guard lock(mutex_);
    return bad_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  bool bad_ = false;
};

constexpr const char* kModules = R"(MODULES="java.base java.compiler java.desktop jdk.naming.dns")";

class PrepareTest : public testing::Test {
 protected:
  void SetUp() override {
    // The record of verified files belongs to the process and not to a test, so it is dropped
    // before and after each one. Otherwise a file verified in one test could count as verified in
    // the next.
    dori_core::download::detail::forget_verified_files_for_tests();
    env_.launcher_version = "1.0.0";
    env_.data_dir = dir_ / "data";
    env_.game_data_dir = dir_ / "game";
    env_.java_home = dir_ / "jre";
    env_.java_major = 21;
    dori::testsupport::write_fake_java(env_.java_home / "bin", dir_ / "args.txt");
    write_file(env_.java_home / "release", std::string(kModules) + "\n");
    profile_.id = "p1";
    profile_.name = "Survival";
    profile_.mc_version = GameServer::kModern;
    // Stands in for the download of a Java runtime: it notes the component and major version asked
    // for and answers with a path that does not exist. An empty runtime_asks_ thus shows that the
    // launcher's own Java was chosen.
    hooks_.java_runtime = [this](const dori_core::Env&, const std::string& component, std::uint32_t major,
                                 launch::Listener&) -> dori::Result<launch::JavaChoice> {
      runtime_asks_.push_back(component + " " + std::to_string(major));
      return launch::JavaChoice{dir_ / "runtimes" / component / "bin" / "java", major, false};
    };
  }
  void TearDown() override { dori_core::download::detail::forget_verified_files_for_tests(); }

  // Reads the fixture's members at the time of the call, so a test may change the profile, the
  // environment or the hooks between two calls and get a second start on the same data.
  dori::Result<launch::GameCommand> prepare(const launch::LaunchOptions& options = {}) {
    return launch::prepare(env_, profile_, session_, settings_, options, listener_, hooks_);
  }
  fs::path cache(const std::string& name) const { return env_.data_dir / "cache" / "meta" / (name + ".json"); }
  fs::path profile_dir() const { return env_.data_dir / "instances" / "p1"; }

  TempDir dir_;
  // The order of these two matters: game_ is constructed with server_, so the server has to be
  // declared before it.
  FixtureServer server_;
  GameServer game_{server_, 3, 3};
  dori_core::Env env_;
  dori_core::instance::Instance profile_;
  launch::GameSession session_{"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "Steve", "token-123"};
  dori_core::settings::Settings settings_;
  PhaseLog listener_;
  launch::PrepareHooks hooks_;
  std::vector<std::string> runtime_asks_;
};

TEST_F(PrepareTest, ModernVersionFromNothingToCommandThenWarmWithoutRequests) {
  auto command = prepare();
  ASSERT_TRUE(command) << command.error().full();

  // The exact sequence is compared. The mods phase and the final one report no full progress here,
  // while each of the others ends with a single 1.0.
  EXPECT_EQ(listener_.events(), (std::vector<std::string>{
                                    "Resolving version info...", "1.0", "Checking recommended mods...",
                                    "Downloading libraries...", "1.0", "Downloading Minecraft client...", "1.0",
                                    "Downloading assets...", "1.0", "Preparing natives...", "1.0",
                                    "Starting Minecraft..."}));
  EXPECT_FALSE(listener_.bad());
  EXPECT_EQ(command->program, env_.java_home / "bin" / "java");
  EXPECT_EQ(command->game_dir, profile_dir());
  ASSERT_NE(std::find(command->args.begin(), command->args.end(), GameServer::kLoaderMain), command->args.end());
  // The environment offers Java 21, which suits this version, so no separate runtime is requested.
  EXPECT_TRUE(runtime_asks_.empty());

  const fs::path libraries = env_.game_data_dir / "gamedata" / "libraries";
  EXPECT_EQ(read_file(libraries / "com/example/lib2/1.0/lib2-1.0.jar"), "jar lib2");
  EXPECT_EQ(read_file(libraries / "net/fabricmc/fabric-loader/0.19.5/fabric-loader-0.19.5.jar"), "fabric loader jar");
  EXPECT_EQ(read_file(env_.game_data_dir / "gamedata" / "versions" / "1.21.4" / "client.jar"), "client jar");
  EXPECT_TRUE(fs::exists(env_.game_data_dir / "gamedata" / "assets" / "indexes" / "19.json"));
  EXPECT_TRUE(fs::exists(cache("minecraft-1.21.4")));
  EXPECT_TRUE(fs::exists(cache("fabric-1.21.4-0.19.5")));
  EXPECT_TRUE(fs::is_directory(profile_dir() / "natives"));
  EXPECT_TRUE(fs::exists(env_.data_dir / "cache" / "verified-files.tsv"));

  // A second start reads the cache and trusts the verified files.
  server_.clear_log();
  ASSERT_TRUE(prepare());
  // The part after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(server_.requests().empty()) << server_.requests().front().path;
}

TEST_F(PrepareTest, ProfileAndVersionChecksComeFirst) {
  struct Case {
    // Each row breaks one thing. An id that would climb out of the instances folder gets the same
    // message as a missing one, and 1.21.5 is a well-formed version that is not supported.
    std::optional<std::string> id;
    std::optional<std::string> version;
    std::string message;
  };
  const Case cases[] = {
      {std::nullopt, "1.21.4", "profile without id"},
      {"../p1", "1.21.4", "profile without id"},
      {"p1", std::nullopt, "profile without version"},
      {"p1", "1.21.5", "Unsupported Minecraft version: 1.21.5"},
  };
  for (const auto& c : cases) {
    profile_.id = c.id;
    profile_.mc_version = c.version;
    auto command = prepare();
    ASSERT_FALSE(command);
    EXPECT_EQ(command.error().text(), c.message);
  }
  // These checks run before any folder is made, so a refused profile leaves no trace on disk or on
  // the server.
  EXPECT_FALSE(fs::exists(env_.game_data_dir));
  EXPECT_FALSE(fs::exists(env_.data_dir));
  EXPECT_TRUE(server_.requests().empty());
}

TEST(DiskSpace, NeedsOneAndAHalfGibibytes) {
  // 1.5 GiB is 1536 * 1024 * 1024 = 1610612736 bytes, and exactly that much is enough.
  EXPECT_TRUE(launch::check_disk_space(1'610'612'736));
  EXPECT_TRUE(launch::check_disk_space(50'000'000'000));
  auto st = launch::check_disk_space(1'610'612'735);
  ASSERT_FALSE(st);
  // One byte less is 1535.99 MB. The free space is rounded down, so the message never claims the
  // needed amount is there while refusing.
  EXPECT_EQ(st.error().text(), "Not enough space left on the disk: 1535 MB free, about 1536 MB needed");
  EXPECT_EQ(launch::check_disk_space(0).error().text(),
            "Not enough space left on the disk: 0 MB free, about 1536 MB needed");
}

TEST_F(PrepareTest, BrokenCacheIsFetchedAgainAndAParsableOneIsTrusted) {
  // A cache file that does not parse is treated like a missing one: it is fetched once and
  // replaced by what the server sent.
  write_file(cache("minecraft-1.21.4"), "{not json");
  ASSERT_TRUE(prepare());
  EXPECT_EQ(server_.count("GET", "/mojang/mc/game/version_manifest_v2.json"), 1u);
  EXPECT_EQ(Json::parse(read_file(cache("minecraft-1.21.4"))), game_.modern);

  // Valid JSON is used as it stands, without asking the server.
  server_.clear_log();
  // This text parses but has no client entry. It is not fetched again, so the fault surfaces
  // later, when the client download is set up.
  write_file(cache("minecraft-1.21.4"), R"({"downloads":{}})");
  auto command = prepare();
  ASSERT_FALSE(command);
  EXPECT_EQ(command.error().text(), "version without client size");
  EXPECT_EQ(server_.count("GET", "/mojang/mc/game/version_manifest_v2.json"), 0u);
}

TEST(CachedJson, DeeplyNestedCacheIsFetchedAgain) {
  TempDir data;
  const fs::path file = data / "cache" / "meta" / "minecraft-1.21.4.json";
  // The nesting is syntactically fine but far too deep, and the cache must treat it like broken
  // JSON instead of exhausting the stack while reading it.
  write_file(file, dori::testsupport::deep_member("a", dori::testsupport::kDeepLevels));
  dori::testsupport::run_on_worker([&] {
    auto value = launch::cached_json(data.path(), "minecraft-1.21.4", [] { return dori::Result<Json>(Json{{"id", 1}}); });
    // A failed ASSERT inside the lambda leaves only the lambda, so the check of the file below
    // still runs.
    ASSERT_TRUE(value) << value.error().full();
    EXPECT_EQ(*value, (Json{{"id", 1}}));
  });
  // The fetched value has replaced the deep file, written in compact form.
  EXPECT_EQ(read_file(file), R"({"id":1})");
}

TEST_F(PrepareTest, MetadataFailures) {
  struct Case {
    const char* name;
    std::string route;
    Reply reply;
    std::string message;
  };
  // Three different faults in the manifest give the same message: the version is not listed, its
  // url is not a text, or versions is not an array. A server error is reported as such, with the
  // address.
  const Case cases[] = {
      {"version missing", "/mojang/mc/game/version_manifest_v2.json", Reply::json(R"({"versions":[{"id":"1.21.3"}]})"),
       "Minecraft version \"1.21.4\" not found in Mojang's version manifest."},
      {"entry without url", "/mojang/mc/game/version_manifest_v2.json",
       Reply::json(R"({"versions":[{"id":"1.21.4","url":7}]})"),
       "Minecraft version \"1.21.4\" not found in Mojang's version manifest."},
      {"versions not an array", "/mojang/mc/game/version_manifest_v2.json", Reply::json(R"({"versions":{}})"),
       "Minecraft version \"1.21.4\" not found in Mojang's version manifest."},
      {"server error", "/mojang/mc/game/version_manifest_v2.json", Reply::text("down", 500),
       "HTTP 500 fetching " + server_.url("/mojang/mc/game/version_manifest_v2.json")},
  };
  for (const auto& c : cases) {
    server_.route("GET", c.route, c.reply);
    auto command = prepare();
    ASSERT_FALSE(command) << c.name;
    EXPECT_EQ(command.error().text(), c.message) << c.name;
    // Nothing may be cached on failure. A stored file that parses would be trusted by the next
    // start, and the next case in this loop would no longer ask the server.
    EXPECT_FALSE(fs::exists(cache("minecraft-1.21.4"))) << c.name;
  }
}

TEST_F(PrepareTest, ClientDownloadNeedsSizeAndUrl) {
  struct Case {
    Json client;
    std::string message;
  };
  const Case cases[] = {
      {Json(), "version without client size"},
      {Json{{"url", "http://127.0.0.1:1/c.jar"}, {"size", -1}}, "version without client size"},
      {Json{{"url", "http://127.0.0.1:1/c.jar"}, {"size", 1.5}}, "version without client size"},
      {Json{{"size", 10}}, "version without client url"},
  };
  for (const auto& c : cases) {
    Json version = game_.modern;
    if (c.client.is_null()) {
      version["downloads"].erase("client");
    } else {
      version["downloads"]["client"] = c.client;
    }
    // The altered version goes straight into the cache, which is trusted as it stands, so the
    // manifest on the server needs no change.
    write_file(cache("minecraft-1.21.4"), version.dump());
    auto command = prepare();
    ASSERT_FALSE(command);
    EXPECT_EQ(command.error().text(), c.message);
  }
}

TEST_F(PrepareTest, LegacyVersionUsesOrnitheMetadataAndLibraries) {
  profile_.mc_version = GameServer::kLegacy;
  env_.java_major = 8;
  GameServer::cache_osl(env_.game_data_dir);
  auto command = prepare();
  ASSERT_TRUE(command) << command.error().full();
  // The older version does not go through the Mojang manifest; its metadata is cached under a name
  // of its own.
  EXPECT_EQ(server_.count("GET", "/mojang/mc/game/version_manifest_v2.json"), 0u);
  EXPECT_TRUE(fs::exists(cache("ornithe-minecraft-1.8.9")));
  const Json loader = Json::parse(read_file(cache("ornithe2-1.8.9-0.20.1")));
  ASSERT_EQ(loader["libraries"].size(), 2u);
  // The osl library is part of the cached loader profile, as its last entry, so a later start from
  // the cache has it too.
  EXPECT_EQ(loader["libraries"].back()["name"], "net.ornithemc:osl:0.16.3");
  EXPECT_EQ(read_file(env_.game_data_dir / "gamedata/libraries/net/ornithemc/osl/0.16.3/osl-0.16.3.jar"), "osl jar");
}

TEST_F(PrepareTest, LegacyLoaderProfileMustBeAnObject) {
  profile_.mc_version = GameServer::kLegacy;
  GameServer::cache_osl(env_.game_data_dir);
  // The answer is valid JSON but an array, which the loader step cannot use. It must be refused
  // before it is cached, or the bad file would be trusted from then on.
  server_.route("GET", GameServer::loader_path(true, GameServer::kLegacyLoader), Reply::json("[1]"));
  auto command = prepare();
  ASSERT_FALSE(command);
  EXPECT_EQ(command.error().text(), "bad loader profile");
  EXPECT_FALSE(fs::exists(cache("ornithe2-1.8.9-0.20.1")));
}

// While a game runs from this profile its native libraries are in use, so the folder must not be
// emptied and the mods are not touched either. The natives phase is still announced and completed,
// so the progress display does not depend on the option.
TEST_F(PrepareTest, RunningGameKeepsModsAndNativesAlone) {
  write_file(profile_dir() / "natives" / "liblwjgl.so", "in use");
  launch::LaunchOptions options;
  options.game_running = true;
  auto command = prepare(options);
  ASSERT_TRUE(command) << command.error().full();
  const auto phases = listener_.phases();
  EXPECT_EQ(std::count(phases.begin(), phases.end(), "Checking recommended mods..."), 0);
  EXPECT_EQ(read_file(profile_dir() / "natives" / "liblwjgl.so"), "in use");
  const auto events = listener_.events();
  const auto natives = std::find(events.begin(), events.end(), "Preparing natives...");
  ASSERT_NE(natives, events.end());
  EXPECT_EQ(*(natives + 1), "1.0");

  // Without a running game the folder is emptied again.
  ASSERT_TRUE(prepare());
  EXPECT_FALSE(fs::exists(profile_dir() / "natives" / "liblwjgl.so"));
}

class LoaderChoiceTest : public PrepareTest {
 protected:
  void SetUp() override {
    PrepareTest::SetUp();
    // Mods that need at least 0.19.8 of the loader.
    hooks_.mods_accept = [](const fs::path&, std::string_view id, std::string_view version) {
      return id != "fabricloader" || dori_core::launch::compare_loader_versions(version, "0.19.8") >= 0;
    };
    const auto build = [](const char* version, bool stable) {
      return Json{{"loader", {{"version", version}, {"stable", stable}}}};
    };
    // The list runs from the newest build to the oldest. The beta is newer but not stable, and
    // 0.19.4 is too old, so both 0.19.9 and 0.19.8 would satisfy the mods; the first of them in
    // the list is taken.
    server_.route("GET", "/fabric/v2/versions/loader/1.21.4",
                  Reply::json(Json::array({build("0.20.0-beta.1", false), build("0.19.9", true),
                                           build("0.19.8", true), build("0.19.4", true)})
                                  .dump()));
    // A loader profile is served for 0.19.9 only, so choosing another newer build would fail at
    // the download.
    Json profile = game_.loader;
    profile["id"] = "newer";
    server_.route("GET", GameServer::loader_path(false, "0.19.9"), Reply::json(profile.dump()));
  }
};

TEST_F(LoaderChoiceTest, AModNeedingANewerLoaderGetsTheFirstNewerStableBuildPinned) {
  LogCapture log;
  ASSERT_TRUE(prepare());
  // The choice is written to the profile's pin file, without a line break, and the cache entry
  // carries the chosen version in its name.
  EXPECT_EQ(read_file(dori_core::launch::fabric_loader_file(env_.data_dir, "p1")), "0.19.9");
  EXPECT_TRUE(log.has("[INFO] A mod needs a newer Fabric Loader - this profile now uses 0.19.9"));
  EXPECT_TRUE(fs::exists(cache("fabric-1.21.4-0.19.9")));
}

TEST_F(LoaderChoiceTest, AJarInTheModsFolderDecidesWithoutAHook) {
  // Without a hook the jars in the mods folder are read instead, and the requirement comes from
  // depends in fabric.mod.json.
  hooks_.mods_accept = nullptr;
  const fs::path mods = profile_dir() / "mods";
  fs::create_directories(mods);
  const std::string needs = R"({"id":"needy","depends":{"fabricloader":">=0.19.8"}})";
  dori::testsupport::write_zip(mods / "needy.jar.disabled", {{"fabric.mod.json", needs}});
  ASSERT_TRUE(prepare());
  EXPECT_FALSE(fs::exists(dori_core::launch::fabric_loader_file(env_.data_dir, "p1")));  // disabled: no say

  dori::testsupport::write_zip(mods / "needy.jar", {{"fabric.mod.json", needs}});
  // The first start used the default and left no pin, so the enabled jar is considered now and the
  // loader moves up to a newer build.
  ASSERT_TRUE(prepare());
  EXPECT_EQ(read_file(dori_core::launch::fabric_loader_file(env_.data_dir, "p1")), "0.19.9");
  EXPECT_TRUE(fs::exists(cache("fabric-1.21.4-0.19.9")));
}

TEST_F(LoaderChoiceTest, AnExistingPinFileIsUsedAsItIs) {
  // The pinned 0.19.5 is one that the hook would refuse, yet it is used and the list of builds is
  // not even requested. The line break at the end is ignored.
  write_file(dori_core::launch::fabric_loader_file(env_.data_dir, "p1"), "0.19.5\n");
  ASSERT_TRUE(prepare());
  EXPECT_EQ(server_.count("GET", "/fabric/v2/versions/loader/1.21.4"), 0u);
  EXPECT_TRUE(fs::exists(cache("fabric-1.21.4-0.19.5")));
}

// An empty pin file is none: a sandbox binds one in a missing pin's place,
// and a pin removed while the game runs is emptied in place.
TEST_F(LoaderChoiceTest, AnEmptyPinFileIsNone) {
  write_file(dori_core::launch::fabric_loader_file(env_.data_dir, "p1"), "");
  ASSERT_TRUE(prepare());
  EXPECT_EQ(read_file(dori_core::launch::fabric_loader_file(env_.data_dir, "p1")), "0.19.9");
}

TEST_F(LoaderChoiceTest, FailedBuildLookupKeepsTheDefault) {
  LogCapture log;
  // Without the list no better build can be found, but that does not stop the start: it warns once
  // and goes on with 0.19.5. No pin is written, so the next start looks again.
  server_.route("GET", "/fabric/v2/versions/loader/1.21.4", Reply::text("no", 503));
  ASSERT_TRUE(prepare());
  EXPECT_EQ(log.count("[WARN] Couldn't look up Fabric Loader builds: HTTP 503"), 1u);
  EXPECT_TRUE(fs::exists(cache("fabric-1.21.4-0.19.5")));
  EXPECT_FALSE(fs::exists(dori_core::launch::fabric_loader_file(env_.data_dir, "p1")));
}

TEST_F(PrepareTest, JavaMustBeExactWhenAModRejectsTheLaunchersJava) {
  // Java 25 is newer than the 21 this version asks for. A newer Java is good enough as long as no
  // mod objects to it.
  env_.java_major = 25;
  dori::testsupport::write_file(env_.java_home / "release", std::string(kModules) + "\n");
  ASSERT_TRUE(prepare());
  EXPECT_TRUE(runtime_asks_.empty());  // every mod accepts 25: the launcher's Java runs 21's game

  // Now a mod refuses Java 25, so the launcher's Java is out and a runtime with exactly major
  // version 21 is requested. The program in the command is then the path the java_runtime hook
  // returned.
  hooks_.mods_accept = [](const fs::path&, std::string_view id, std::string_view version) {
    return id != "java" || version != "25";
  };
  auto command = prepare();
  ASSERT_TRUE(command);
  EXPECT_EQ(runtime_asks_, std::vector<std::string>{"java-runtime-delta 21"});
  EXPECT_EQ(command->program, dir_ / "runtimes" / "java-runtime-delta" / "bin" / "java");
}

TEST_F(PrepareTest, CacheNamesAreCleaned) {
  int fetches = 0;
  auto value = launch::cached_json(env_.data_dir, "a/b c:1.0", [&]() -> dori::Result<Json> {
    ++fetches;
    return Json{{"k", 1}};
  });
  ASSERT_TRUE(value);
  // The slash, the space and the colon each become an underscore, while the dot is kept, so a/b
  // c:1.0 is stored as a_b_c_1.0. A slash left in the name would point into another folder.
  EXPECT_TRUE(fs::exists(cache("a_b_c_1.0")));
  // No temporary file may be left beside the finished one.
  EXPECT_FALSE(fs::exists(cache("a_b_c_1.0").string() + ".tmp"));
  // The same name finds the stored file, so this function must not run; if it did, the counter
  // below would be 2.
  ASSERT_TRUE(launch::cached_json(env_.data_dir, "a/b c:1.0", [&]() -> dori::Result<Json> {
    ++fetches;
    return Json();
  }));
  EXPECT_EQ(fetches, 1);
}

// Version files shaped like the real ones, from nothing to the Linux
// command line. The command is read back the way the sandbox takes it
// apart: JVM options, "-cp" and the classpath, the main class, the game's
// arguments.
class RealVersionTest : public PrepareTest {
 protected:
  void SetUp() override {
    PrepareTest::SetUp();
    fs::create_directories(dir_ / "scratch");
    // The version files replace the simple ones in game_ and have to be published again, because
    // the server goes on answering with what it was given before.
    RealVersions versions(game_, dir_ / "scratch");
    game_.modern = versions.modern();
    game_.legacy = versions.legacy();
    game_.publish();
  }

  modrinth_sandbox::LaunchSettings parts(const launch::GameCommand& command) const {
    const dori_core::sandbox::Start start{command.program.string(), command.args, command.game_dir.string(),
                                          command.env};
    auto settings = dori_core::sandbox::launch_settings(start);
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
    // empty settings are returned; the caller's comparisons then fail too instead of reading a
    // missing result.
    EXPECT_TRUE(settings) << settings.error().full();
    return settings ? *settings : modrinth_sandbox::LaunchSettings{};
  }

  // The library paths the server was asked for.
  Files fetched_libraries() const {
    Files out;
    for (const auto& request : server_.requests()) {
      // The prefix /libraries/ is 11 characters long, and what follows is the path within the
      // libraries folder. Jars served under other prefixes do not appear in this set.
      if (request.path.starts_with("/libraries/")) out.insert(request.path.substr(11));
    }
    return out;
  }

  fs::path jar(const std::string& coordinates) const {
    return env_.game_data_dir / "gamedata" / "libraries" / RealVersions::maven_path(coordinates);
  }
  fs::path client_jar() const { return env_.game_data_dir / "gamedata" / "versions" / profile_.mc_version.value() / "client.jar"; }
  std::string assets() const { return (env_.game_data_dir / "gamedata" / "assets").string(); }
  fs::path log_config(const char* id) const { return env_.game_data_dir / "gamedata" / "assets" / "log_configs" / id; }
  fs::path natives() const { return profile_dir() / "natives"; }
};

// Whether `wanted` stand in `args` in this order, others between them.
bool in_order(const Args& args, const Args& wanted) {
  auto at = args.begin();
  for (const std::string& arg : wanted) {
    at = std::find(at, args.end(), arg);
    if (at == args.end()) return false;
    ++at;
  }
  return true;
}

bool none_starts_with(const Args& args, std::initializer_list<std::string_view> prefixes) {
  return std::none_of(args.begin(), args.end(), [&](const std::string& arg) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return arg.starts_with(p); });
  });
}

// Follows a version with entries for several systems to the Linux command. The expected lists are
// exact for the classpath and the game's arguments, because a jar or flag meant for another system
// would be as wrong as a missing one. The JVM options are only checked for order, since others may
// stand between them.
TEST_F(RealVersionTest, ModernVersionGivesTheLinuxCommandLine) {
  auto command = prepare();
  ASSERT_TRUE(command) << command.error().full();
  const auto got = parts(*command);

  EXPECT_EQ(got.main_class, GameServer::kLoaderMain);
  // The loader comes first and the client jar last. The lwjgl natives jar for Linux is on the
  // classpath as a jar of its own and is not unpacked, which is why the natives folder below holds
  // only the text2speech library.
  EXPECT_EQ(got.classpath, (std::vector<fs::path>{
                               jar("net.fabricmc:fabric-loader:0.19.5"), jar("com.mojang:blocklist:1.0.10"),
                               jar("org.lwjgl:lwjgl:3.3.3"), jar("org.lwjgl:lwjgl:3.3.3:natives-linux"),
                               jar("com.example:everywhere-but-mac:1.0"), jar("com.example:linux-but-not-arm:1.0"),
                               jar("com.mojang:text2speech:1.11.3"), client_jar()}));
  EXPECT_EQ(got.natives_dir, natives());
  // The client id and xuid have no value, but their empty texts are kept: dropping them would make
  // the next flag look like the value of the one before.
  EXPECT_EQ(got.game_args, (Args{"--username", "Steve", "--version", "1.21.4", "--gameDir", profile_dir().string(),
                                 "--assetsDir", assets(), "--assetIndex", "19", "--uuid", session_.uuid,
                                 "--accessToken", "token-123", "--clientId", "", "--xuid", "", "--userType", "msa",
                                 "--versionType", "release"}));
  const std::string n = natives().string();
  const std::string config = log_config(RealVersions::kModernLogConfig).string();
  EXPECT_TRUE(in_order(got.jvm_options,
                       {launch::kNoLookupsOption, "-Djna.tmpdir=" + n, "-Dorg.lwjgl.system.SharedLibraryExtractPath=" + n,
                        "-Dio.netty.native.workdir=" + n, "-Dminecraft.launcher.brand=dado-divovu-launcher",
                        "-Dminecraft.launcher.version=1.0.0", "-Dlog4j.configurationFile=" + config,
                        "-DFabricMcEmu= net.minecraft.client.main.Main "}))
      << testing::PrintToString(got.jvm_options);
  // These belong to rules for other systems or architectures. -cp is absent because the sandbox
  // takes the classpath apart separately.
  EXPECT_TRUE(none_starts_with(got.jvm_options, {"-XstartOnFirstThread", "-XX:HeapDumpPath", "-Xss1M", "-cp"}));
  EXPECT_TRUE(none_starts_with(command->args, {"${", "--demo", "--width", "--quickPlay"}));
  // No argument may keep a placeholder anywhere inside it, not only at its start as checked above.
  for (const std::string& arg : command->args) EXPECT_EQ(arg.find("${"), std::string::npos) << arg;
  // The configuration lies under the shared game data and not in the profile, so it must be listed
  // among the outside paths.
  EXPECT_NE(std::find(got.outside_paths.begin(), got.outside_paths.end(), fs::path(config)), got.outside_paths.end());

  EXPECT_EQ(files_under(natives()), Files{"libtext2speech.so"});
  EXPECT_EQ(read_file(config), RealVersions::log_config_body(RealVersions::kModernLogConfig));
  for (const char* other : {"org.lwjgl:lwjgl:3.3.3:natives-linux-arm64", "org.lwjgl:lwjgl:3.3.3:natives-macos",
                            "org.lwjgl:lwjgl:3.3.3:natives-macos-arm64", "org.lwjgl:lwjgl:3.3.3:natives-windows",
                            "org.lwjgl:lwjgl:3.3.3:natives-windows-x86", "ca.weblite:java-objc-bridge:1.1",
                            "com.example:everywhere-but-linux:1.0", "com.mojang:text2speech:1.11.3:natives-windows",
                            "com.mojang:text2speech:1.11.3:sources"}) {
    // Jars for other systems are not merely left off the classpath, they are not even downloaded.
    EXPECT_FALSE(fetched_libraries().contains(RealVersions::maven_path(other))) << other;
  }

  // A second start finds every file verified, the logger configuration too.
  server_.clear_log();
  ASSERT_TRUE(prepare());
  EXPECT_TRUE(server_.requests().empty()) << server_.requests().front().path;
}

TEST_F(RealVersionTest, ModernVersionJoinsAServerByQuickPlay) {
  launch::LaunchOptions options;
  options.server = "play.example.net:25570";
  auto command = prepare(options);
  ASSERT_TRUE(command) << command.error().full();
  const auto game = parts(*command).game_args;
  ASSERT_GE(game.size(), 2u);
  // This version takes the server as one text with its port, at the very end. The older flags must
  // not appear beside it, and neither may the other kinds of quick play.
  EXPECT_EQ(Args(game.end() - 3, game.end()), (Args{"release", "--quickPlayMultiplayer", "play.example.net:25570"}));
  EXPECT_TRUE(none_starts_with(game, {"--server", "--port", "--quickPlayPath", "--quickPlaySingleplayer", "--demo"}));
}

TEST_F(RealVersionTest, OldVersionWithLwjgl2NativesGivesTheLinuxCommandLine) {
  profile_.mc_version = GameServer::kLegacy;
  env_.java_major = 8;
  GameServer::cache_osl(env_.game_data_dir);
  launch::LaunchOptions options;
  options.server = "mc.example.org:25570";
  auto command = prepare(options);
  ASSERT_TRUE(command) << command.error().full();
  const auto got = parts(*command);

  EXPECT_EQ(got.main_class, GameServer::kLoaderMain);
  // The loader and osl precede the version's own libraries, and the client jar is last again. The
  // two platform jars are missing here because they hold only native files, which are unpacked
  // into the natives folder.
  EXPECT_EQ(got.classpath,
            (std::vector<fs::path>{jar("net.fabricmc:fabric-loader:0.19.5"), jar("net.ornithemc:osl:0.16.3"),
                                   jar("org.apache.logging.log4j:log4j-api:2.0-beta9"),
                                   jar("org.apache.logging.log4j:log4j-core:2.0-beta9"),
                                   jar("io.netty:netty-all:4.0.23.Final"), jar("net.java.jinput:jinput:2.0.5"),
                                   jar("tv.twitch:twitch:6.5"), jar("org.lwjgl.lwjgl:lwjgl:2.9.4-nightly-20150209"),
                                   jar("org.lwjgl.lwjgl:lwjgl_util:2.9.4-nightly-20150209"), client_jar()}));
  EXPECT_EQ(got.natives_dir, natives());
  EXPECT_EQ(files_under(natives()), (Files{"liblwjgl.so", "liblwjgl64.so", "libopenal.so", "libopenal64.so",
                                           "libjinput-linux.so", "libjinput-linux64.so"}));
  // This version has no quick play, so the address is split at the colon into --server and --port.
  EXPECT_EQ(got.game_args, (Args{"--username", "Steve", "--version", "1.8.9", "--gameDir", profile_dir().string(),
                                 "--assetsDir", assets(), "--assetIndex", "1.8", "--uuid", session_.uuid,
                                 "--accessToken", "token-123", "--userProperties", "{}", "--userType", "msa",
                                 "--server", "mc.example.org", "--port", "25570"}));
  const std::string config = log_config(RealVersions::kLegacyLogConfig).string();
  EXPECT_TRUE(in_order(got.jvm_options, {launch::kNoLookupsOption, "-Dminecraft.launcher.brand=dado-divovu-launcher",
                                         "-Dminecraft.launcher.version=1.0.0", "-Dlog4j.configurationFile=" + config}))
      << testing::PrintToString(got.jvm_options);
  for (const std::string& arg : command->args) EXPECT_EQ(arg.find("${"), std::string::npos) << arg;
  EXPECT_EQ(read_file(config), RealVersions::log_config_body(RealVersions::kLegacyLogConfig));
  // The set is exact. It includes the two Linux platform jars that are off the classpath, and it
  // lacks the loader and osl, which are not requested under /libraries/.
  EXPECT_EQ(fetched_libraries(),
            (Files{RealVersions::maven_path("org.apache.logging.log4j:log4j-api:2.0-beta9"),
                   RealVersions::maven_path("org.apache.logging.log4j:log4j-core:2.0-beta9"),
                   RealVersions::maven_path("io.netty:netty-all:4.0.23.Final"),
                   RealVersions::maven_path("net.java.jinput:jinput:2.0.5"), RealVersions::maven_path("tv.twitch:twitch:6.5"),
                   RealVersions::maven_path("org.lwjgl.lwjgl:lwjgl:2.9.4-nightly-20150209"),
                   RealVersions::maven_path("org.lwjgl.lwjgl:lwjgl_util:2.9.4-nightly-20150209"),
                   RealVersions::maven_path("org.lwjgl.lwjgl:lwjgl-platform:2.9.4-nightly-20150209:natives-linux"),
                   RealVersions::maven_path("net.java.jinput:jinput-platform:2.0.5:natives-linux")}));
}

TEST_F(RealVersionTest, ALoggingEntryThatCannotBeVerifiedStopsTheStart) {
  // Changing the JSON alone has no effect on the server; it has to be published again before the
  // start.
  game_.modern["logging"]["client"]["file"].erase("sha1");
  game_.publish();
  auto command = prepare();
  ASSERT_FALSE(command);
  // A version without any logging entry needs nothing, but one with an entry that lacks its
  // checksum stops the whole start. The entry is refused before the file is requested, which the
  // count below confirms.
  EXPECT_EQ(command.error().text(), "The version's logging configuration client-1.12.xml has no SHA-1");
  EXPECT_EQ(server_.count("GET", "/logging/client-1.12.xml"), 0u);
}

}  // namespace
