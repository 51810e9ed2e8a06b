/*
 * Checks how the helper mod's jar, carried in the resource folder, gets into a profile and what
 * keeps it out. Each run() stands for one game start, and tests change the profile or the
 * resources between two calls. The marker file carries state from one start to the next: its
 * presence says that the jar was installed before, and its modification time separates crash
 * reports from before and after that. A disabled copy, a user's own copy or an "off" file next to
 * the carried jars overrides the normal install.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "dori/core/mods/mods.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"
#include "zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;
using dori::testsupport::Files;
using dori::testsupport::files_under;
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

constexpr const char* kDefaultConfig =
    "{\n  \"menuButton\": false,\n  \"autoLoadNewMods\": false,\n  \"standbyDisabledMods\": false\n}\n";

// The frames in java.base and net.minecraft are passed over as platform code, so the first one
// that counts is dev.vivururaze.StandbyScreen, and the com.example frame below it no longer
// matters. The "knot//" in front of a class is not part of its package.
const std::string kCrashInHelper =
    "---- Minecraft Crash Report ----\n"
    "java.lang.NullPointerException\n"
    "\tat java.base/java.util.Objects.requireNonNull(Objects.java:233)\n"
    "\tat knot//net.minecraft.client.Main.run(Main.java:10)\n"
    "\tat knot//dev.vivururaze.StandbyScreen.init(StandbyScreen.java:41)\n"
    "\tat knot//com.example.Other.run(Other.java:1)\n";

class HelperMod : public testing::Test {
 protected:
  // Gives each test a carried jar for 1.21.4 and a profile with an empty mods folder, without
  // marker or config.
  HelperMod() {
    write_file(carried(), "carried jar v1");
    fs::create_directories(mods_dir());
  }
  fs::path res() const { return dir_ / "res"; }
  // The game version is the file's name, so a version is supported when a jar of that name exists.
  fs::path carried() const { return res() / "vivururaze" / "1.21.4.jar"; }
  fs::path profile() const { return dir_ / "profile"; }
  fs::path mods_dir() const { return profile() / "mods"; }
  fs::path jar() const { return mods_dir() / "vivururaze-dori.jar"; }
  fs::path disabled() const { return mods_dir() / "vivururaze-dori.jar.disabled"; }
  fs::path marker() const { return profile() / "config" / "dado-divovu" / "vivururaze.txt"; }
  fs::path config() const { return profile() / "config" / "vivururaze.json"; }
  void run(const std::string& mc = "1.21.4") { mods::ensure_vivururaze(res(), profile(), mods_dir(), mc); }
  // A crash report written `offset` after the marker.
  void crash_report(const std::string& name, const std::string& text, std::chrono::seconds offset) {
    const fs::path path = profile() / "crash-reports" / name;
    write_file(path, text);
    // Reads the marker's time, so a run() that installs must come first. Setting the time outright
    // keeps the order of the two files independent of how fast the test runs.
    fs::last_write_time(path, fs::last_write_time(marker()) + offset);
  }

  TempDir dir_;
};

TEST_F(HelperMod, FirstStartInstallsJarConfigAndMarker) {
  run();
  EXPECT_EQ(read_file(jar()), "carried jar v1");
  EXPECT_EQ(read_file(config()), kDefaultConfig);
  EXPECT_EQ(read_file(marker()), "installed by Dori\n");
  // The full list also shows that no temporary file is left behind.
  EXPECT_EQ(files_under(profile()),
            (Files{"config/dado-divovu/vivururaze.txt", "config/vivururaze.json", "mods/vivururaze-dori.jar"}));
}

TEST_F(HelperMod, ChangedCarriedJarIsUpdatedAndMarkerRewritten) {
  run();
  // Moves the marker into the past so that a rewrite gives it a clearly later time.
  fs::last_write_time(marker(), fs::last_write_time(marker()) - std::chrono::hours(1));
  const auto old_time = fs::last_write_time(marker());
  write_file(carried(), "carried jar v2");
  run();
  EXPECT_EQ(read_file(jar()), "carried jar v2");
  EXPECT_GT(fs::last_write_time(marker()), old_time);
}

TEST_F(HelperMod, NoCarriedJarForTheVersionLeavesTheProfileAlone) {
  // Joined as a path, the second text would lead back to the existing 1.21.4.jar, so it has to be
  // refused as a version and not merely fail to be found.
  for (const char* mc : {"1.20.1", "../vivururaze/1.21.4", "", "."}) {
    SCOPED_TRACE(mc);
    run(mc);
    EXPECT_EQ(files_under(profile()), Files{});
  }
}

TEST_F(HelperMod, SwitchedOffByTheUserIsNeverChanged) {
  // There is no marker here: the disabled copy alone stops the install, and neither config nor
  // marker is written.
  write_file(disabled(), "old build");
  run();
  write_file(carried(), "carried jar v2");
  run();
  EXPECT_EQ(files_under(profile()), Files{"mods/vivururaze-dori.jar.disabled"});
  EXPECT_EQ(read_file(disabled()), "old build");
}

TEST_F(HelperMod, DeletedByTheUserStaysDeletedUntilTheMarkerGoes) {
  run();
  fs::remove(jar());
  // A marker without a jar means that the user deleted it. Once the marker is gone too, the next
  // run counts as a first start.
  run();
  EXPECT_FALSE(fs::exists(jar()));
  fs::remove(marker());
  run();
  EXPECT_EQ(read_file(jar()), "carried jar v1");
}

TEST_F(HelperMod, CrashReportsDecideByTheirFirstFrameOutsideThePlatform) {
  struct Case {
    const char* name;
    std::string report;
    bool switched_off;
  };
  // A frame is a line that starts with a tab and "at ". An empty frame still counts as the first
  // one outside the platform, so the search ends there and never gets to the helper's frame below
  // it. A carriage return at the line end changes nothing, but bytes that are not valid UTF-8 rule
  // out the whole report, even after a matching first line. A "Caused by:" line is no frame.
  const Case cases[] = {
      {"in helper", kCrashInHelper, true},
      {"frame without module", "\tat dev.vivururaze.A.b(A.java:1)\n", true},
      {"other mod first",
       "\tat net.fabricmc.loader.X.y(X.java:1)\n\tat com.example.M.m(M.java:2)\n\tat dev.vivururaze.A.b(A.java:1)\n",
       false},
      {"platform only", "\tat java.lang.Thread.run(Thread.java:1)\n\tat org.spongepowered.asm.M.x(M.java:3)\n", false},
      {"not a frame", "Caused by: dev.vivururaze.Boom\n", false},
      {"empty frame first", "\tat \n\tat dev.vivururaze.A.b(A.java:1)\n", false},
      {"empty frame before a line end", "\tat \r\n\tat dev.vivururaze.A.b(A.java:1)\r\n", false},
      {"frame after a line end", "\tat dev.vivururaze.A.b(A.java:1)\r\n", true},
      {"invalid text", "\tat dev.vivururaze.A.b(A.java:1)\n\xff\xfe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A disabled copy left by the previous case would stop the install that this case starts with.
    fs::remove_all(profile());
    fs::create_directories(mods_dir());
    run();
    // Five seconds after the marker makes the report newer than the install, which it has to be in
    // order to count.
    crash_report("crash-1.txt", c.report, std::chrono::seconds(5));
    LogCapture log;
    run();
    EXPECT_EQ(fs::exists(disabled()), c.switched_off);
    EXPECT_EQ(fs::exists(jar()), !c.switched_off);
    EXPECT_EQ(log.has("[WARN] The last crash points at VivuRuraze - it is switched off for this profile"),
              c.switched_off);
  }
}

TEST_F(HelperMod, OlderCrashReportNeverSwitchesItOff) {
  run();
  // The same text that switches the mod off elsewhere; only its time, five seconds before the
  // marker, makes it count for nothing.
  crash_report("old.txt", kCrashInHelper, std::chrono::seconds(-5));
  run();
  EXPECT_TRUE(fs::exists(jar()));
}

TEST_F(HelperMod, AfterTheCrashSwitchOffTheNextStartLeavesTheProfileAlone) {
  run();
  crash_report("crash.txt", kCrashInHelper, std::chrono::seconds(5));
  run();
  ASSERT_TRUE(fs::exists(disabled()));
  const Files before = files_under(profile());
  // A changed carried jar would normally be installed. The disabled copy prevents that, and its
  // text is still v1 because switching off keeps the installed jar under its new name.
  write_file(carried(), "carried jar v2");
  run();
  EXPECT_EQ(files_under(profile()), before);
  EXPECT_EQ(read_file(disabled()), "carried jar v1");
}

TEST_F(HelperMod, CrashReportBehindALinkIsNotRead) {
  run();
  write_file(dir_ / "outside.txt", kCrashInHelper);
  fs::create_directories(profile() / "crash-reports");
  // The target's text would switch the mod off if it were read.
  fs::create_symlink(dir_ / "outside.txt", profile() / "crash-reports" / "crash.txt");
  run();
  EXPECT_TRUE(fs::exists(jar()));
}

TEST_F(HelperMod, UsersOwnCopyReplacesTheCarriedJar) {
  run();
  // The file is plain text and not a zip, so it is recognised by its name.
  write_file(mods_dir() / "vivururaze-1.2.jar", "users build");
  LogCapture log;
  run();
  EXPECT_FALSE(fs::exists(jar()));
  EXPECT_EQ(read_file(mods_dir() / "vivururaze-1.2.jar"), "users build");
  EXPECT_TRUE(log.has("[INFO] Using the VivuRuraze already in this profile (" +
                      (mods_dir() / "vivururaze-1.2.jar").string() + ")"));
}

TEST_F(HelperMod, OffSwitchTakesTheJarOutButKeepsADisabledCopy) {
  run();
  // The file is empty, so its presence alone is the switch. The marker goes along with the jar; if
  // it stayed, a later start without the "off" file would take the jar for one the user had
  // deleted and not install it again.
  write_file(res() / "vivururaze" / "off", "");
  LogCapture log;
  run();
  EXPECT_FALSE(fs::exists(jar()));
  EXPECT_FALSE(fs::exists(marker()));
  EXPECT_TRUE(log.has("[INFO] VivuRuraze is switched off for now - taken out of this profile"));

  TempDir other;
  write_file(other / "mods" / "vivururaze-dori.jar.disabled", "kept");
  mods::ensure_vivururaze(res(), other.path(), other / "mods", "1.21.4");
  EXPECT_EQ(files_under(other.path()), Files{"mods/vivururaze-dori.jar.disabled"});
}

TEST_F(HelperMod, ExistingConfigGetsTheStandbyKeyOnly) {
  struct Case {
    const char* before;
    const char* after;
  };
  // A missing key is appended and the file reindented. A key that is there counts as set whatever
  // its value, even null, and the file keeps its bytes, as does one that does not parse or is no
  // object.
  const Case cases[] = {
      {"{\"menuButton\": true}", "{\n  \"menuButton\": true,\n  \"standbyDisabledMods\": false\n}\n"},
      {"{\"standbyDisabledMods\": true}", "{\"standbyDisabledMods\": true}"},
      {"{\"standbyDisabledMods\": null, \"a\": 1}", "{\"standbyDisabledMods\": null, \"a\": 1}"},
      {"[1, 2]", "[1, 2]"},
      {"{not json", "{not json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    write_file(config(), c.before);
    run();
    EXPECT_EQ(read_file(config()), c.after);
    EXPECT_EQ(read_file(marker()), "installed by Dori\n");
  }
}

TEST_F(HelperMod, StandbyKeyFollowsTheExistingKeysInTheirOrder) {
  write_file(config(), "{\"z\": 1, \"a\": {\"b\": []}}");
  // True does not mean that the key was written: a file nested too deeply is left as it is and
  // gives true as well. A missing file gives false.
  ASSERT_TRUE(mods::ensure_vivururaze_standby_key(config()));
  EXPECT_EQ(read_file(config()),
            "{\n  \"z\": 1,\n  \"a\": {\n    \"b\": []\n  },\n  \"standbyDisabledMods\": false\n}\n");
  EXPECT_FALSE(mods::ensure_vivururaze_standby_key(dir_ / "missing.json"));
}

TEST_F(HelperMod, DeeplyNestedConfigIsLeftAlone) {
  const std::string text = dori::testsupport::deep_member("a", dori::testsupport::kDeepLevels);
  write_file(config(), text);
  dori::testsupport::run_on_worker([&] { EXPECT_TRUE(mods::ensure_vivururaze_standby_key(config())); });
  EXPECT_EQ(read_file(config()), text);
}

TEST_F(HelperMod, LinkedConfigFolderIsNotWrittenThrough) {
  fs::create_directories(dir_ / "outside");
  fs::create_directories(profile());
  // Both the config and the marker belong below this folder, so following the link would put them
  // outside the profile.
  fs::create_directory_symlink(dir_ / "outside", profile() / "config");
  LogCapture log;
  run();
  EXPECT_EQ(files_under(dir_ / "outside"), Files{});
  EXPECT_EQ(log.count("[WARN] Couldn't set up VivuRuraze - starting without changes: "), 1u);
}

TEST_F(HelperMod, LinkedInstalledJarIsReplacedNotWrittenThrough) {
  write_file(dir_ / "outside.jar", "outside");
  // The link has the very name the jar is installed under; writing to it in place would change
  // outside.jar.
  fs::create_symlink(dir_ / "outside.jar", jar());
  run();
  EXPECT_FALSE(fs::is_symlink(jar()));
  EXPECT_EQ(read_file(jar()), "carried jar v1");
  EXPECT_EQ(read_file(dir_ / "outside.jar"), "outside");
}

TEST_F(HelperMod, MissingModsFolderIsCreatedForTheInstall) {
  // Takes away the folder that the fixture made, leaving the profile folder itself.
  fs::remove_all(mods_dir());
  run();
  EXPECT_EQ(read_file(jar()), "carried jar v1");
}

}  // namespace
