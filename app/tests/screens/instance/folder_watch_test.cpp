// The profile page's folder fingerprints and counts, and the short count
// text, over real temporary folders.

#include "dori/launcher/screens/profile/folder_watch.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "dori/launcher/screens/profile/format_count.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::instance {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// lutimes sets the times of a link itself rather than those of its target. Access and modification
// time get the same value. ASSERT_EQ leaves only this helper when it fails, so the calling test
// runs on.
void set_mtime(const fs::path& path, long seconds, long micros) {
  const timeval times[2] = {{seconds, micros}, {seconds, micros}};
  ASSERT_EQ(::lutimes(path.c_str(), times), 0);
}

// A folder with "a.jar" (3 bytes) and "b.jar.disabled" at fixed times.
void fill(const fs::path& folder) {
  // The folder need not exist yet: no caller creates it first, so write_file has to.
  write_file(folder / "a.jar", "aaa");
  write_file(folder / "b.jar.disabled", "b");
  // The times are set after both writes, since a write moves the modification time to the present.
  set_mtime(folder / "a.jar", 1'700'000'000, 0);
  set_mtime(folder / "b.jar.disabled", 1'700'000'000, 0);
}

// Each case fills a folder of its own, checks that it stamps like the base folder, then applies
// one change. As the folders have different paths, the first check also shows that the folder's
// own path is not part of the stamp.
TEST(FolderStamp, ChangesWithEveryNameSizeAndTimeButNotWithOrder) {
  TempDir dir;
  const fs::path base = dir.path() / "base";
  fill(base);
  const std::uint64_t before = folder_stamp(base);
  // 0 and 1 are the stamps of an unlistable and of an empty folder, so a folder with entries must
  // give more.
  ASSERT_GT(before, 1u);

  const struct {
    const char* change;
    std::function<void(const fs::path&)> apply;
    // Whether the stamp must differ from the base folder's after the change.
    bool changes;
  } cases[] = {
      {"nothing", [](const fs::path&) {}, false},
      {"a rename", [](const fs::path& f) { fs::rename(f / "a.jar", f / "c.jar"); }, true},
      {"switched on", [](const fs::path& f) { fs::rename(f / "b.jar.disabled", f / "b.jar"); }, true},
      {"a size", [](const fs::path& f) {
         // Four bytes instead of three, with the old time put back, so that the size alone
         // differs.
         write_file(f / "a.jar", "aab!");
         set_mtime(f / "a.jar", 1'700'000'000, 0);
       }, true},
      {"same size, new content, same time", [](const fs::path& f) {
         // Size and time end as they were, so the stamp stays: it doesn't see a change of content
         // alone.
         write_file(f / "a.jar", "bbb");
         set_mtime(f / "a.jar", 1'700'000'000, 0);
       }, false},
      {"a time by one microsecond", [](const fs::path& f) { set_mtime(f / "a.jar", 1'700'000'000, 1); }, true},
      {"a new hidden file", [](const fs::path& f) { write_file(f / ".DS_Store", ""); }, true},
      {"a removal", [](const fs::path& f) { fs::remove(f / "b.jar.disabled"); }, true},
  };
  for (const auto& c : cases) {
    const fs::path folder = dir.path() / c.change;
    fill(folder);
    EXPECT_EQ(folder_stamp(folder), before) << "same names, sizes and times: " << c.change;
    c.apply(folder);
    EXPECT_EQ(folder_stamp(folder) != before, c.changes) << c.change;
  }
}

// The two results must stay apart: 0 says there is no folder to list, 1 says there is one without
// entries.
TEST(FolderStamp, IsZeroForWhatCannotBeListedAndOneWhenEmpty) {
  TempDir dir;
  EXPECT_EQ(folder_stamp(dir.path() / "missing"), 0u);
  write_file(dir.path() / "file", "x");
  EXPECT_EQ(folder_stamp(dir.path() / "file"), 0u) << "a file is no folder";
  fs::create_directories(dir.path() / "empty");
  EXPECT_EQ(folder_stamp(dir.path() / "empty"), 1u);
}

TEST(FolderStamp, ALinkIsStampedByItselfNotItsTarget) {
  TempDir dir;
  write_file(dir.path() / "target.jar", "x");
  fs::create_directories(dir.path() / "mods");
  fs::create_symlink(dir.path() / "target.jar", dir.path() / "mods" / "link.jar");
  const std::uint64_t before = folder_stamp(dir.path() / "mods");
  // The target grows from 1 to 15 bytes and gets a new time, while the link in "mods" stays as it
  // was.
  write_file(dir.path() / "target.jar", "a longer target");
  EXPECT_EQ(folder_stamp(dir.path() / "mods"), before);
}

// Hidden and disabled files count as files. Links count as neither files nor folders, whether they
// lead to a file, to a folder or nowhere.
TEST(FolderCounts, CountFilesAndFoldersApartNeverThroughALink) {
  TempDir dir;
  const fs::path mods = dir.path() / "mods";
  write_file(mods / "a.jar", "x");
  write_file(mods / "b.jar.disabled", "x");
  write_file(mods / ".hidden", "x");
  fs::create_directories(mods / "sub");
  fs::create_symlink(mods / "a.jar", mods / "link.jar");
  // "gone.jar" is never written, so this link has no target; counting must pass over it without
  // failing.
  fs::create_symlink(mods / "gone.jar", mods / "dangling.jar");
  fs::create_directory_symlink(mods / "sub", mods / "linked-sub");
  EXPECT_EQ(count_files(mods), 3u) << "three files; a link to one is none";
  EXPECT_EQ(count_dirs(mods), 1u) << "a linked folder is none";

  const fs::path saves = dir.path() / "saves";
  fs::create_directories(saves / "World");
  fs::create_directories(saves / "Other");
  write_file(saves / "notes.txt", "x");
  EXPECT_EQ(count_dirs(saves), 2u);
  EXPECT_EQ(count_files(saves), 1u);

  EXPECT_EQ(count_files(dir.path() / "missing"), 0u);
  EXPECT_EQ(count_dirs(dir.path() / "missing"), 0u);

  // The game may put a link in a content folder's place: nothing of its
  // target is counted or stamped.
  const fs::path linked = dir.path() / "profile" / "mods";
  fs::create_directories(linked.parent_path());
  fs::create_directory_symlink(mods, linked);
  EXPECT_EQ(count_files(linked), 0u);
  // No such path exists yet, so this is the zero of a missing folder. The same path is asked again
  // once it links to "saves", which holds two folders.
  EXPECT_EQ(count_dirs(dir.path() / "profile" / "linked-saves"), 0u);
  fs::create_directory_symlink(saves, dir.path() / "profile" / "linked-saves");
  EXPECT_EQ(count_dirs(dir.path() / "profile" / "linked-saves"), 0u);
  EXPECT_EQ(folder_stamp(linked), 0u);
}

// The unit is chosen before rounding: 999'950 is still below a million, so 999.95 rounds to
// "1000.0K" and not to "1.0M". The last digit is rounded, not cut off: 1'250'000 is 1.25 million
// and gives "1.3M". Counts below a thousand, negative ones too, stay plain.
TEST(FormatCount, ShortFormOfCounts) {
  const struct {
    std::int64_t count;
    const char* want;
  } cases[] = {
      {0, "0"},          {999, "999"},         {1'000, "1.0K"},     {12'345, "12.3K"},
      {999'949, "999.9K"}, {999'950, "1000.0K"}, {1'000'000, "1.0M"}, {1'500'000, "1.5M"},
      {1'250'000, "1.3M"}, {-5, "-5"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_count(c.count), c.want) << c.count;
}

}  // namespace
}  // namespace dori_launcher::screens::instance
