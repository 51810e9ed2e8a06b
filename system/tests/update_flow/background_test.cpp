// The background preparation of a release against the loopback release
// server: the mod builds the profiles use, then the launcher build.

#include <gtest/gtest.h>

#include "dori/core/instance/instance.hpp"
#include "dori/system/app_update/native.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/update_flow/background.hpp"
#include "dori/system/update_service/log.hpp"
#include "update_service/fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace uf = dori_system::update_flow;
namespace us = dori_system::update_service;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori_system::testing::UpdateWorld;
using uf::Background;

// Adds profiles, mod builds and an optional installed executable to the release world, so that a
// test can choose which half of the preparation has work to do. The results are read from the jar
// cache, the updates directory, the server's request log and the two log files.
class BackgroundUpdate : public UpdateWorld {
 protected:
  BackgroundUpdate() { write_file(exe(), "#!/bin/sh\n"); }
  fs::path exe() const { return home_.path() / "opt/dori-launcher"; }
  // Only a service with an executable path counts as packaged, which the installer-free update
  // requires; record() without one goes to the installer.
  std::shared_ptr<us::UpdateService> packaged() const { return record({exe(), std::nullopt}); }

  void add_profile(const std::string& id, std::optional<std::string> mc) {
    dori_core::instance::Instance p;
    p.id = id;
    p.name = id;
    p.mc_version = std::move(mc);
    // ASSERT_TRUE needs a function returning void, and a failure here ends this helper but not the
    // test that called it.
    ASSERT_TRUE(dori_core::instance::Instance::save(env_.data_dir, p));
  }
  // Serves the jar and lists it with the same text, "jar " plus the Minecraft version, so tests
  // can tell from a cached file which build it came from.
  us::ModBuild build(const std::string& mc) {
    const std::string name = "dado-divovu-2.5.0+" + mc + ".jar";
    serve_jar(name, "jar " + mc);
    return us::ModBuild{mc, listed(name, "jar " + mc)};
  }
  fs::path jar(const std::string& mc) const { return dori_system::game_jars::cache_dir(env_) / (mc + ".jar"); }
  // Adds up both addresses an installer can be fetched from, so a download counts whichever source
  // was used.
  std::size_t deb_requests() const { return server_.count("GET", "/dl/" + kDeb) + server_.count("GET", kPublic + kDeb); }
  bool logged(const std::string& line) const { return update_log().find(line) != std::string::npos; }
};

TEST_F(BackgroundUpdate, OnlyTheModBuildsOfTheProfilesMinecraftVersionsAreFetched) {
  add_profile("survival", "1.21.4");
  add_profile("modded", "1.20.1");
  // A profile without a Minecraft version must neither fail the preparation nor ask for a build.
  add_profile("blank", std::nullopt);
  us::Release r;
  r.version = "2.5.0";
  // The build for 1.19.2 is served like the others, so its absence from the cache below means it
  // wasn't wanted, not that it couldn't be had.
  r.mod_builds = {build("1.21.4"), build("1.19.2"), build("1.20.1")};

  EXPECT_EQ(uf::prepare_in_background(*record(), r, {}), Background::ModBuildsUpdated);
  EXPECT_EQ(read_file(jar("1.21.4")), "jar 1.21.4");
  EXPECT_EQ(read_file(jar("1.20.1")), "jar 1.20.1");
  EXPECT_FALSE(fs::exists(jar("1.19.2")));
  EXPECT_NE(launcher_log().find("Background update: mod build 2.5.0 for [1.21.4, 1.20.1]"), std::string::npos);
  EXPECT_FALSE(logged("==== background launcher update")) << "no launcher build in the release";
}

TEST_F(BackgroundUpdate, ModBuildsNoProfileUsesAreNotFetched) {
  add_profile("survival", "1.21.4");
  us::Release r;
  r.version = "2.5.0";
  r.mod_builds = {build("1.19.2")};
  // Empties the request log so that the check below sees just what the preparation itself asks
  // for.
  server_.clear_log();
  EXPECT_EQ(uf::prepare_in_background(*record(), r, {}), Background::Nothing);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(BackgroundUpdate, AFailedModDownloadSkipsTheLauncherSteps) {
  add_profile("survival", "1.21.4");
  us::Release r = launcher_release(true, false);
  // Listed but without a route on the server, unlike the jars from build(), so fetching it must
  // fail.
  us::Asset missing = listed("dado-divovu-2.5.0+1.21.4.jar", "never served");
  r.mod_builds = {us::ModBuild{"1.21.4", missing}};
  auto service = packaged();
  // Scales the service's delays to zero, as this download is bound to fail and waiting would only
  // slow the test.
  service->delay_scale = 0;

  EXPECT_EQ(uf::prepare_in_background(*service, r, {}), Background::Nothing);
  EXPECT_TRUE(logged("[prepare] background update didn't finish: "));
  EXPECT_NE(launcher_log().find("Background update didn't finish: "), std::string::npos);
  // The release does hold an installer, so the missing headline and the zero requests show that
  // the failed mod build ended the preparation before the launcher steps.
  EXPECT_FALSE(logged("==== background launcher update"));
  EXPECT_EQ(deb_requests(), 0u);
}

TEST_F(BackgroundUpdate, LauncherRoutes) {
  // One row sets up a way through the launcher steps and names what it must leave: the outcome,
  // log lines that must and must not appear, and the number of installer downloads. Log lines are
  // matched as parts of the log, so a row can stop before text that varies, such as an error
  // message.
  struct Case {
    const char* name;
    bool packaged;
    bool tester;
    const char* no_app_update;
    bool installer;
    bool zip;
    const char* zip_bytes;  // "" for a good package
    Background outcome;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
    std::size_t deb_downloads;
  };
  const std::string head = "==== background launcher update 2.4.0 -> 2.5.0 (";
  // The app zip is used if the launcher is packaged, the property is off and the zip is good;
  // otherwise the installer is tried. Falling back promises nothing: a tester build downloads no
  // installer although one is offered, and a release without one ends in Nothing even though it
  // has an app zip.
  const Case cases[] = {
      {"installer-free", true, false, "", true, true, "", Background::LauncherReady,
       {head, "[prepare] ready - a restart starts 2.5.0"}, {"falling back"}, 0},
      {"dori.noAppUpdate in capitals", true, false, "TRUE", true, true, "", Background::LauncherReady,
       {"[prepare] installer-free update not usable here (packaged true, app zip " + kZip + ")",
        "[prepare] falling back to the installer", "Background download of launcher 2.5.0 (" + kDeb + ")"},
       {"[prepare] ready"}, 1},
      {"not packaged, no app zip", false, false, "", true, false, "", Background::LauncherReady,
       {"[prepare] installer-free update not usable here (packaged false, app zip missing)"}, {}, 1},
      {"a broken app zip falls back", true, false, "", true, true, "not a zip", Background::LauncherReady,
       {"[prepare] installer-free update failed: ", "[prepare] falling back to the installer"}, {"[prepare] ready"}, 1},
      {"tester build", false, true, "", true, true, "", Background::Nothing,
       {"[prepare] falling back to the installer"}, {"Background download of launcher"}, 0},
      {"no installer", false, false, "", false, true, "", Background::Nothing,
       {"[prepare] falling back to the installer"}, {"Background download of launcher"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A leftover installer or unpacked build would let the next case finish without a download.
    // The update log lies in the updates directory too, so this also keeps earlier cases' lines
    // out of the `absent` checks.
    fs::remove_all(us::updates_dir(env_));
    fs::remove_all(dori_system::app_update::native_dir(env_));
    server_.clear_log();
    env_.dev = c.tester;
    dori_system::properties::set("dori.noAppUpdate", c.no_app_update);
    const us::Release r = launcher_release(c.installer, c.zip, c.zip_bytes);
    auto service = c.packaged ? packaged() : record();
    service->delay_scale = 0;
    const Background outcome = uf::prepare_in_background(*service, r, {});
    // Put back right after the call, so the property doesn't reach the checks or a later test.
    dori_system::properties::set("dori.noAppUpdate", "");
    EXPECT_EQ(outcome, c.outcome);
    for (const std::string& line : c.lines) EXPECT_TRUE(logged(line)) << line << "\n" << update_log();
    for (const std::string& line : c.absent) EXPECT_FALSE(logged(line)) << line;
    EXPECT_EQ(deb_requests(), c.deb_downloads);
    // The file must be there exactly when one download was expected, which also catches an
    // installer that was fetched but not kept.
    EXPECT_EQ(fs::exists(us::updates_dir(env_) / kDeb), c.deb_downloads == 1);
  }
  env_.dev = false;
}

TEST_F(BackgroundUpdate, AnInstallerAlreadyThereIsNotDownloadedAgain) {
  const us::Release r = launcher_release(true, false);
  // Placed by hand where a download would have put it, so no earlier run of the preparation is
  // involved.
  write_file(us::updates_dir(env_) / kDeb, "deb bytes");
  server_.clear_log();
  EXPECT_EQ(uf::prepare_in_background(*record(), r, {}), Background::LauncherReady);
  // The installer route is still taken and logged; what is left out is the download, and the
  // result is LauncherReady all the same.
  EXPECT_TRUE(logged("[prepare] falling back to the installer"));
  EXPECT_FALSE(logged("Background download of launcher"));
  EXPECT_EQ(deb_requests(), 0u);
}

TEST_F(BackgroundUpdate, ABuildAlreadyUnpackedIsReadyAtOnce) {
  const us::Release r = launcher_release(true, true);
  ASSERT_EQ(uf::prepare_in_background(*packaged(), r, {}), Background::LauncherReady);
  // The first preparation wrote to this log as well; removing it ties the line checked below to
  // the second call.
  fs::remove(us::update_log_path(env_));
  server_.clear_log();
  // packaged() makes another service here, so the finished build is recognised without anything
  // kept in the first service object.
  EXPECT_EQ(uf::prepare_in_background(*packaged(), r, {}), Background::LauncherReady);
  EXPECT_TRUE(logged("[prepare] 2.5.0 is already unpacked and next in line"));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(BackgroundUpdate, OneAtATimePerProcess) {
  add_profile("survival", "1.21.4");
  us::Release r;
  r.version = "2.5.0";
  r.mod_builds = {build("1.21.4")};
  auto service = record();
  std::optional<Background> nested;
  // Runs inside the first call's download, on the same thread. The second preparation must
  // therefore return at once; if it waited for its turn, the test would hang. The test on `nested`
  // limits this to the first report, as a download may report progress several times.
  const auto progress = [&](const us::Progress&) {
    if (!nested) nested = uf::prepare_in_background(*service, r, {});
  };
  EXPECT_EQ(uf::prepare_in_background(*service, r, progress), Background::ModBuildsUpdated);
  ASSERT_TRUE(nested) << "the download reported progress";
  EXPECT_EQ(*nested, Background::Nothing);
  // The guard has to be released when a preparation ends, or every later one in this process would
  // return Nothing.
  EXPECT_EQ(uf::prepare_in_background(*service, r, {}), Background::ModBuildsUpdated) << "free again afterwards";
}

}  // namespace
