/*
 * Checks that jars holding another client's internal classes are switched off by renaming and
 * reported under their former names. The fixture builds small zip files that do or do not hold
 * such classes, run() scans the mods folder, and the tests compare the files left, the returned
 * names and the log line. The other tests cover what the scan has to pass over: other endings,
 * links, broken jars and folders it cannot read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/mods/mods.hpp"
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
using dori::testsupport::write_zip;

using Names = std::vector<std::string>;

class ForeignClientMods : public testing::Test {
 protected:
  fs::path mods_dir() const { return dir_ / "mods"; }
  void foreign_jar(const std::string& name) {
    fs::create_directories(mods_dir());
    write_zip(mods_dir() / name, {{"fabric.mod.json", "{\"id\":\"x\"}"}, {"gg/dawn/Client.class", "cafe"}});
  }
  // A near miss: "gg/dawnx/" begins with the same letters as "gg/dawn/", so a comparison without
  // the closing slash would switch this jar off as well.
  void plain_jar(const std::string& name) {
    fs::create_directories(mods_dir());
    write_zip(mods_dir() / name, {{"fabric.mod.json", "{\"id\":\"y\"}"}, {"gg/dawnx/Client.class", "cafe"}});
  }
  Names run() { return mods::disable_other_clients_mods(mods_dir()); }

  TempDir dir_;
};

TEST_F(ForeignClientMods, ForeignJarsAreSwitchedOffAndNamedOnce) {
  foreign_jar("a.jar");
  foreign_jar("b.jar");
  plain_jar("c.jar");
  Names listed;  // the folder's own order, which the log line keeps
  // The order of a directory_iterator is unspecified, so the expected order is read from the disk,
  // and it has to be read before run() renames the files.
  for (const auto& entry : fs::directory_iterator(mods_dir())) {
    const std::string name = entry.path().filename().string();
    if (name != "c.jar") listed.push_back(name);
  }
  LogCapture log;
  const Names names = run();
  EXPECT_EQ(files_under(mods_dir()), (Files{"a.jar.disabled", "b.jar.disabled", "c.jar"}));
  EXPECT_EQ(names, listed);
  EXPECT_TRUE(log.has("[INFO] Turned off other clients' internal mods (they crash outside their own launcher): [\"" +
                      listed[0] + "\", \"" + listed[1] + "\"]"));
  EXPECT_TRUE(run().empty()) << "the next start finds nothing more";
}

TEST_F(ForeignClientMods, DisabledAndOtherFilesAreNotLookedAt) {
  foreign_jar("x.jar.disabled");
  // This jar holds the foreign class too, so it stays only because the match on ".jar" minds upper
  // and lower case.
  foreign_jar("x.JAR");
  foreign_jar("x.zip");
  LogCapture log;
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(files_under(mods_dir()), (Files{"x.JAR", "x.jar.disabled", "x.zip"}));
  EXPECT_EQ(log.count("[INFO] Turned off"), 0u);
}

TEST_F(ForeignClientMods, UnreadableOrMissingFolderSwitchesNothingOff) {
  LogCapture log;
  EXPECT_TRUE(run().empty());
  write_file(mods_dir(), "a file where the folder should be");
  EXPECT_TRUE(run().empty());
  fs::remove(mods_dir());
  foreign_jar("a.jar");
  if (::geteuid() != 0) {  // permission bits do not stop root
    // Mode 0 stops both listing the folder and reaching the files in it. The mode is put back
    // before the next check, which could not see a.jar otherwise.
    ASSERT_EQ(::chmod(mods_dir().c_str(), 0), 0);
    EXPECT_TRUE(run().empty());
    ::chmod(mods_dir().c_str(), 0755);
    EXPECT_TRUE(fs::exists(mods_dir() / "a.jar"));
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ForeignClientMods, ATakenDisabledNameGoesToTheBackups) {
  foreign_jar("a.jar");
  write_file(mods_dir() / "a.jar.disabled", "users own switched-off copy");
  // The list names the jar that was switched off, not the older copy that had to make way for it.
  EXPECT_EQ(run(), Names{"a.jar"});
  EXPECT_EQ(files_under(mods_dir()), (Files{"a.jar.disabled"}));
  EXPECT_EQ(read_file(dir_ / "backups" / "mods" / "a.jar.disabled"), "users own switched-off copy");
}

TEST_F(ForeignClientMods, LinksAreNotOpenedAndBrokenJarsStay) {
  // The target does hold the foreign class, so following the link would get link.jar switched off.
  write_zip(dir_ / "outside.jar", {{"gg/dawn/Client.class", "cafe"}});
  fs::create_directories(mods_dir());
  fs::create_symlink(dir_ / "outside.jar", mods_dir() / "link.jar");
  write_file(mods_dir() / "broken.jar", "not a zip");
  fs::create_directories(mods_dir() / "folder.jar");
  EXPECT_TRUE(run().empty());
  // folder.jar is still there but not in the list, since files_under names files and not folders.
  EXPECT_EQ(files_under(mods_dir()), (Files{"broken.jar", "link.jar"}));
}

TEST_F(ForeignClientMods, UndecodableNamesAreReportedWithReplacement) {
  // A lone \xe9 followed by a dot is not valid UTF-8. The reported name shows U+FFFD
  // (\xef\xbf\xbd) in its place, while the file on disk is renamed by its real bytes.
  foreign_jar("caf\xe9.jar");
  LogCapture log;
  EXPECT_EQ(run(), Names{"caf\xef\xbf\xbd.jar"});
  EXPECT_TRUE(fs::exists(mods_dir() / "caf\xe9.jar.disabled"));
}

TEST_F(ForeignClientMods, NamesAreEscapedInTheLogLine) {
  foreign_jar("q\"uote.jar");
  LogCapture log;
  // The returned name keeps the plain quote; only the log line escapes it, as in a JSON string.
  EXPECT_EQ(run(), Names{"q\"uote.jar"});
  EXPECT_TRUE(log.has(
      "[INFO] Turned off other clients' internal mods (they crash outside their own launcher): [\"q\\\"uote.jar\"]"));
}

}  // namespace
