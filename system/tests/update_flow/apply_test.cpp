/*
 * Runs apply() on a release and checks which way the update takes: restart into an unpacked app
 * zip, install the .deb with the system's package tools, or do nothing. The fixture's server
 * delivers the files, while a fake runner records command lines and answers them without starting
 * anything. The tests therefore judge a run by its Outcome, the recorded commands, the update log
 * and the pending marker on disk. Files, log and recorded commands last for a whole test, so a
 * second run in the same test sees what the first one left behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "dori/system/app_update/install.hpp"
#include "dori/system/app_update/restart.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/update_flow/apply.hpp"
#include "dori/system/update_flow/pending.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "update_service/fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace uf = dori_system::update_flow;
namespace us = dori_system::update_service;
using dori::testsupport::read_file;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_system::process::Command;
using dori_system::process::RunOutput;
using dori_system::testing::UpdateWorld;


class Apply : public UpdateWorld {
 protected:
  Apply() {
    write_file(exe(), "#!/bin/sh\n");
    // The tools the runner reports as present. Tests replace or shrink this set to steer which
    // installer or restart command is chosen.
    runner_->commands = {"apt", "dpkg", "pkexec", "setsid"};
    answer_with(0);
  }
  fs::path exe() const { return home_.path() / "opt/dori-launcher"; }
  // A service that knows an installed executable. Plain record() has none, and a restart through
  // it finds nothing to start.
  std::shared_ptr<us::UpdateService> launcher() const { return record({exe(), std::nullopt}); }
  // The package tools answer as for the launcher's own package; the install
  // itself ends with `code`.
  void answer_with(int code, std::string built = "dado-divovu-launcher") {
    // The dpkg-query answer has the form "package: path" and names exe(), so the running launcher
    // counts as owned by its package. `built` is the package name that dpkg-deb reports for the
    // downloaded file; every other command ends with `code`.
    runner_->answer = [this, code, built](const Command& c) -> dori::Result<RunOutput> {
      if (c.front() == "dpkg-query") return RunOutput{0, "dado-divovu-launcher: " + exe().string() + "\n"};
      if (c.front() == "dpkg-deb") return RunOutput{0, built + "\n"};
      return RunOutput{code, "Reading package lists...\nsome detail\r\n"};
    };
  }
  us::Release release_with(bool installer, bool package = false) { return launcher_release(installer, package); }
  dori::Result<uf::Outcome> run(const us::UpdateService& service, const us::Release& r) {
    return uf::apply(service, r, [&](std::string_view t) { shown_.emplace_back(t); }, {});
  }
  // Compares whole lines: the runner's record starts with "run" or "spawn", followed by the
  // command and its arguments joined with spaces.
  bool seen(const std::string& command) const {
    const auto all = runner_->seen();
    return std::find(all.begin(), all.end(), command) != all.end();
  }
  std::string deb_path() const { return (us::updates_dir(env_) / kDeb).string(); }

  std::vector<std::string> shown_;
};

TEST_F(Apply, ATesterBuildRunsNoInstaller) {
  env_.dev = true;
  // The release offers both an installer and an app zip, so the empty request and command lists
  // come from the dev flag and not from a lack of files.
  auto outcome = run(*launcher(), release_with(true, true));
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(outcome->handed_over);
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(runner_->seen().empty());
  EXPECT_NE(update_log().find("Tester build: release installers are never run"), std::string::npos);
}

TEST_F(Apply, InstallerFreeFirstThenRestart) {
  auto service = launcher();
  auto outcome = run(*service, release_with(true, true));
  ASSERT_TRUE(outcome.ok()) << outcome.error().full();
  EXPECT_TRUE(outcome->handed_over);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Downloading Dori Client 2.5.0...", "Unpacking the update...",
                                              "Updated - Dori Client starts again"}));
  EXPECT_EQ(read_file(dori_system::app_update::native_dir(env_) / "current.txt"), "2.5.0");
  EXPECT_EQ(dori_system::properties::parse(read_file(uf::pending_marker_path(env_))).get("to"), "2.5.0");
  // With sh -c, the first argument after the script becomes $0 and the next $1. The script thus
  // waits a second and then replaces the shell with the launcher, passing on this process's id
  // after --after-update.
  const std::string restart = "spawn setsid sh -c sleep 1; exec \"$0\" --after-update \"$1\" >/dev/null 2>&1 " +
                              exe().string() + " " + std::to_string(::getpid());
  EXPECT_TRUE(seen(restart)) << update_log();
  EXPECT_EQ(server_.count("GET", "/dl/" + kDeb), 0u);
  EXPECT_NE(update_log().find("==== update requested 2.4.0 -> 2.5.0 (Linux "), std::string::npos);

  // Prepared already (say by the background update): a restart straight away.
  runner_->commands.erase("setsid");
  // A new service stands for a later start of the launcher. Its release has neither installer nor
  // app zip, so a handover can only come from the build that the first run unpacked.
  auto again = launcher();
  ASSERT_TRUE(run(*again, release_with(false, false)).value().handed_over);
  EXPECT_NE(update_log().find("[restart] 2.5.0 was prepared in the background - restarting into it"),
            std::string::npos);
  // run() has already restarted through this service, so a further call must add no command to the
  // two recorded so far.
  dori_system::app_update::restart(*again);
  EXPECT_EQ(runner_->seen().size(), 2u) << "a second restart starts nothing";
}

TEST_F(Apply, WhenTheInstallerFreePathIsNotTaken) {
  // The capitals check that the property's value is read without regard to case.
  dori_system::properties::set("dori.noAppUpdate", "TRUE");
  auto first = run(*launcher(), release_with(false, true));
  // Reset before the first ASSERT, because a failing ASSERT leaves the test at once and the
  // property would stay set for the tests after it.
  dori_system::properties::set("dori.noAppUpdate", "");
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first->handed_over) << "no installer either: nothing to do";
  EXPECT_NE(update_log().find("Installer-free update not usable (packaged true, app zip present)"), std::string::npos);

  auto same = release_with(false, true);
  same.newer = false;  // a repair of the running version
  // The first run wrote a "not usable" line; without removing the log, the check below would find
  // that old line.
  fs::remove(us::update_log_path(env_));
  ASSERT_TRUE(run(*launcher(), same).ok());
  EXPECT_EQ(update_log().find("not usable"), std::string::npos);
  EXPECT_EQ(server_.count("GET", "/dl/" + kZip), 0u);
}

TEST_F(Apply, AFailedInstallerFreeUpdateFallsBackToThePackage) {
  auto r = release_with(true, false);
  // The listing and the served reply carry the same bytes, so the download itself matches and the
  // update fails on content that isn't a zip.
  r.native_package = listed(kZip, "not a zip");
  server_.route("GET", "/dl/" + kZip, Reply::text("not a zip"));
  auto outcome = run(*launcher(), r);
  ASSERT_TRUE(outcome.ok()) << outcome.error().full();
  EXPECT_TRUE(outcome->handed_over);
  EXPECT_NE(update_log().find("Installer-free update didn't work - using the installer: "), std::string::npos);
  // dpkg-deb -f prints the Package field of the file, which lets apply() compare the name before
  // anything runs as root.
  EXPECT_TRUE(seen("run dpkg-deb -f " + deb_path() + " Package"));
  EXPECT_TRUE(seen("run pkexec apt install -y --reinstall " + deb_path()));
  // The fake output ends in "some detail\r\n"; the log gets just its last line, without the line
  // ending.
  EXPECT_NE(update_log().find("Package install exited with 0: some detail"), std::string::npos) << update_log();
  EXPECT_TRUE(fs::exists(uf::pending_marker_path(env_)));
}

TEST_F(Apply, PackageInstallOutcomes) {
  struct Case {
    const char* name;
    std::set<std::string> commands;
    int code;
    std::string error;  // empty: no error
    bool handed_over;
    bool marker_kept;
    std::string expected_run;
  };
  // Stands in for the installer's path, which depends on the test's home directory; replace()
  // below puts the real path in.
  const std::string deb = "(deb)";
  // Exit code 126 is how pkexec reports a dismissed prompt, so that case asks for another try and
  // opens no other installer. Other failures, such as 100 here, go on to xdg-open if it is present
  // and otherwise tell the user to install by hand. The marker goes whenever the pkexec command
  // fails, because no installation is under way then.
  const Case cases[] = {
      {"dpkg without apt", {"dpkg", "pkexec"}, 0, "", true, true, "run pkexec dpkg -i " + deb},
      {"prompt dismissed", {"apt", "pkexec"}, 126, "The password prompt was closed - click Restart to update to try again",
       false, false, "run pkexec apt install -y --reinstall " + deb},
      {"failed, desktop installer opens it", {"apt", "pkexec", "xdg-open"}, 100, "", false, false,
       "spawn xdg-open " + deb},
      {"failed, nothing opens it", {"apt", "pkexec"}, 100, "The update couldn't be installed. Install it by hand: " + deb,
       false, false, "run pkexec apt install -y --reinstall " + deb},
      {"no pkexec: gdebi", {"apt", "gdebi-gtk"}, 0, "", false, true, "spawn gdebi-gtk " + deb},
      {"no tool at all", {"pkexec"}, 0, "No package installer found. Install the update by hand: " + deb, false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runner_->commands = c.commands;
    answer_with(c.code);
    // A marker left by the case before would make marker_kept look true.
    fs::remove(uf::pending_marker_path(env_));
    // No app zip in this release, so each case goes to the package install.
    auto outcome = run(*launcher(), release_with(true));
    const auto replace = [&](std::string text) {
      // Searches again from the start after each replacement. This ends because the real path
      // doesn't contain the placeholder itself.
      for (std::size_t at; (at = text.find(deb)) != std::string::npos;) text.replace(at, deb.size(), deb_path());
      return text;
    };
    if (c.error.empty()) {
      ASSERT_TRUE(outcome.ok()) << outcome.error().full();
      EXPECT_EQ(outcome->handed_over, c.handed_over);
    } else {
      ASSERT_FALSE(outcome.ok());
      EXPECT_EQ(outcome.error().full(), replace(c.error));
    }
    EXPECT_EQ(fs::exists(uf::pending_marker_path(env_)), c.marker_kept);
    if (!c.expected_run.empty()) {
      EXPECT_TRUE(seen(replace(c.expected_run)));
    }
  }
  EXPECT_EQ(server_.count("GET", "/dl/" + kDeb), 1u) << "the verified installer is downloaded once";
  EXPECT_NE(update_log().find("Installer already downloaded and verified"), std::string::npos);
}

TEST_F(Apply, AForeignPackageIsNeverHandedToPkexec) {
  // dpkg-query still names the launcher's own package; only the downloaded file claims another
  // name.
  answer_with(0, "something-else");
  auto outcome = run(*launcher(), release_with(true));
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().full(), "The downloaded update isn't the dado-divovu-launcher package (something-else)");
  // Looks at the start of each line, so any command under pkexec fails the test, whatever tool it
  // would run.
  for (const auto& line : runner_->seen()) EXPECT_FALSE(line.starts_with("run pkexec")) << line;
  EXPECT_FALSE(fs::exists(uf::pending_marker_path(env_)));
}

TEST_F(Apply, RestartWithoutAnInstalledLauncherOnlySaysSo) {
  dori_system::app_update::restart(*record());
  EXPECT_TRUE(runner_->seen().empty());
  EXPECT_NE(update_log().find("[restart] no installed launcher to restart (jpackage.app-path null)"), std::string::npos);
  EXPECT_NE(launcher_log().find("[WARN] No installed launcher to restart (jpackage.app-path null): null"),
            std::string::npos);
}

TEST(LastLine, OfTrimmedOutput) {
  // The trailing "\r\n\n" is trimmed first, leaving "a\nb"; the text after the last line break is
  // then "b". Without the trim the result would be empty.
  EXPECT_EQ(uf::last_line("a\nb\r\n\n"), "b");
  EXPECT_EQ(uf::last_line("only"), "only");
  EXPECT_EQ(uf::last_line(""), "");
}

}  // namespace
