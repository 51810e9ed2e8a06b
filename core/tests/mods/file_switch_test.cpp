/*
 * Checks two operations on a profile's files, switching one on or off by renaming it and moving
 * one to the backups, by comparing the whole folder before and after. A table row describes a
 * Tree; make() builds it on disk, the operation runs, and tree() reads the disk back into the same
 * form, so a lost, stray or overwritten file shows up as a difference. The rows that expect a
 * failure also expect an unchanged tree.
 */
#include "dori/core/mods/file_switch.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dori/core/folder_io.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
namespace folder_io = dori_core::folder_io;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::mods::switch_file;
using dori_core::mods::switched_name;

// A profile's entries by relative path: a file's text, or "-> {target}" for
// a link.
using Tree = std::map<std::string, std::string>;

// The outside file lies next to the profile, not in it, so tree() does not list it and the switch
// test reads it separately.
class FileSwitch : public testing::Test {
 protected:
  fs::path profile() const { return tmp_ / "profile"; }
  fs::path outside() const { return tmp_ / "outside.txt"; }

  // Starts from an empty profile so that no row sees the files of the one before. remove_all
  // deletes links themselves and not what they point to, which matters because some rows link
  // "backups" to the temporary folder that holds the profile.
  void make(const Tree& tree) {
    fs::remove_all(profile());
    fs::create_directories(profile());
    write_file(outside(), "outside");
    for (const auto& [path, text] : tree) {
      if (text.starts_with("-> ")) {
        fs::create_directories((profile() / path).parent_path());
        // Drops the three characters of the "-> " mark, leaving the bare target.
        fs::create_symlink(text.substr(3), profile() / path);
      } else {
        write_file(profile() / path, text);
      }
    }
  }

  // The iterator does not descend into linked folders by default, so a "backups" link to the
  // folder above the profile gives one entry instead of a walk in circles. Empty folders are not
  // recorded, so a leftover empty mods folder is no difference.
  Tree tree() const {
    Tree out;
    for (auto it = fs::recursive_directory_iterator(profile()); it != fs::recursive_directory_iterator(); ++it) {
      const std::string path = it->path().lexically_relative(profile()).string();
      // The link test has to come first: is_directory() follows links, and a link to a folder
      // would otherwise drop out of the result.
      if (it->is_symlink()) {
        out[path] = "-> " + fs::read_symlink(it->path()).string();
      } else if (!it->is_directory()) {
        out[path] = read_file(it->path());
      }
    }
    return out;
  }

  dori::Result<std::string> run(const std::string& folder, const std::string& name, bool on) {
    // switch_file works on opened folders, not on paths. Both owners are locals, so the handles
    // taken from them with get() last until the call returns. The folder's name goes along as text
    // too and turns up again below backups/ in the expected trees.
    auto root = folder_io::open(profile());
    EXPECT_TRUE(root);
    auto dir = folder_io::open_subfolder(root->get(), folder, false);
    EXPECT_TRUE(dir);
    return switch_file(root->get(), dir->get(), folder, name, on);
  }

  TempDir tmp_;
};

// Asking for the state a name already has gives the same name back. A name that is nothing but the
// suffix is kept, as taking the suffix off would leave it empty.
TEST(FileSwitchNames, DisabledSuffixAddedOrTaken) {
  EXPECT_EQ(switched_name("x.jar", false), "x.jar.disabled");
  EXPECT_EQ(switched_name("x.jar.disabled", true), "x.jar");
  EXPECT_EQ(switched_name("x.jar", true), "x.jar");
  EXPECT_EQ(switched_name("x.jar.disabled", false), "x.jar.disabled");
  EXPECT_EQ(switched_name(".disabled", true), ".disabled");
}

TEST_F(FileSwitch, NothingIsReplacedWhatWasInTheWayGoesToBackups) {
  const std::string link = "-> " + outside().string();
  // In the row where the backups have the name already, x.jar is switched off while x.jar.disabled
  // ("old") is in the way and backups/mods/x.jar.disabled ("older") is taken too. The one in the
  // way therefore goes in as "x (2).jar.disabled", with the number in front of the whole
  // .jar.disabled ending, and "older" is not touched.
  struct Case {
    const char* what;
    Tree before;
    std::string folder;
    std::string name;
    bool on;
    std::string switched;  // the new name; empty for a failure
    Tree after;
  } cases[] = {
      {"off", {{"mods/x.jar", "new"}}, "mods", "x.jar", false, "x.jar.disabled", {{"mods/x.jar.disabled", "new"}}},
      {"on", {{"mods/x.jar.disabled", "new"}}, "mods", "x.jar.disabled", true, "x.jar", {{"mods/x.jar", "new"}}},
      {"already off",
       {{"mods/x.jar.disabled", "new"}},
       "mods",
       "x.jar.disabled",
       false,
       "x.jar.disabled",
       {{"mods/x.jar.disabled", "new"}}},
      {"off over a stale copy",
       {{"mods/x.jar", "new"}, {"mods/x.jar.disabled", "old"}},
       "mods",
       "x.jar",
       false,
       "x.jar.disabled",
       {{"mods/x.jar.disabled", "new"}, {"backups/mods/x.jar.disabled", "old"}}},
      {"on over a stale copy",
       {{"resourcepacks/p.zip.disabled", "new"}, {"resourcepacks/p.zip", "old"}},
       "resourcepacks",
       "p.zip.disabled",
       true,
       "p.zip",
       {{"resourcepacks/p.zip", "new"}, {"backups/resourcepacks/p.zip", "old"}}},
      {"the name in the way is a link",
       {{"mods/x.jar", "new"}, {"mods/x.jar.disabled", link}},
       "mods",
       "x.jar",
       false,
       "x.jar.disabled",
       {{"mods/x.jar.disabled", "new"}, {"backups/mods/x.jar.disabled", link}}},
      {"the backups have the name already",
       {{"mods/x.jar", "new"}, {"mods/x.jar.disabled", "old"}, {"backups/mods/x.jar.disabled", "older"}},
       "mods",
       "x.jar",
       false,
       "x.jar.disabled",
       {{"mods/x.jar.disabled", "new"},
        {"backups/mods/x.jar.disabled", "older"},
        {"backups/mods/x (2).jar.disabled", "old"}}},
      {"the backups folder is a link",
       {{"mods/x.jar", "new"}, {"mods/x.jar.disabled", "old"}, {"backups", "-> " + tmp_.path().string()}},
       "mods",
       "x.jar",
       false,
       "",
       {{"mods/x.jar", "new"}, {"mods/x.jar.disabled", "old"}, {"backups", "-> " + tmp_.path().string()}}},
      {"the file is gone",
       {{"mods/x.jar.disabled", "old"}},
       "mods",
       "x.jar",
       false,
       "",
       {{"mods/x.jar.disabled", "old"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(c.before);
    const auto switched = run(c.folder, c.name, c.on);
    // A failed result holds no value to read, so it is turned into the empty text that the failure
    // rows expect.
    EXPECT_EQ(switched.ok() ? *switched : "", c.switched);
    EXPECT_EQ(tree(), c.after);
    // Holds for the row with the link in the way as well: the link itself moves to the backups and
    // its target keeps its text.
    EXPECT_EQ(read_file(outside()), "outside");
  }
}

TEST_F(FileSwitch, MovedToBackupsKeepingEveryOlderBackup) {
  // The number is the first free one: with p.zip and "p (2).zip" taken, the new file becomes "p
  // (3).zip". A switched-off file moves under its full name, suffix included.
  struct Case {
    const char* what;
    Tree before;
    std::string folder;
    std::string name;
    std::string moved;  // the name in the backups; empty for a failure
    Tree after;
  } cases[] = {
      {"first backup", {{"mods/a.jar", "new"}}, "mods", "a.jar", "a.jar", {{"backups/mods/a.jar", "new"}}},
      {"switched off keeps its name",
       {{"shaderpacks/s.zip.disabled", "new"}},
       "shaderpacks",
       "s.zip.disabled",
       "s.zip.disabled",
       {{"backups/shaderpacks/s.zip.disabled", "new"}}},
      {"an older backup stays",
       {{"resourcepacks/p.zip", "new"}, {"backups/resourcepacks/p.zip", "old"},
        {"backups/resourcepacks/p (2).zip", "older"}},
       "resourcepacks",
       "p.zip",
       "p (3).zip",
       {{"backups/resourcepacks/p.zip", "old"},
        {"backups/resourcepacks/p (2).zip", "older"},
        {"backups/resourcepacks/p (3).zip", "new"}}},
      {"the backups folder is a link",
       {{"mods/a.jar", "new"}, {"backups", "-> " + tmp_.path().string()}},
       "mods",
       "a.jar",
       "",
       {{"mods/a.jar", "new"}, {"backups", "-> " + tmp_.path().string()}}},
      {"the file is gone", {{"mods/b.jar", "b"}}, "mods", "a.jar", "", {{"mods/b.jar", "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(c.before);
    // Only the folder's path is given, so the backups are found from it: profile/mods leads to
    // profile/backups/mods.
    const auto moved = dori_core::mods::move_to_backups(profile() / c.folder, c.name);
    EXPECT_EQ(moved.ok() ? *moved : "", c.moved);
    EXPECT_EQ(tree(), c.after);
  }
}

}  // namespace
