/*
 * Exercises remove_listed_mods, which takes the names in a profile's remove-mods.txt and moves the
 * matching jars from the mods folder to backups/mods. Tests lay out a profile in a temporary
 * directory, write the list where one is wanted, call run() and then compare what is on disk. They
 * cover which lines count as names, how name clashes in the backups are settled, and how links,
 * pipes, folders and oversized lists are treated.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

// GoogleTest builds a new fixture for each test, so dir_ is not shared. The profile sits one level
// below it, which leaves room for files outside the profile.
class ModRemovals : public testing::Test {
 protected:
  fs::path profile() const { return dir_.path() / "profile"; }
  fs::path mods_dir() const { return profile() / "mods"; }
  fs::path list() const { return profile() / "config" / "dado-divovu" / "remove-mods.txt"; }
  fs::path backups() const { return profile() / "backups" / "mods"; }
  void mod(const std::string& name, const std::string& bytes = "jar") { write_file(mods_dir() / name, bytes); }
  void run() { mods::remove_listed_mods(profile(), mods_dir()); }

  TempDir dir_;
};

TEST_F(ModRemovals, OnlyBareJarNamesAreHonoured) {
  struct Case {
    const char* line;
    bool moved;
  };
  // Surrounding blanks and a carriage return are trimmed, the .jar ending is case-sensitive, and
  // either kind of slash disqualifies a line.
  const Case cases[] = {
      {"x.jar", true},        {"  x.jar\t", true},   {"x.jar\r", true},   {"../x.jar", false},
      {"sub/x.jar", false},   {"sub\\x.jar", false}, {"x.JAR", false},    {"x.txt", false},
      {"", false},            {"/x.jar", false},     {"x.jar.disabled", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A backup left by an earlier case would make the exists check on the backup wrong for the
    // next one.
    fs::remove_all(profile());
    mod("x.jar", "mine");
    // This file exists so that "sub/x.jar" is refused for its form, not because nothing is there.
    write_file(mods_dir() / "sub" / "x.jar", "nested");
    write_file(list(), std::string(c.line) + "\n");
    run();
    EXPECT_EQ(fs::exists(mods_dir() / "x.jar"), !c.moved);
    EXPECT_EQ(fs::exists(backups() / "x.jar"), c.moved);
    EXPECT_TRUE(fs::exists(mods_dir() / "sub" / "x.jar"));
    EXPECT_FALSE(fs::exists(list())) << "the list is read once";
  }
}

TEST_F(ModRemovals, ClimbingNamesNeverMoveFilesOutsideTheModsFolder) {
  mod("keep.jar");
  mod("sub/x.jar", "nested");
  // With this folder in place, a move to sub/x.jar could not fail merely for want of a
  // destination.
  fs::create_directories(backups() / "sub");
  write_file(profile() / "x.jar", "profile file");
  write_file(dir_.path() / "x.jar", "outside file");
  const std::string absolute = (dir_.path() / "x.jar").string();
  // Joined to the mods folder, "../x.jar" is the profile's x.jar and "../../x.jar" the one above
  // it. An absolute path would replace the folder altogether in a filesystem join.
  write_file(list(), "../x.jar\n../../x.jar\nsub/x.jar\nsub\\..\\..\\x.jar\n" + absolute + "\n");
  run();
  EXPECT_EQ(read_file(profile() / "x.jar"), "profile file");
  EXPECT_EQ(read_file(dir_.path() / "x.jar"), "outside file");
  EXPECT_EQ(read_file(mods_dir() / "sub" / "x.jar"), "nested");
  EXPECT_EQ(files_under(backups()), Files{});
}

TEST_F(ModRemovals, DisabledCopyIsStoredUnderThePlainName) {
  mod("x.jar.disabled", "switched off");
  mod("y.jar", "kept");
  write_file(list(), "x.jar\n");
  run();
  // Listing the whole profile also shows that the list and the .disabled name are gone.
  EXPECT_EQ(files_under(profile()), (Files{"backups/mods/x.jar", "mods/y.jar"}));
  EXPECT_EQ(read_file(backups() / "x.jar"), "switched off");
}

TEST_F(ModRemovals, NoFileIsLostWhenNamesMeetInTheBackups) {
  mod("x.jar", "active");
  mod("x.jar.disabled", "disabled");
  write_file(backups() / "x.jar", "older backup");
  write_file(list(), "x.jar\n");
  run();
  EXPECT_EQ(files_under(mods_dir()), Files{});
  EXPECT_EQ(read_file(backups() / "x.jar"), "older backup");
  // The active jar is moved before the disabled one, so it takes the first free number; the older
  // backup keeps its name.
  EXPECT_EQ(read_file(backups() / "x (2).jar"), "active");
  EXPECT_EQ(read_file(backups() / "x (3).jar"), "disabled");
}

TEST_F(ModRemovals, WithoutAListNothingChanges) {
  mod("x.jar");
  run();
  EXPECT_EQ(files_under(profile()), Files{"mods/x.jar"});
}

TEST_F(ModRemovals, FoldersAndMissingFilesAreNotMoved) {
  fs::create_directories(mods_dir() / "dir.jar");
  write_file(list(), "dir.jar\nmissing.jar\n");
  run();
  EXPECT_TRUE(fs::is_directory(mods_dir() / "dir.jar"));
  // The backup folder is not created when nothing is moved, yet the list is still used up.
  EXPECT_FALSE(fs::exists(backups()));
  EXPECT_FALSE(fs::exists(list()));
}

TEST_F(ModRemovals, ListBehindALinkIsNotRead) {
  write_file(dir_.path() / "elsewhere" / "remove-mods.txt", "x.jar\n");
  fs::create_directories(list().parent_path());
  fs::create_symlink(dir_.path() / "elsewhere" / "remove-mods.txt", list());
  mod("x.jar");
  run();
  EXPECT_TRUE(fs::exists(mods_dir() / "x.jar"));
  EXPECT_TRUE(fs::exists(dir_.path() / "elsewhere" / "remove-mods.txt"));
}

TEST_F(ModRemovals, ListThroughALinkedConfigFolderIsNotRead) {
  write_file(dir_.path() / "elsewhere" / "dado-divovu" / "remove-mods.txt", "x.jar\n");
  fs::create_directories(profile());
  // Here the list itself is a regular file and the link is higher up, so looking only at the last
  // path component would miss it.
  fs::create_directory_symlink(dir_.path() / "elsewhere", profile() / "config");
  mod("x.jar");
  run();
  EXPECT_TRUE(fs::exists(mods_dir() / "x.jar"));
}

TEST_F(ModRemovals, LinkedBackupFolderIsRefusedAndLogged) {
  fs::create_directories(dir_.path() / "outside");
  fs::create_directories(profile());
  fs::create_directory_symlink(dir_.path() / "outside", profile() / "backups");
  mod("x.jar", "mine");
  write_file(list(), "x.jar\n");
  // The capture has to exist before run() for the warning to be caught.
  LogCapture log;
  run();
  EXPECT_EQ(read_file(mods_dir() / "x.jar"), "mine");
  EXPECT_EQ(files_under(dir_.path() / "outside"), Files{});
  EXPECT_EQ(log.count("[WARN] Couldn't move " + (mods_dir() / "x.jar").string() + " out of the profile: "), 1u);
  EXPECT_FALSE(fs::exists(list())) << "a failed move is not retried";
}

TEST_F(ModRemovals, LinkedModIsMovedAsALink) {
  write_file(dir_.path() / "target.jar", "outside jar");
  fs::create_directories(mods_dir());
  fs::create_symlink(dir_.path() / "target.jar", mods_dir() / "x.jar");
  write_file(list(), "x.jar\n");
  run();
  EXPECT_TRUE(fs::is_symlink(backups() / "x.jar"));
  // symlink_status does not follow links, so this asks about the entry itself and not its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(mods_dir() / "x.jar")));
  EXPECT_EQ(read_file(dir_.path() / "target.jar"), "outside jar");
}

TEST_F(ModRemovals, FifoListDoesNotBlock) {
  fs::create_directories(list().parent_path());
  // Opening a pipe for reading normally waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo(list().c_str(), 0644), 0);
  mod("x.jar");
  run();
  EXPECT_TRUE(fs::exists(mods_dir() / "x.jar"));
}

TEST_F(ModRemovals, OversizedListIsNotRead) {
  mod("x.jar");
  // The padding is 2 MiB. The first line is a valid name, so the jar staying put shows that the
  // list is refused whole, not read up to a limit.
  write_file(list(), "x.jar\n" + std::string(2 << 20, '#'));
  run();
  EXPECT_TRUE(fs::exists(mods_dir() / "x.jar"));
}

TEST_F(ModRemovals, SeveralLinesMoveSeveralMods) {
  mod("a.jar");
  mod("b.jar.disabled");
  mod("c.jar");
  // The blank line and the missing jar do not stop the run, and b.jar finds its disabled copy.
  // c.jar is not listed and stays.
  write_file(list(), "a.jar\r\n\r\nb.jar\r\nnot-there.jar\r\n");
  run();
  EXPECT_EQ(files_under(profile()), (Files{"backups/mods/a.jar", "backups/mods/b.jar", "mods/c.jar"}));
}

}  // namespace
