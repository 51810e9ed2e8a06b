/*
 * Checks the file operations that fixes are built on: finding a mod under either name, renaming,
 * backing up, deleting, and reading or writing files by lines. Each test lays out a small profile,
 * calls one of these functions with the profile folder as its root, and compares the tree and the
 * contents afterwards. The root sets the limit: several tests aim at paths outside it, or through
 * links, and expect a refusal with the outside files unchanged.
 */
#include "dori/doctor/fix_runner/files.hpp"

#include <gtest/gtest.h>

#include "fix_fixture.hpp"

namespace {

namespace fr = dori_doctor::fix_runner;
namespace fs = std::filesystem;
using fix_test::FixTest;
using Listing = std::set<std::string>;

class FilesTest : public FixTest {};

TEST_F(FilesTest, LocateFindsEitherName) {
  touch("mods/a.jar.disabled");
  touch("mods/b.jar");
  EXPECT_EQ(fr::locate(profile_dir(), mods_dir() / "a.jar"), mods_dir() / "a.jar.disabled");
  // The name passed in may be the wrong one of the two; the result is the path that really exists.
  EXPECT_EQ(fr::locate(profile_dir(), mods_dir() / "b.jar.disabled"), mods_dir() / "b.jar");
  EXPECT_EQ(fr::locate(profile_dir(), mods_dir() / "b.jar"), mods_dir() / "b.jar");
  EXPECT_FALSE(fr::locate(profile_dir(), mods_dir() / "c.jar"));
  EXPECT_FALSE(fr::locate(profile_dir(), dir / "outside.jar"));
}

TEST_F(FilesTest, SetEnabledRenamesOnlyWhenTheStateChanges) {
  touch("mods/a.jar.disabled");
  // The file is already off, so the call succeeds and renames nothing.
  ASSERT_TRUE(fr::set_enabled(profile_dir(), mods_dir() / "a.jar", false).ok());
  EXPECT_EQ(listing(), (Listing{"mods/", "mods/a.jar.disabled"}));
  ASSERT_TRUE(fr::set_enabled(profile_dir(), mods_dir() / "a.jar.disabled", true).ok());
  EXPECT_EQ(listing(), (Listing{"mods/", "mods/a.jar"}));
  const auto gone = fr::set_enabled(profile_dir(), mods_dir() / "z.jar", true);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().full(), "the file is gone");
}

TEST_F(FilesTest, SwitchingMovesAStaleCopyToTheBackups) {
  touch("mods/a.jar", "new");
  touch("mods/a.jar.disabled", "old");
  // Both names are taken. The old disabled copy goes to the backups first, since renaming a.jar
  // over it would lose it.
  ASSERT_TRUE(fr::set_enabled(profile_dir(), mods_dir() / "a.jar", false).ok());
  EXPECT_EQ(listing(), (Listing{"mods/", "mods/a.jar.disabled", "backups/", "backups/mods/",
                                "backups/mods/a.jar.disabled"}));
  EXPECT_EQ(text("mods/a.jar.disabled"), "new");
  EXPECT_EQ(text("backups/mods/a.jar.disabled"), "old");
}

TEST_F(FilesTest, MovesNeverReplaceAFile) {
  touch("mods/a.jar", "new");
  touch("mods/b.jar", "old");
  // A plain POSIX rename would silently replace b.jar, so the move has to refuse an existing
  // target itself.
  const auto moved = fr::move_file(profile_dir(), mods_dir() / "a.jar", mods_dir() / "b.jar");
  ASSERT_FALSE(moved.ok());
  const std::string heading = (mods_dir() / "a.jar").string() + " -> " + (mods_dir() / "b.jar").string() + ": ";
  // rfind from position 0 tests for a prefix; the rest of the message is the reason and is left
  // open.
  EXPECT_EQ(moved.error().full().rfind(heading, 0), 0u)
      << moved.error().full();
  EXPECT_EQ(text("mods/a.jar"), "new");
  EXPECT_EQ(text("mods/b.jar"), "old");
  EXPECT_FALSE(fr::move_file(profile_dir(), mods_dir() / "a.jar", dir / "elsewhere.jar").ok());
  EXPECT_FALSE(fs::exists(dir / "elsewhere.jar"));
}

TEST_F(FilesTest, BackupsTakeAFreeName) {
  touch("mods/a.jar", "1");
  ASSERT_TRUE(fr::back_up(profile_dir(), mods_dir() / "a.jar").ok());
  touch("mods/a.jar", "2");
  // The name a.jar is taken by the first backup, so the second becomes "a (2).jar", with the
  // number before the extension.
  ASSERT_TRUE(fr::back_up(profile_dir(), mods_dir() / "a.jar").ok());
  touch("resourcepacks/p.zip.disabled");
  ASSERT_TRUE(fr::back_up(profile_dir(), profile_dir() / "resourcepacks" / "p.zip.disabled").ok());
  // Backups are sorted by the folder a file came from, and a .disabled ending is kept.
  EXPECT_EQ(listing(), (Listing{"mods/", "resourcepacks/", "backups/", "backups/mods/", "backups/mods/a.jar",
                                "backups/mods/a (2).jar", "backups/resourcepacks/",
                                "backups/resourcepacks/p.zip.disabled"}));
  EXPECT_EQ(text("backups/mods/a.jar"), "1");
  EXPECT_EQ(text("backups/mods/a (2).jar"), "2");
}

TEST_F(FilesTest, RemovePathDeletesLinksNotWhatTheyName) {
  const auto outside = dir / "outside";
  dori::testsupport::write_file(outside / "keep.txt", "keep");
  touch(".fabric/remap/a.jar");
  touch(".fabric/b");
  // A recursive delete that entered this link would empty the outside folder; only the link itself
  // may go.
  fs::create_directory_symlink(outside, profile_dir() / ".fabric" / "link");
  ASSERT_TRUE(fr::remove_path(profile_dir(), profile_dir() / ".fabric").ok());
  EXPECT_EQ(listing(), Listing{});
  EXPECT_EQ(dori::testsupport::read_file(outside / "keep.txt"), "keep");
  // Nothing there, a plain file, and paths outside the profile.
  EXPECT_TRUE(fr::remove_path(profile_dir(), profile_dir() / "essential").ok());
  // A missing parent folder counts as nothing to remove, just like a missing file.
  EXPECT_TRUE(fr::remove_path(profile_dir(), profile_dir() / "gone" / "deeper").ok());
  touch("essential");
  ASSERT_TRUE(fr::remove_path(profile_dir(), profile_dir() / "essential").ok());
  EXPECT_FALSE(fs::exists(profile_dir() / "essential"));
  EXPECT_FALSE(fr::remove_path(profile_dir(), outside).ok());
  // This path begins with the profile folder but leaves it through "..", so comparing the
  // beginning alone would not be enough. The profile folder itself is refused too.
  EXPECT_FALSE(fr::remove_path(profile_dir(), profile_dir() / ".." / "outside").ok());
  EXPECT_FALSE(fr::remove_path(profile_dir(), profile_dir()).ok());
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  // A link on the way is not followed either.
  fs::create_directory_symlink(outside, profile_dir() / "linked");
  EXPECT_FALSE(fr::remove_path(profile_dir(), profile_dir() / "linked" / "keep.txt").ok());
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(FilesTest, LineFiles) {
  const auto file = profile_dir() / "options.txt";
  // A missing file is a successful read without a value, which keeps it apart from an empty file
  // and from an error.
  EXPECT_EQ(*fr::read_lines(profile_dir(), file), std::nullopt);
  touch("options.txt", "a:1\r\nb:2\r\rc:3\nlast");
  auto lines = fr::read_lines(profile_dir(), file);
  ASSERT_TRUE(lines.ok());
  // CRLF, LF and a lone CR each end a line: after "b:2" and its CRLF, the single CR closes an
  // empty line before "c:3". The last line needs no ending.
  EXPECT_EQ(**lines, (std::vector<std::string>{"a:1", "b:2", "", "c:3", "last"}));
  ASSERT_TRUE(fr::write_lines(profile_dir(), file, **lines).ok());
  // Writing uses LF throughout and ends the last line as well, so the original line endings are
  // not kept.
  EXPECT_EQ(text("options.txt"), "a:1\nb:2\n\nc:3\nlast\n");
  ASSERT_TRUE(fr::write_lines(profile_dir(), file, {}).ok());
  // An empty list leaves an empty file; it does not delete it.
  EXPECT_EQ(text("options.txt"), "");
  EXPECT_EQ(listing(), Listing{"options.txt"});
  // The byte 0xFF never occurs in valid UTF-8, so the read fails instead of passing broken text
  // on.
  touch("bad.txt", "\xFF");
  EXPECT_FALSE(fr::read_lines(profile_dir(), profile_dir() / "bad.txt").ok());
}

TEST_F(FilesTest, LineFilesAreReplacedNeverWrittenThroughALink) {
  const auto outside = dir / "outside.txt";
  dori::testsupport::write_file(outside, "keep\n");
  fs::create_directories(profile_dir() / "config");
  fs::create_symlink(outside, profile_dir() / "config" / "iris.properties");
  const auto file = profile_dir() / "config" / "iris.properties";
  EXPECT_FALSE(fr::read_lines(profile_dir(), file).ok());
  // Reading through the link is refused, but writing succeeds because it puts a new file in the
  // link's place. The link's target keeps its text.
  ASSERT_TRUE(fr::write_lines(profile_dir(), file, {"enableShaders=false"}).ok());
  EXPECT_EQ(dori::testsupport::read_file(outside), "keep\n");
  EXPECT_EQ(text("config/iris.properties"), "enableShaders=false\n");
  EXPECT_FALSE(fr::write_lines(profile_dir(), dir / "x.txt", {"x"}).ok());
  EXPECT_FALSE(fs::exists(dir / "x.txt"));
}

}  // namespace
