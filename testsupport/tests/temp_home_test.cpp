// Temporary homes and folders a late writer makes again: a thread that
// outlived its test recreates the folder it logs into, and the program's end
// takes it away, never a folder still in use.

#include "dori/testsupport/temp_home.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using dori::testsupport::remove_temp_folders_made_again;
using dori::testsupport::TempDir;
using dori::testsupport::TempHome;
using dori::testsupport::write_file;

TEST(TempFolders, OnesMadeAgainAfterTheyWentAreRemovedAndLiveOnesStay) {
  fs::path home_path, dir_path, untouched_path;
  {
    const TempHome home;
    const TempDir dir;
    const TempDir untouched;
    home_path = home.path();
    dir_path = dir.path();
    untouched_path = untouched.path();
  }
  ASSERT_FALSE(fs::exists(home_path));
  // A late log line makes the folders anew.
  write_file(home_path / ".dado-divovu" / "updates" / "update.log", "late\n");
  write_file(dir_path / "late.txt", "late\n");
  const TempDir live;
  write_file(live / "kept.txt", "kept\n");

  remove_temp_folders_made_again();
  EXPECT_FALSE(fs::exists(home_path));
  EXPECT_FALSE(fs::exists(dir_path));
  EXPECT_FALSE(fs::exists(untouched_path));
  EXPECT_TRUE(fs::exists(live / "kept.txt")) << "a folder still in use stays";
}

}  // namespace
