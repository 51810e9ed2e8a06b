/*
 * Checks how one folder tree is merged into another without overwriting, and how a single file is
 * moved, with failures going to a log.
 */
#include <gtest/gtest.h>

#include "dori/core/data/client_import/tester_import.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace ci = dori_core::data::client_import;
using dori::testsupport::Files;
using dori::testsupport::files_under;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

TEST(ClientImport, MergeKeepsWhatTheTargetHas) {
  TempDir dir;
  write_file(dir / "from/a.txt", "new a");
  write_file(dir / "from/sub/b.txt", "b");
  write_file(dir / "from/imported-profiles.txt", "x");
  write_file(dir / "from/.import.lock", "x");
  write_file(dir / "from/sub/.imported-from-normal", "x");
  // Links are left out of the merge, as are the three marker and lock files above, so two files
  // are expected.
  fs::create_symlink("/etc/hostname", dir / "from/link");
  write_file(dir / "to/a.txt", "old a");
  ci::merge_tree(dir / "from", dir / "to");
  EXPECT_EQ(files_under(dir / "to"), (Files{"a.txt", "sub/b.txt"}));
  EXPECT_EQ(read_file(dir / "to/a.txt"), "old a");
  // A missing source is no error, and no empty target folder may appear.
  ci::merge_tree(dir / "nothing", dir / "made");
  EXPECT_FALSE(fs::exists(dir / "made"));
}

TEST(ClientImport, MovesAndLogsWhatFails) {
  TempDir dir;
  write_file(dir / "from/shot.png", "png");
  EXPECT_TRUE(ci::move_item(dir / "data", dir / "from/shot.png", dir / "to/deep/shot.png"));
  EXPECT_EQ(read_file(dir / "to/deep/shot.png"), "png");
  // A failed move returns false and logs the source path with the system's error text.
  EXPECT_FALSE(ci::move_item(dir / "data", dir / "from/gone.png", dir / "to/gone.png"));
  EXPECT_EQ(read_file(dir / "data/logs/tester-import.log"),
            (dir / "from/gone.png").string() + " not moved (retried next start): No such file or directory\n");
}

}  // namespace
