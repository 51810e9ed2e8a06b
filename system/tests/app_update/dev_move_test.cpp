/*
 * Runs move_dev_profiles on real files under a temporary home and checks what leaves the dev
 * folder for the shared one. The tests fill both folders, call the move and compare the two sides
 * afterwards. The imported helper imitates an earlier import in the other direction, whose time
 * decides which worlds count as played since. The .moved-to-shared file marks a finished move, so
 * its presence or absence is checked as well.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/system/app_update/boot.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::Files;
using dori::testsupport::files_under;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using dori::testsupport::write_level_dat;

// A multiple of 1000, so the marker's file time, set in whole seconds, equals it exactly and
// worlds one second to either side are clearly before or after the import.
constexpr std::int64_t kImportedAt = 1'700'000'000'000;

// The paths are asked for in the constructor body, when home_ already exists. dev() and shared()
// read env_ anew on each call, so a test that changes env_ also changes what they return.
class DevMove : public ::testing::Test {
 protected:
  DevMove() {
    env_.data_dir = dori_core::files::data_root(false);
    env_.dev = true;
  }
  fs::path dev() const { return dori_core::files::data_dir(env_); }
  fs::path shared() const { return env_.data_dir; }
  void profile(const fs::path& data, const std::string& id) { write_file(data / "instances" / id / "instance.json", "{}"); }
  // Writes the list of imported profile names, one per line, and an empty marker whose
  // modification time stands for the moment of the import.
  void imported(const std::string& names) {
    write_file(dev() / "config/imported-profiles.txt", names);
    const fs::path marker = dev() / "config/.imported-from-normal";
    write_file(marker, "");
    // Access and modification time, in that order, both without nanoseconds.
    const timespec at[2] = {{kImportedAt / 1000, 0}, {kImportedAt / 1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, marker.c_str(), at, 0), 0);
  }

  dori::testsupport::TempHome home_;
  dori_core::Env env_;
};

TEST_F(DevMove, NewProfilesMoveWholeAndImportedOnesOnlyMergeChanges) {
  profile(dev(), "fresh");
  write_file(dev() / "instances/fresh/mods/a.jar", "jar");
  profile(dev(), "gone-in-shared");  // imported, its shared copy deleted: stays
  profile(dev(), "both");
  profile(shared(), "both");
  // The spaces around the second name are deliberate: it must still be recognized as imported.
  imported("both\n gone-in-shared \n");
  write_file(dev() / "instances/both/screenshots/new.png", "new");
  write_file(dev() / "instances/both/screenshots/same.png", "dev copy");
  write_file(shared() / "instances/both/screenshots/same.png", "shared copy");
  // The three worlds cover the cases: Old was last played a second before the import and stays,
  // Played a second after it and moves, and Clash was played later too but meets a shared world of
  // the same name.
  write_level_dat(dev() / "instances/both/saves/Old", kImportedAt - 1000);
  write_level_dat(dev() / "instances/both/saves/Played", kImportedAt + 1000);
  write_level_dat(dev() / "instances/both/saves/Clash", kImportedAt + 2000);
  write_level_dat(shared() / "instances/both/saves/Clash", kImportedAt - 5000);
  write_file(dev() / "config/theme.json", "dev theme");
  write_file(shared() / "config/theme.json", "shared theme");
  write_file(dev() / "skins/s.png", "skin");
  write_file(dev() / "arcade.json", "{}");

  dori_system::app_update::move_dev_profiles(env_);
  EXPECT_FALSE(fs::exists(dev() / "instances/fresh"));
  EXPECT_EQ(files_under(shared() / "instances/fresh"), (Files{"instance.json", "mods/a.jar"}));
  EXPECT_TRUE(fs::exists(dev() / "instances/gone-in-shared"));
  // The user deleted the shared copy of an imported profile, so the move must not bring it back.
  EXPECT_FALSE(fs::exists(shared() / "instances/gone-in-shared"));
  EXPECT_EQ(read_file(shared() / "instances/both/screenshots/new.png"), "new");
  EXPECT_EQ(read_file(shared() / "instances/both/screenshots/same.png"), "shared copy");
  // On a name clash the shared file wins, and the dev copy is kept where it was instead of being
  // lost.
  EXPECT_TRUE(fs::exists(dev() / "instances/both/screenshots/same.png"));
  EXPECT_TRUE(fs::exists(dev() / "instances/both/saves/Old")) << "played before the import";
  EXPECT_TRUE(fs::exists(shared() / "instances/both/saves/Played/level.dat"));
  // Both Clash worlds survive, as the incoming one gets a new name.
  EXPECT_TRUE(fs::exists(shared() / "instances/both/saves/Clash (Tester)/level.dat"));
  EXPECT_EQ(read_file(shared() / "config/theme.json"), "shared theme");
  EXPECT_EQ(read_file(shared() / "skins/s.png"), "skin");
  EXPECT_EQ(read_file(shared() / "arcade.json"), "{}");
  EXPECT_EQ(read_file(dev() / ".moved-to-shared"), "moved\n");

  // Once moved, never again.
  profile(dev(), "later");
  // The profile "later" would qualify as new, so its staying put shows that the marker alone stops
  // the second run.
  dori_system::app_update::move_dev_profiles(env_);
  EXPECT_TRUE(fs::exists(dev() / "instances/later"));
}

// Covers links on both sides: screenshots and saves are links in the dev profile, schematics is
// one in the shared profile. Nothing may be taken out of the linked folder or written into it.
TEST_F(DevMove, LinkedProfileFoldersAreNeitherEmptiedNorFilled) {
  profile(dev(), "both");
  profile(shared(), "both");
  imported("both\n");
  const fs::path outside = home_.path() / "outside";
  write_file(outside / "id_rsa", "key");
  fs::create_directory_symlink(outside, dev() / "instances/both/screenshots");
  write_file(dev() / "instances/both/schematics/new.schem", "new");
  fs::create_directory_symlink(outside, shared() / "instances/both/schematics");
  // Newer than the import, so by its time this world would be moved; only the link in its path
  // holds it back.
  write_level_dat(outside / "World", kImportedAt + 1000);
  fs::create_directory_symlink(outside, dev() / "instances/both/saves");

  dori_system::app_update::move_dev_profiles(env_);
  // The full listing proves both directions at once: World and id_rsa are still there, and
  // new.schem hasn't been added.
  EXPECT_EQ(files_under(outside), (Files{"World/level.dat", "id_rsa"}));
  EXPECT_FALSE(fs::exists(shared() / "instances/both/screenshots"));
  EXPECT_FALSE(fs::exists(shared() / "instances/both/saves"));
  EXPECT_TRUE(fs::exists(dev() / "instances/both/schematics/new.schem"));
}

TEST_F(DevMove, AFailedMoveIsLoggedAndTriedAgainAtTheNextStart) {
  profile(dev(), "both");
  profile(shared(), "both");
  write_file(dev() / "instances/both/screenshots/shot.png", "png");
  // A plain file in the place of the folder makes the move of shot.png fail without depending on
  // permissions, which wouldn't stop a test run as root.
  write_file(shared() / "instances/both/screenshots", "a file where the folder goes");
  dori_system::app_update::move_dev_profiles(env_);
  const std::string log = read_file(dev() / "logs/tester-import.log");
  // Only the start of the line is compared, because the reason after the colon is left open.
  EXPECT_TRUE(log.starts_with((dev() / "instances/both/screenshots/shot.png").string() +
                              " not moved (retried next start): "))
      << log;
  // Without the marker the next call tries again, which the second half shows once the obstacle is
  // removed.
  EXPECT_FALSE(fs::exists(dev() / ".moved-to-shared"));

  fs::remove(shared() / "instances/both/screenshots");
  dori_system::app_update::move_dev_profiles(env_);
  EXPECT_EQ(read_file(shared() / "instances/both/screenshots/shot.png"), "png");
  EXPECT_EQ(read_file(dev() / ".moved-to-shared"), "moved\n");
}

// Two cases that must change nothing: the dev flag is off, or source and target are the same
// folder. The missing marker shows that neither call counted as a finished move.
TEST_F(DevMove, NothingWithoutTheDevFlagOrIntoItself) {
  profile(dev(), "p");
  env_.dev = false;
  dori_system::app_update::move_dev_profiles(env_);
  env_.dev = true;
  env_.data_dir = dev();  // configured folder is the dev folder itself
  dori_system::app_update::move_dev_profiles(env_);
  EXPECT_TRUE(fs::exists(dev() / "instances/p/instance.json"));
  EXPECT_FALSE(fs::exists(dev() / ".moved-to-shared"));
}

}  // namespace
