// The Datapacks tab's pieces that need no window: the newest version of a
// list, the archives of a drop, and copying archives into a world.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/launcher/screens/profile/datapacks_tab/install.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_picker.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_view.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/zip_files.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::modrinth::ProjectVersion;

// Only the id and the date are set. The id is what a test compares to tell which version won, and
// std::nullopt stands for a version without a date.
ProjectVersion dated(const std::string& id, std::optional<std::string> date) {
  ProjectVersion v;
  v.id = id;
  v.date_published = std::move(date);
  return v;
}

TEST(NewestVersion, TheLatestDateWinsTheFirstOfEqualsAndUndatedRankLowest) {
  const struct {
    std::vector<ProjectVersion> versions;
    std::optional<std::string> want;
  } cases[] = {
      {{dated("a", "2024-01-01T00:00:00Z"), dated("b", "2024-06-01T00:00:00Z"), dated("c", "2024-03-01T00:00:00Z")},
       "b"},
      {{dated("a", "2024-01-01T00:00:00Z"), dated("b", "2024-01-01T00:00:00Z")}, "a"},
      {{dated("a", std::nullopt), dated("b", std::nullopt)}, "a"},
      {{dated("a", std::nullopt), dated("b", "2020-01-01T00:00:00Z"), dated("c", std::nullopt)}, "b"},
      // On equal leading bytes the longer text is the later.
      {{dated("a", "2024-01-01T00:00:00"), dated("b", "2024-01-01T00:00:00.5Z")}, "b"},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = newest_version(c.versions);
    // An empty result becomes std::nullopt here, so one comparison covers both the picked id and
    // the empty list, which must give no version.
    EXPECT_EQ(got ? std::optional<std::string>(got->id) : std::nullopt, c.want) << c.versions.size();
  }
}

TEST(DroppedArchives, ZipNamesInAnyCaseInDropOrder) {
  // The last extension decides: "/d/zip" has none and "/d/x.zip.txt" ends in .txt, so both are
  // left out. The test creates none of these paths, so the names alone must be enough.
  EXPECT_EQ(dropped_archives({"/d/a.zip", "/d/notes.txt", "/d/B.ZIP", "/d/c.Zip", "/d/zip", "/d/x.zip.txt"}),
            (std::vector<fs::path>{"/d/a.zip", "/d/B.ZIP", "/d/c.Zip"}));
  EXPECT_TRUE(dropped_archives({"/d/notes.txt"}).empty());
}

TEST(ZipChooser, OpensZipFilesOfEitherCase) {
  const auto spec = zip_chooser();
  EXPECT_EQ(spec.title, "Choose datapack .zip files to add");
  ASSERT_EQ(spec.filters.size(), 1u);
  EXPECT_EQ(spec.filters[0].name, "Datapack zip files");
  EXPECT_EQ(spec.filters[0].extensions, (std::vector<std::string>{"*.zip", "*.ZIP"}));
}

class CopyArchives : public ::testing::Test {
 protected:
  // Only composes the path and creates nothing, so a test can start with the datapacks folder
  // absent.
  fs::path folder() const { return tmp_ / "profile" / "saves" / "World" / "datapacks"; }
  // Writes the file outside the profile and returns its path, ready to pass to copy_archives.
  fs::path source(const std::string& name, const std::string& bytes) {
    write_file(tmp_ / "desktop" / name, bytes);
    return tmp_ / "desktop" / name;
  }
  // Takes in every entry, not just archives, so a leftover of a copy would show up. Directory
  // iteration has no fixed order, hence the sort; the folder must exist or the iterator throws.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir tmp_;
};

TEST_F(CopyArchives, EachFileUnderItsNameWithoutReplacingOneThere) {
  write_file(folder() / "a.zip", "old a");
  // The three sources are a name already taken, a file never written and a good one. The good one
  // comes last, which shows that earlier failures don't stop the copying; failures keep the order
  // of the sources.
  const auto failures = copy_archives(
      folder(), {source("a.zip", "new a"), tmp_ / "desktop" / "missing.zip", source("b.zip", "b")});
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].name, "a.zip");
  EXPECT_EQ(failures[0].why, "This world already has a datapack named a.zip. Remove it first to add this one.");
  EXPECT_EQ(failures[1].name, "missing.zip");
  EXPECT_EQ(read_file(folder() / "a.zip"), "old a");
  EXPECT_EQ(read_file(folder() / "b.zip"), "b");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.zip", "b.zip"})) << "no temporary file is left";
}

TEST_F(CopyArchives, ArchivesInAnyCaseAreListedAndCounted) {
  for (const char* name : {"A.ZIP", "b.zip", "c.Zip", "notes.txt", "zip"}) write_file(folder() / name, "x");
  const auto listed = list_archives(folder());
  ASSERT_TRUE(listed);
  std::vector<std::string> shown;
  for (const Archive& a : *listed) shown.push_back(a.name);
  // Compared without sorting first, so list_archives itself has to return this order.
  EXPECT_EQ(shown, (std::vector<std::string>{"A.ZIP", "b.zip", "c.Zip"}));
  EXPECT_EQ(datapack_count(tmp_ / "profile" / "saves", "World"), 3u) << "the picker counts what the view lists";
}

TEST_F(CopyArchives, TheFolderIsMadeAndALinkedWorldIsNotFollowed) {
  // The datapacks folder doesn't exist yet, so the copy has to create it; an empty result means
  // nothing failed.
  EXPECT_TRUE(copy_archives(folder(), {source("a.zip", "a")}).empty());
  EXPECT_EQ(read_file(folder() / "a.zip"), "a");

  // The real world must go first, since a link can't be created under a name that is taken.
  fs::remove_all(tmp_ / "profile" / "saves" / "World");
  fs::create_directories(tmp_ / "outside");
  fs::create_directory_symlink(tmp_ / "outside", tmp_ / "profile" / "saves" / "World");
  EXPECT_EQ(copy_archives(folder(), {source("b.zip", "b")}).size(), 1u);
  // Stays empty only if neither the archive nor a datapacks folder was created through the link.
  EXPECT_TRUE(fs::is_empty(tmp_ / "outside"));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::datapacks_tab
