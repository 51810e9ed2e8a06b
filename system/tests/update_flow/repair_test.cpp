/*
 * Runs the repair flow against a fake home folder, a scripted HTTP server and a recording command
 * runner, so no real package tool is started. Tests lay out profiles on disk, set the server's
 * release answers, call `run` and then check the files, the status texts, the update log and the
 * recorded commands. With the launcher included, repair also looks for an installer of the running
 * version, 2.4.0, or turns into an update when a newer release exists. The last two tests cover
 * the neighbouring steps that fill the jar cache and copy from it into a profile.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "dori/core/instance/paths.hpp"
#include "dori/system/game/game.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/update_flow/repair.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "update_service/fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace gj = dori_system::game_jars;
namespace uf = dori_system::update_flow;
namespace us = dori_system::update_service;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_system::process::Command;
using dori_system::process::RunOutput;
using dori_system::testing::UpdateWorld;

// Each test starts with no releases and no profiles of its own making; whatever it needs is added
// through the helpers before `run`.
class Repair : public UpdateWorld {
 protected:
  Repair() {
    write_file(exe(), "#!/bin/sh\n");
    // Both release lists start out empty, so the release check finds nothing unless a test routes
    // the same address again.
    server_.route("GET", kPublicList, Reply::json("[]"));
    server_.route("GET", kServerList, Reply::json("[]"));
  }
  ~Repair() override {
    // The list of running games is reached through free functions and outlives the fixture, so an
    // entry left behind would still be there for the next test.
    if (running_) dori_system::game::remove_running_game("repair-test");
  }
  fs::path exe() const { return home_.path() / "opt/dori-launcher"; }
  fs::path root() const { return env_.data_dir; }
  // Writes a profile with one Dori jar, one foreign jar and a `.fabric` cache, so a test can tell
  // what a reset removes from what it keeps. Without an id the record has no `id` key and the
  // folder is called `no-id`.
  void profile(const std::optional<std::string>& id, const std::string& name, const std::string& mc) {
    Json record = {{"name", name}, {"mcVersion", mc}};
    if (id) record["id"] = *id;
    write_file(root() / "instances" / id.value_or("no-id") / "instance.json", record.dump());
    const fs::path mods = root() / "instances" / id.value_or("no-id") / "mods";
    write_file(mods / ("dado-divovu-" + mc + ".jar"), "old jar");
    write_file(mods / "sodium.jar", "keep");
    write_file(root() / "instances" / id.value_or("no-id") / ".fabric/cache.bin", "x");
  }
  // Registers a made-up game for the profile with this id. The game's own id is fixed because the
  // destructor removes it by that name, so a test should call this once at most.
  void mark_running(const std::string& id) {
    auto process = std::make_shared<dori_system::game::GameProcess>(999999);
    auto game = std::make_shared<dori_system::game::RunningGame>("/nonexistent", process);
    game->id = "repair-test";
    game->profile.id = id;
    dori_system::game::add_running_game(game);
    running_ = true;
  }
  // Keeps each status text in order, so `status_.back()` is the closing message the user is left
  // with.
  dori::Result<uf::Repaired> run(const us::UpdateService& service, bool launcher_too) {
    return uf::repair(service, launcher_too, [&](std::string_view t) { status_.emplace_back(t); }, {});
  }
  // The release tagged with the running version, on GitHub's tag address.
  void tagged(std::vector<Json> assets, int status = 200) {
    // The body stays a full release even when `status` is an error, so a test can show that the
    // status code decides and not the body.
    Json r = release("v2.4.0", std::move(assets));
    server_.route("GET", "/repos/dori/client/releases/tags/v2.4.0", Reply::json(r.dump(), status));
  }

  std::vector<std::string> status_;
  bool running_ = false;
};

// Of four profiles two are reset: `a` and `b`. `c` is running and is counted as skipped, while the
// one without an id appears in neither number, which gives "2 profiles (1 running".
TEST_F(Repair, ResetsTheProfilesThatAreNotRunning) {
  profile("a", "Alpha", "26.1");
  profile("b", "Beta", "1.7.10");
  profile("c", "Gamma", "26.1");
  profile(std::nullopt, "Nameless", "26.1");
  mark_running("c");
  write_file(gj::cache_dir(env_) / "1.21.1.jar", "cached");
  write_file(gj::cache_dir(env_) / "cache.properties", "x=1");

  auto repaired = run(*record(), false);
  ASSERT_TRUE(repaired.ok()) << repaired.error().full();
  EXPECT_FALSE(repaired->installer_started);
  EXPECT_FALSE(fs::exists(gj::cache_dir(env_) / "1.21.1.jar"));
  for (const char* id : {"a", "b"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(fs::exists(root() / "instances" / id / ".fabric"));
    // Only Dori's own jars are listed here, so the count is 0 although `sodium.jar` is still in
    // the folder.
    EXPECT_EQ(gj::list_client_jars(root() / "instances" / id / "mods")->size(), 0u);
    EXPECT_TRUE(fs::exists(root() / "instances" / id / "mods/sodium.jar"));
  }
  EXPECT_TRUE(fs::exists(root() / "instances/c/.fabric")) << "a running profile is left alone";
  // A record without an id isn't treated as a profile, so its cache stays in place.
  EXPECT_TRUE(fs::exists(root() / "instances/no-id/.fabric"));
  EXPECT_EQ(status_.back(),
            "Repaired 2 profiles (1 running - close them and repair again). The next game launch installs Dori fresh.");
  const std::string log = update_log();
  EXPECT_NE(log.find("Repair started (launcher too: false, version 2.4.0)"), std::string::npos);
  EXPECT_NE(log.find("Repair: Gamma is running - left alone"), std::string::npos);
  EXPECT_NE(log.find("Repair: 2 profiles reset, 1 running ones skipped"), std::string::npos);
  // The empty release lists make both the check and the jar download fail. Neither fails the
  // repair: they are logged, and `repaired` is still ok.
  EXPECT_NE(log.find("Repair: release check failed (the mod built into this launcher is used): No releases published yet"),
            std::string::npos);
  EXPECT_NE(log.find("Repair: Dori jar for 26.1 not downloaded (Play tries again): No Dori Client release has a jar "
                     "for Minecraft 26.1"),
            std::string::npos)
      << log;
  // Profile `b` was reset like `a`; just the download step passes over its Minecraft version.
  EXPECT_EQ(log.find("Dori jar for 1.7.10"), std::string::npos) << "unsupported versions get no download";
}

TEST_F(Repair, NothingOutsideAProfileIsRemovedThroughItsLinks) {
  const fs::path outside = home_.path() / "outside";
  // The name matches a Dori jar on purpose: a reset that followed the `mods` link would take it
  // for the profile's own and delete it.
  write_file(outside / "dado-divovu-1.21.1.jar", "not the profile's");
  write_file(outside / "cache.bin", "not the profile's");
  profile("a", "Alpha", "26.1");
  const fs::path dir = root() / "instances/a";
  // The real folder is moved aside because a link can't be created at a path that is still in use.
  fs::rename(dir / "mods", dir / "mods-real");
  fs::create_symlink(outside, dir / "mods");
  fs::remove_all(dir / ".fabric");
  fs::create_symlink(outside, dir / ".fabric");

  auto repaired = run(*record(), false);
  ASSERT_TRUE(repaired.ok()) << repaired.error().full();
  EXPECT_EQ(read_file(outside / "dado-divovu-1.21.1.jar"), "not the profile's");
  EXPECT_EQ(read_file(outside / "cache.bin"), "not the profile's");
  // `symlink_status` looks at the link itself. A plain `exists(path)` follows the link and would
  // describe the outside folder instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / ".fabric"))) << "the link itself goes";
  // The linked `mods` folder is refused and logged, and the repair carries on; the `.fabric` link
  // is simply removed without touching its target.
  EXPECT_NE(update_log().find("Repair: couldn't open the mods folder of Alpha"), std::string::npos) << update_log();
}

TEST_F(Repair, OneProfileHasNoPluralAndATesterBuildRepairsOnlyMods) {
  profile("a", "Alpha", "1.7.10");
  env_.dev = true;
  // The launcher is asked for here, yet a tester build must not run a single command, which the
  // empty `seen()` shows.
  auto repaired = run(*record({exe(), std::nullopt}), true);
  ASSERT_TRUE(repaired.ok());
  EXPECT_EQ(status_.back(), "Repaired 1 profile. The next game launch installs Dori fresh.");
  EXPECT_TRUE(runner_->seen().empty());
}

TEST_F(Repair, AFolderInTheJarCacheStopsIt) {
  // The cache is expected to hold plain files. A folder that can't be deleted ends the whole
  // repair with an error naming its path, unlike a failed download, which is only logged.
  fs::create_directories(gj::cache_dir(env_) / "sub");
  auto repaired = run(*record(), false);
  ASSERT_FALSE(repaired.ok());
  EXPECT_NE(repaired.error().full().find("deleting " + (gj::cache_dir(env_) / "sub").string()), std::string::npos);
}

TEST_F(Repair, NoInstallerOfTheRunningVersion) {
  // GitHub's tag address is asked first. Its 404 sends the search on to the service's release
  // list, which has the tag but only a `.dmg`, so no package fits this system even though `apt` is
  // available.
  tagged({asset("dori-2.4.0.exe", "x", us::sha256_hex("x"))}, 404);
  server_.route("GET", kServerList,
                Reply::json(Json::array({release("v2.4.0", {asset("dori-2.4.0.dmg", "x", us::sha256_hex("x"))})}).dump()));
  runner_->commands = {"apt"};
  auto repaired = run(*record({exe(), std::nullopt}), true);
  // A missing installer isn't an error: the mods are already repaired, and the status text tells
  // the user where to get the launcher.
  ASSERT_TRUE(repaired.ok()) << repaired.error().full();
  EXPECT_EQ(status_.back(), "Mods repaired. No launcher installer for this system in release 2.4.0 - get it from "
                            "https://dori-client.net.");
  EXPECT_NE(update_log().find("Repair: GitHub answered 404 for v2.4.0"), std::string::npos);
  EXPECT_EQ(server_.count("GET", kServerList), 1u) << "the service copy is searched for the tag";
}

TEST_F(Repair, DeeplyNestedReleasesAreRefused) {
  using dori::testsupport::deep_member;
  using dori::testsupport::kDeepLevels;
  // The first answer is a single release and the second a list of them, as each address normally
  // replies, so it is the nesting that gets them refused.
  server_.route("GET", "/repos/dori/client/releases/tags/v2.4.0", Reply::json(deep_member("assets", kDeepLevels)));
  server_.route("GET", kServerList, Reply::json("[" + deep_member("assets", kDeepLevels) + "]"));
  const auto service = record({exe(), std::nullopt});
  dori::testsupport::run_on_worker([&] {
    auto found = uf::repair_installer(*service, "2.4.0");
    // A failed ASSERT leaves only this lambda, so the request count after it is still checked.
    ASSERT_FALSE(found.ok());
    // The error comes from the last source asked; the refusal of GitHub's answer shows only in the
    // list having been requested at all.
    EXPECT_EQ(found.error().full(), "the Dori server's release list isn't JSON");
  });
  EXPECT_EQ(server_.count("GET", kServerList), 1u) << "the GitHub answer is refused too";
}

TEST_F(Repair, ReinstallsTheRunningVersionsPackage) {
  const std::string deb = "dado-divovu-launcher_2.4.0_amd64.deb";
  // `notes.txt` comes first so that taking the first asset would pick the wrong file.
  tagged({asset("notes.txt", "n", us::sha256_hex("n")), asset(deb, "deb", us::sha256_hex("deb"))});
  serve_jar(deb, "deb");
  runner_->commands = {"apt", "pkexec"};
  // The same reinstall is played with exit code 0, which succeeds, and 1, which must be reported
  // as an error.
  for (const int code : {0, 1}) {
    SCOPED_TRACE(code);
    status_.clear();
    owned_by("dado-divovu-launcher");
    // `owned_by` scripts the runner's answer, so it is copied before being replaced. The new one
    // handles `pkexec` and passes other commands, such as the package owner query, to the copy.
    const auto owner = runner_->answer;
    runner_->answer = [owner, code](const Command& c) -> dori::Result<RunOutput> {
      if (c.front() == "pkexec") return RunOutput{code, "done\n"};
      return owner(c);
    };
    auto repaired = run(*record({exe(), std::nullopt}), true);
    const std::string path = (us::updates_dir(env_) / deb).string();
    const auto seen = runner_->seen();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "run pkexec apt install -y --reinstall " + path), seen.end());
    EXPECT_NE(update_log().find("Repair reinstall exited with " + std::to_string(code) + ": done"), std::string::npos);
    if (code == 0) {
      ASSERT_TRUE(repaired.ok()) << repaired.error().full();
      EXPECT_TRUE(repaired->installer_started);
      // Only after a successful install is a shell expected to be spawned; with exit code 1 the
      // repair ends in the error below.
      EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& s) { return s.starts_with("spawn sh -c"); }));
    } else {
      ASSERT_FALSE(repaired.ok());
      EXPECT_EQ(repaired.error().full(), "The launcher couldn't be reinstalled (was the password prompt cancelled?)");
    }
  }
}

// Reinstalling 2.4.0 would be wasted when 2.5.0 is out, so the repair takes the update path and
// never requests the tag of the running version.
TEST_F(Repair, ANewerReleaseIsAnUpdateInstead) {
  Json newer = release("v2.5.0", {asset("dori-2.5.0.deb", "deb", us::sha256_hex("deb"))});
  newer["html_url"] = "x";
  server_.route("GET", kPublicList, Reply::json(Json::array({newer}).dump()));
  serve_jar("dori-2.5.0.deb", "deb");
  runner_->commands = {"apt", "pkexec"};
  owned_by("dado-divovu-launcher");
  auto repaired = run(*record({exe(), std::nullopt}), true);
  ASSERT_TRUE(repaired.ok()) << repaired.error().full();
  EXPECT_TRUE(repaired->installer_started);
  EXPECT_NE(update_log().find("==== update requested 2.4.0 -> 2.5.0"), std::string::npos);
  EXPECT_EQ(server_.count("GET", "/repos/dori/client/releases/tags/v2.4.0"), 0u);
}

TEST_F(Repair, ModBuildsStopAtTheFirstFailure) {
  us::Release r;
  r.version = "2.5.0";
  r.mod_builds = {{"1.21.1", listed("dado-divovu-2.5.0+1.21.1.jar", "one")},
                  {"26.1", listed("dado-divovu-2.5.0+26.1.jar", "two")}};
  // Only the first of the two jars is served, so the second download has to fail.
  serve_jar("dado-divovu-2.5.0+1.21.1.jar", "one");
  auto st = uf::update_mod_jars(*record(), r, [&](std::string_view t) { status_.emplace_back(t); }, {});
  ASSERT_FALSE(st.ok());
  // The jar that arrived stays in the cache, but `cache.properties` is written only once the whole
  // set is there, so a partial update isn't recorded as version 2.5.0.
  EXPECT_EQ(read_file(gj::cache_dir(env_) / "1.21.1.jar"), "one");
  EXPECT_FALSE(fs::exists(gj::cache_dir(env_) / "cache.properties"));
  EXPECT_EQ(status_, (std::vector<std::string>{"Downloading dado-divovu-2.5.0+1.21.1.jar (1/2)",
                                               "Downloading dado-divovu-2.5.0+26.1.jar (2/2)"}));
  EXPECT_NE(update_log().find("Mod update to 2.5.0: [1.21.1, 26.1]"), std::string::npos);

  serve_jar("dado-divovu-2.5.0+26.1.jar", "two");
  // The second run passes no status callback, which has to be accepted.
  ASSERT_TRUE(uf::update_mod_jars(*record(), r, {}, {}).ok());
  const auto props = dori_system::properties::parse(read_file(gj::cache_dir(env_) / "cache.properties"));
  // Each Minecraft version gets two entries: the mod version of the jar (2.5.0) and the launcher
  // version that fetched it (2.4.0).
  EXPECT_EQ(props.get("jar.26.1"), "2.5.0");
  EXPECT_EQ(props.get("jar.26.1.launcher"), "2.4.0");
  EXPECT_EQ(props.get("version"), "2.5.0");
}

TEST_F(Repair, AProfileGetsTheCachedJar) {
  const fs::path mods = home_.path() / "p/mods";
  write_file(mods / "dado-divovu-1.20.jar", "older");
  // With no jar in the cache and none built in, the call succeeds and keeps the older jar, so the
  // profile isn't left without the mod.
  ASSERT_TRUE(gj::ensure_for_profile(env_, mods, "1.21.1").ok());
  EXPECT_TRUE(fs::exists(mods / "dado-divovu-1.20.jar")) << "nothing at hand: nothing changes";
  // Once a jar for 1.21.1 is at hand, it is copied in under its Minecraft version and the older
  // Dori jar is removed, leaving one in the folder.
  write_file(resources_ / "gamejars/1.21.1.jar", "built in");
  ASSERT_TRUE(gj::ensure_for_profile(env_, mods, "1.21.1").ok());
  EXPECT_EQ(read_file(mods / "dado-divovu-1.21.1.jar"), "built in");
  EXPECT_FALSE(fs::exists(mods / "dado-divovu-1.20.jar"));
}

}  // namespace
