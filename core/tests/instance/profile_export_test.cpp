// Writing a profile archive and duplicating a profile over a real temp
// data folder: entry names and order, the metadata text, links and the
// target itself left out, the part file, and the copy's record and files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <memory>
#include <string>
#include <vector>

#include "dori/core/instance/duplicate.hpp"
#include "dori/core/instance/profile_archive.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::instance::Instance;
namespace archive = dori_core::instance::archive;

// One archive entry as read back: its name, its unpacked content, and its date packed the DOS way,
// with years since 1980 from bit 9 up, the month from bit 5 and the day in the low five bits.
struct Entry {
  std::string name;
  std::string bytes;
  std::uint16_t dos_date = 0;
};

// Walks the archive by index, so the list has the order the entries are stored in and a test can
// compare it directly. An archive that cannot be opened gives an empty list, which then fails the
// caller's comparison. zip_discard closes the handle without writing anything back.
std::vector<Entry> entries_of(const fs::path& path) {
  int code = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(path.c_str(), ZIP_RDONLY, &code), &zip_discard);
  std::vector<Entry> out;
  if (!zip) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip.get(), 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st);
    // The buffer is sized from the entry's uncompressed length. If the entry cannot be opened, it
    // stays filled with zero bytes, so a content check fails instead of seeing leftover data from
    // the entry before.
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0);
    if (f) {
      zip_fread(f, bytes.data(), bytes.size());
      zip_fclose(f);
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(zip.get(), static_cast<zip_uint64_t>(i), 0, &opsys, &attributes);
    out.push_back(Entry{st.name, bytes, 0});
    // The DOS date of 1980-01-01 reads back as that local time.
    std::tm local{};
    localtime_r(&st.mtime, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the 80 and the 1. For 1980-01-01 this
    // gives (0 << 9) | (1 << 5) | 1 = 33.
    out.back().dos_date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  }
  return out;
}

std::vector<std::string> names_of(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const Entry& e : entries) out.push_back(e.name);
  return out;
}

// Holds a saved profile "p1" in one temp folder and leaves a second one for the archives, so that
// listing the second shows exactly what a write left behind.
class ProfileExport : public ::testing::Test {
 protected:
  ProfileExport() {
    profile.id = "p1";
    profile.name = "Pack";
    // Saving also makes the standard folders, which is why tests remove one before using its name
    // for something else. A constructor cannot use ASSERT_TRUE, which returns from the function,
    // so a failed save is recorded and the test goes on.
    EXPECT_TRUE(Instance::save(data.path(), profile));
  }
  fs::path dir() const { return data.path() / "instances" / "p1"; }

  TempDir data;
  TempDir out;
  Instance profile;
};

TEST_F(ProfileExport, EntriesInFolderOrderWithoutFoldersStateFilesOrWorlds) {
  write_file(dir() / "mods" / "a.jar", "A");
  write_file(dir() / "config" / "sub" / "a.json", "{}");
  // An archive entry stands for a file, so this empty folder must leave no trace in the expected
  // list.
  fs::create_directories(dir() / "config" / "empty");
  write_file(dir() / "resourcepacks" / "r.zip", "R");
  write_file(dir() / "saves" / "World" / "level.dat", "W");
  write_file(dir() / "options.txt", "o");
  write_file(dir() / "icon.png", "i");
  write_file(dir() / "doctor.json", "{}");
  // A standard folder that is gone must be skipped, not turn the export into a failure.
  fs::remove_all(dir() / "shaderpacks");
  const fs::path target = out.path() / "Pack.zip";
  ASSERT_TRUE(archive::write(data.path(), profile, target));
  const std::vector<Entry> entries = entries_of(target);
  // The order is mods, resourcepacks, config, which is not alphabetical, so the writer has to keep
  // its own folder order. The nested file shows that paths are stored relative to the profile,
  // with forward slashes.
  EXPECT_EQ(names_of(entries),
            (std::vector<std::string>{"dori-profile.json", "mods/a.jar", "resourcepacks/r.zip", "config/sub/a.json"}));
  // The files were written a moment ago, so a date of 33, the packed 1980-01-01, shows that the
  // entry date does not come from the file.
  for (const Entry& e : entries) EXPECT_EQ(e.dos_date, (1 << 5) | 1) << e.name << " dated 1980-01-01";
  EXPECT_EQ(entries.at(1).bytes, "A");
  // The profile does have a name and an id here, so this also shows that neither goes into the
  // metadata.
  EXPECT_EQ(entries.at(0).bytes, "{}") << "a profile without version, memory or arguments";
  for (const auto& entry : fs::directory_iterator(out.path())) {
    EXPECT_EQ(entry.path().filename(), "Pack.zip") << "no part file stays";
  }
}

TEST_F(ProfileExport, MetadataIsEscapedAndParsesBack) {
  profile.mc_version = "1.21.4";
  profile.ram_max_mb = 4096;
  profile.extra_jvm_args = "-Da=<b>&c";
  const fs::path target = out.path() / "x.zip";
  ASSERT_TRUE(archive::write(data.path(), profile, target));
  const std::string text = entries_of(target).at(0).bytes;
  EXPECT_NE(text.find("\\u003d\\u003cb\\u003e\\u0026c"), std::string::npos) << text;
  // The whole text is pinned: two spaces of indent, this key order, no newline at the end, and no
  // key for the minimum memory, which was not set.
  EXPECT_EQ(text, "{\n  \"mcVersion\": \"1.21.4\",\n  \"ramMaxMb\": 4096,\n  \"extraJvmArgs\": \"-Da\\u003d\\u003cb\\u003e\\u0026c\"\n}");
  const auto parsed = dori_core::instance::ExportedMetadata::parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->extra_jvm_args, "-Da=<b>&c");
}

TEST_F(ProfileExport, LinksAreNeitherExportedNorFollowed) {
  write_file(out.path() / "secret", "key");
  fs::create_directories(dir() / "config");
  fs::create_symlink(out.path() / "secret", dir() / "config" / "leak");
  // This link points at the folder that holds the secret and also the archive being written, so
  // following it would add several entries under config/outside.
  fs::create_directory_symlink(out.path(), dir() / "config" / "outside");
  write_file(dir() / "config" / "kept.txt", "k");
  const fs::path elsewhere = out.path() / "packs";
  write_file(elsewhere / "p.zip", "P");
  // Here a standard folder is itself the link, not something inside it. The real folder has to go
  // first, because a symlink cannot be created over an existing name.
  fs::remove_all(dir() / "resourcepacks");
  fs::create_directory_symlink(elsewhere, dir() / "resourcepacks");
  const fs::path target = out.path() / "x.zip";
  ASSERT_TRUE(archive::write(data.path(), profile, target));
  EXPECT_EQ(names_of(entries_of(target)), (std::vector<std::string>{"dori-profile.json", "config/kept.txt"}));
}

TEST_F(ProfileExport, ATargetInsideTheProfileIsLeftOutAndReplaced) {
  write_file(dir() / "mods" / "a.jar", "A");
  const fs::path target = dir() / "mods" / "old.zip";
  // The target sits in an exported folder and already exists, so it is both a file to pack and the
  // file to write. Names can be read from it afterwards only if the old text gave way to a real
  // archive, and mods/old.zip must not be among them.
  write_file(target, "an older export");
  ASSERT_TRUE(archive::write(data.path(), profile, target));
  EXPECT_EQ(names_of(entries_of(target)), (std::vector<std::string>{"dori-profile.json", "mods/a.jar"}));
}

TEST_F(ProfileExport, AFailedWriteLeavesNoPartFile) {
  write_file(dir() / "mods" / "a.jar", "A");
  write_file(out.path() / "file", "not a folder");
  // The parent of the target is a regular file, so no file can be created below it and the write
  // has to fail.
  const auto done = archive::write(data.path(), profile, out.path() / "file" / "x.zip");
  ASSERT_FALSE(done);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "nothing but the file";
}

TEST_F(ProfileExport, ProfileWithoutIdFails) {
  Instance none;
  EXPECT_EQ(archive::write(data.path(), none, out.path() / "x.zip").error().text(), "This profile has no id");
}

class ProfileDuplicate : public ProfileExport {};

TEST_F(ProfileDuplicate, CopiesSettingsContentAndConfinementUnderANewId) {
  profile.mc_version = "1.21.4";
  profile.icon = dori_core::instance::Icon::builtin("sword");
  profile.ram_min_mb = 1024;
  profile.ram_max_mb = 2048;
  profile.extra_jvm_args = "-Dx=1";
  // Of these four extra keys the first three are expected in the copy. "other" stands for a key
  // that duplicating does not know and must leave behind.
  profile.extra["sandbox"] = true;
  profile.extra["lowMemory"] = true;
  profile.extra["reserveMemory"] = false;
  profile.extra["other"] = 1;
  ASSERT_TRUE(Instance::save(data.path(), profile));
  write_file(dir() / "mods" / "a.jar", "A");
  write_file(dir() / "config" / "sub" / "b.json", "B");
  write_file(dir() / "icon.png", "png");
  write_file(dir() / "saves" / "W" / "level.dat", "W");
  fs::create_symlink(out.path(), dir() / "config" / "leak");
  fs::remove_all(dir() / "shaderpacks");

  const auto copy = dori_core::instance::duplicate(data.path(), profile, "Pack (Copy)");
  ASSERT_TRUE(copy) << copy.error().full();
  EXPECT_NE(copy->id, profile.id);
  EXPECT_EQ(copy->name, "Pack (Copy)");
  EXPECT_EQ(copy->mc_version, profile.mc_version);
  EXPECT_EQ(copy->icon, profile.icon);
  EXPECT_EQ(copy->ram_min_mb, 1024);
  EXPECT_EQ(copy->ram_max_mb, 2048);
  EXPECT_EQ(copy->extra_jvm_args, "-Dx=1");
  EXPECT_EQ(copy->extra, (dori_core::Json{{"sandbox", true}, {"lowMemory", true}, {"reserveMemory", false}}));
  const fs::path copied = data.path() / "instances" / *copy->id;
  EXPECT_EQ(read_file(copied / "mods" / "a.jar"), "A");
  EXPECT_EQ(read_file(copied / "config" / "sub" / "b.json"), "B");
  EXPECT_EQ(read_file(copied / "icon.png"), "png");
  EXPECT_FALSE(fs::exists(copied / "saves"));
  // exists() on the path alone would follow a copied link and judge its target. symlink_status
  // looks at the link itself, so even a dangling one would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(copied / "config" / "leak"))) << "a link is not copied";
  const auto stored = dori_core::instance::list(data.path());
  EXPECT_EQ(stored.size(), 2u);
}

TEST_F(ProfileDuplicate, AFailedCopyRemovesItsHalfMadeFolder) {
  write_file(dir() / "mods" / "a.jar", "A");
  // A FIFO is no regular file: left out, no failure.
  ASSERT_EQ(::mkfifo((dir() / "mods" / "pipe").c_str(), 0644), 0);
  // A file where every new profile has a folder: its copy cannot land.
  fs::remove_all(dir() / "config" / "worldedit");
  write_file(dir() / "config" / "worldedit", "x");
  const auto copy = dori_core::instance::duplicate(data.path(), profile, "X");
  ASSERT_FALSE(copy);
  // The message names the top folder being copied, config, and not the worldedit file inside it
  // that could not land.
  EXPECT_EQ(copy.error().text(), "Failed to copy " + (dir() / "config").string() + " while duplicating profile");
  EXPECT_EQ(dori_core::instance::list(data.path()).size(), 1u);
  // Counted on disk, because list() leaves out a folder without a usable record and would not show
  // a half-made one.
  std::size_t folders = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(data.path() / "instances")) ++folders;
  EXPECT_EQ(folders, 1u) << "the half-made folder went";
}

TEST_F(ProfileDuplicate, ASourceWithoutIdFails) {
  Instance none;
  EXPECT_EQ(dori_core::instance::duplicate(data.path(), none, "X").error().text(), "This profile has no id");
}

}  // namespace
