#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "dori/core/world/importer.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

using dori::testsupport::TempDir;
using dori::testsupport::write_file;

TEST(LastPlayed, ReadFromLevelDat) {
  TempDir dir;
  dori::testsupport::write_level_dat(dir / "world", 1'700'000'000'123);
  EXPECT_EQ(dori_core::world::importer::last_played(dir / "world"), 1'700'000'000'123);
  EXPECT_EQ(dori_core::world::importer::last_played(dir / "missing"), std::nullopt);
  write_file(dir / "plain" / "level.dat", "not nbt at all");
  EXPECT_EQ(dori_core::world::importer::last_played(dir / "plain"), std::nullopt);
  // A compound without the tag, and one cut short.
  write_file(dir / "empty" / "level.dat", std::string("\x0a\0\0\0", 4));
  EXPECT_EQ(dori_core::world::importer::last_played(dir / "empty"), std::nullopt);
  write_file(dir / "cut" / "level.dat", std::string("\x0a\0\0\x04\0\x0aLastPlayed\x01\x02", 17));
  EXPECT_EQ(dori_core::world::importer::last_played(dir / "cut"), std::nullopt);
}

TEST(LastPlayed, OnlyARegularLevelDatIsRead) {
  TempDir dir;
  dori::testsupport::write_level_dat(dir / "real", 1'700'000'000'123);
  std::filesystem::create_directories(dir / "linked");
  std::filesystem::create_symlink(dir / "real" / "level.dat", dir / "linked" / "level.dat");
  EXPECT_EQ(dori_core::world::importer::last_played(dir / "linked"), std::nullopt);
  std::filesystem::create_directories(dir / "fifo");
  ASSERT_EQ(::mkfifo((dir / "fifo" / "level.dat").c_str(), 0600), 0);
  EXPECT_EQ(dori_core::world::importer::last_played(dir / "fifo"), std::nullopt) << "a FIFO is not waited on";
}

}  // namespace
