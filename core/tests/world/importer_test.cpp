#include <gtest/gtest.h>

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

}  // namespace
