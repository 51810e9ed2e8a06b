/*
 * Exercises the world importer on real folders and zips in temporary directories: reading a
 * level.dat, listing saves, finding the world inside a picked folder, choosing a free name,
 * copying, and the import that combines them. The first tests call one function at a time on files
 * built by the NBT and zip writers. The ImportWorld fixture then runs import_world end to end and
 * folds its outcome into one string, so success and failure are compared the same way. Each test
 * owns its TempDir and shares nothing with the others, but steps within a test build on each
 * other, so numbered names such as "World (2)" depend on their order.
 */
#include "dori/core/world/importer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "dori/core/files/dir_entries.hpp"
#include "memory_peak.hpp"
#include "dori/testsupport/level_dat.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::world::importer {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Files;
using dori::testsupport::files_under;
using dori::testsupport::LevelDat;
using dori::testsupport::NbtWriter;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_level;
using dori::testsupport::write_zip;
using dori::testsupport::ZipMember;

// Keeps the order of the list, so comparing the result also checks how list_worlds sorted it.
std::vector<std::string> folders(const std::vector<WorldSummary>& worlds) {
  std::vector<std::string> out;
  for (const auto& w : worlds) out.push_back(w.folder);
  return out;
}

// The names in a folder, in no particular order.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
  return out;
}

TEST(LastPlayed, ReadFromLevelDat) {
  TempDir dir;
  dori::testsupport::write_level_dat(dir / "world", 1'700'000'000'123);
  EXPECT_EQ(last_played(dir / "world"), 1'700'000'000'123);
  EXPECT_EQ(last_played(dir / "missing"), std::nullopt);
  write_file(dir / "plain" / "level.dat", "not nbt at all");
  EXPECT_EQ(last_played(dir / "plain"), std::nullopt);
  // A compound without the tag, one cut short, and the tag at the root.
  write_level(dir / "empty", {});
  // A missing tag is nullopt here, while world_summary reports 0 for it, as the "Unnamed" case
  // further down expects.
  EXPECT_EQ(last_played(dir / "empty"), std::nullopt);
  // Tag type 4 is a long with eight payload bytes. Just two follow, so the value must be dropped,
  // not built from what is there.
  dori::testsupport::write_gzip(dir / "cut" / "level.dat", NbtWriter().member(4, "LastPlayed").raw("\x01\x02").bytes());
  EXPECT_EQ(last_played(dir / "cut"), std::nullopt);
  // Covers two allowances at once: the keys may sit at the root without a "Data" compound, and an
  // int is accepted where a long is usual.
  dori::testsupport::write_gzip(dir / "top" / "level.dat", NbtWriter().int_("LastPlayed", 42).end().bytes());
  EXPECT_EQ(last_played(dir / "top"), 42);
}

TEST(LastPlayed, OnlyARegularLevelDatIsRead) {
  TempDir dir;
  dori::testsupport::write_level_dat(dir / "real", 1'700'000'000'123);
  fs::create_directories(dir / "linked");
  fs::create_symlink(dir / "real" / "level.dat", dir / "linked" / "level.dat");
  // The link's target was just written as a good level.dat, so nullopt can come from nothing but
  // the refusal to follow the link.
  EXPECT_EQ(last_played(dir / "linked"), std::nullopt);
  fs::create_directories(dir / "fifo");
  // A plain blocking open of a FIFO waits for a writer, and none ever comes here. If the reader
  // lost its check for a regular file, this test would hang instead of failing.
  ASSERT_EQ(::mkfifo((dir / "fifo" / "level.dat").c_str(), 0600), 0);
  EXPECT_EQ(last_played(dir / "fifo"), std::nullopt) << "a FIFO is not waited on";
}

// Pins how loosely typed keys convert. Numbers of other widths count and fractions are cut: a
// GameType of 2.9 gives 2, and the long 0x100000003 gives 3, its low 32 bits. A mode outside 0 to
// 3, such as 4, 7 or -1, falls back to 0, as does text. hardcore goes by the low byte of an
// integer, so the short 256 (0x0100) is false. A NaN LastPlayed becomes 0, and a LevelName that is
// no string gives way to the folder name.
TEST(WorldSummary, KeysOfEveryKind) {
  TempDir dir;
  // Writes one level.dat from the keys a case adds. With in_data they are wrapped in a "Data"
  // compound, which needs its own end tag before the one that closes the root.
  const auto level = [&](const std::string& folder, const std::function<void(NbtWriter&)>& keys, bool in_data = true) {
    NbtWriter nbt;
    if (in_data) nbt.compound("Data");
    keys(nbt);
    if (in_data) nbt.end();
    nbt.end();
    dori::testsupport::write_gzip(dir / folder / "level.dat", nbt.bytes());
  };
  const struct {
    const char* folder;
    std::function<void(NbtWriter&)> keys;
    // False leaves the keys at the root. "DataReplaced" uses this to write "Data" twice, first as
    // a compound and then as an int: the later tag wins, so GameType is read from the root (2) and
    // not from the earlier compound (1).
    bool in_data;
    // In order: folder, display name, icon, last played, hardcore, game mode.
    WorldSummary expected;
  } cases[] = {
      {"Plain", [](NbtWriter& n) { n.string("LevelName", "Gold Rush").int_("GameType", 1).long_("LastPlayed", 5); },
       true, {"Plain", "Gold Rush", std::nullopt, 5, false, 1}},
      {"Unnamed", [](NbtWriter&) {}, true, {"Unnamed", "Unnamed", std::nullopt, 0, false, 0}},
      {"NameNotAString", [](NbtWriter& n) { n.int_("LevelName", 3); }, true,
       {"NameNotAString", "NameNotAString", std::nullopt, 0, false, 0}},
      {"ModeSeven", [](NbtWriter& n) { n.int_("GameType", 7); }, true, {"ModeSeven", "ModeSeven", std::nullopt, 0, false, 0}},
      {"ModeText", [](NbtWriter& n) { n.string("GameType", "2"); }, true,
       {"ModeText", "ModeText", std::nullopt, 0, false, 0}},
      {"ModeFloat", [](NbtWriter& n) { n.float_("GameType", 2.0f); }, true,
       {"ModeFloat", "ModeFloat", std::nullopt, 0, false, 2}},
      {"ModeLong", [](NbtWriter& n) { n.long_("GameType", 0x1'0000'0003); }, true,
       {"ModeLong", "ModeLong", std::nullopt, 0, false, 3}},
      {"ModeFour", [](NbtWriter& n) { n.int_("GameType", 4); }, true, {"ModeFour", "ModeFour", std::nullopt, 0, false, 0}},
      {"ModeDouble", [](NbtWriter& n) { n.double_("GameType", 2.9); }, true,
       {"ModeDouble", "ModeDouble", std::nullopt, 0, false, 2}},
      {"HardcoreFloat", [](NbtWriter& n) { n.float_("hardcore", 1.5f); }, true,
       {"HardcoreFloat", "HardcoreFloat", std::nullopt, 0, true, 0}},
      {"ModeNegative", [](NbtWriter& n) { n.byte("GameType", -1); }, true,
       {"ModeNegative", "ModeNegative", std::nullopt, 0, false, 0}},
      {"HardcoreByte", [](NbtWriter& n) { n.byte("hardcore", 1); }, true,
       {"HardcoreByte", "HardcoreByte", std::nullopt, 0, true, 0}},
      {"HardcoreLowByteZero", [](NbtWriter& n) { n.short_("hardcore", 256); }, true,
       {"HardcoreLowByteZero", "HardcoreLowByteZero", std::nullopt, 0, false, 0}},
      {"HardcoreDouble", [](NbtWriter& n) { n.double_("hardcore", 1.0); }, true,
       {"HardcoreDouble", "HardcoreDouble", std::nullopt, 0, true, 0}},
      {"PlayedInt", [](NbtWriter& n) { n.int_("LastPlayed", -2); }, true, {"PlayedInt", "PlayedInt", std::nullopt, -2, false, 0}},
      {"PlayedNaN", [](NbtWriter& n) { n.double_("LastPlayed", std::nan("")); }, true,
       {"PlayedNaN", "PlayedNaN", std::nullopt, 0, false, 0}},
      {"AtTheRoot", [](NbtWriter& n) { n.string("LevelName", "Root keys").int_("GameType", 3); }, false,
       {"AtTheRoot", "Root keys", std::nullopt, 0, false, 3}},
      {"DataReplaced", [](NbtWriter& n) { n.compound("Data").int_("GameType", 1).end().int_("Data", 0).int_("GameType", 2); },
       false, {"DataReplaced", "DataReplaced", std::nullopt, 0, false, 2}},
      // 31 KB of gzip: two lists of 16,000,000 empty compounds, around keys
      // nested in lists and arrays that are no keys of the level.
      {"HugeLists",
       [](NbtWriter& n) {
         // Tag type 10 is a compound, and an empty one is a single zero end byte, so 16,000,000
         // zero bytes are exactly that many elements.
         n.list("a", 10, 16'000'000).raw(std::string(16'000'000, '\0'));
         // LevelName stands between the two lists, so it is found only if the first list was
         // skipped to its exact end. Together the lists take 32,000,000 bytes, still below the 32
         // MiB limit.
         n.string("LevelName", "Kept").list("b", 10, 16'000'000).raw(std::string(16'000'000, '\0'));
         // Decoys: a GameType of 3 inside a list and a LastPlayed of 9 inside "Player". The
         // expected mode 0 and time 7 show that depth counts, not just the key's name.
         n.list("nested", 10, 1).int_("GameType", 3).end().compound("Player").long_("LastPlayed", 9).end();
         // An int array is a four-byte count, here 2, followed by four bytes per element. The
         // reader must step over all of it to reach the real LastPlayed of 7.
         n.member(11, "ints").be(2, 4).be(1, 4).be(2, 4).long_("LastPlayed", 7);
       },
       true, {"HugeLists", "Kept", std::nullopt, 7, false, 0}},
  };
  for (const auto& c : cases) {
    level(c.folder, c.keys, c.in_data);
    // Started after level() has returned, so the measurement brackets the read and not the
    // building of the large test strings.
    dori_bench::PeakAbove peak;
    peak.start();
    EXPECT_EQ(world_summary(dir / c.folder), c.expected) << c.folder;
    peak.stop();
    // For the 32,000,000 compounds of "HugeLists" this bound leaves about two bytes each, so a
    // reader that keeps an object per list element cannot pass.
    EXPECT_LT(peak.kib(), 64 * 1024) << c.folder << ": read within 64 MB";
  }
}

TEST(WorldSummary, IconAndWhatIsNoWorld) {
  TempDir dir;
  write_level(dir / "Iconic", {});
  write_file(dir / "Iconic" / "icon.png", "png");
  EXPECT_EQ(world_summary(dir / "Iconic")->icon, dir / "Iconic" / "icon.png");
  write_level(dir / "IconFolder", {});
  fs::create_directories(dir / "IconFolder" / "icon.png");
  // An unusable icon costs the world just its icon: the summary itself must still exist, or the
  // dereference here would be invalid.
  EXPECT_EQ(world_summary(dir / "IconFolder")->icon, std::nullopt);
  write_level(dir / "IconLink", {});
  fs::create_symlink(dir / "Iconic" / "icon.png", dir / "IconLink" / "icon.png");
  EXPECT_EQ(world_summary(dir / "IconLink")->icon, std::nullopt);

  fs::create_directories(dir / "NoLevel");
  fs::create_directories(dir / "LevelFolder" / "level.dat");
  // The NBT is well formed but not compressed, so the missing gzip layer alone disqualifies it.
  write_file(dir / "NotGzip" / "level.dat", dori::testsupport::level_dat_nbt({}));
  // A root of type 8, a string, where a compound is required. The explicit length of 5 is needed
  // because the literal contains zero bytes, at which a plain C string would end.
  dori::testsupport::write_gzip(dir / "StringRoot" / "level.dat", std::string("\x08\0\0\0\0", 5));
  write_file(dir / "file.txt", "x");
  for (const char* not_a_world : {"NoLevel", "LevelFolder", "NotGzip", "StringRoot", "file.txt", "missing"}) {
    EXPECT_EQ(world_summary(dir / not_a_world), std::nullopt) << not_a_world;
  }
  // An inflated level.dat above 32 MiB is not one.
  dori::testsupport::write_gzip(dir / "Huge" / "level.dat", NbtWriter()
                                                                .member(7, "pad")
                                                                .be(kMaxLevelBytes, 4)
                                                                .raw(std::string(kMaxLevelBytes, '\0'))
                                                                .end()
                                                                .bytes());
  // The byte array's payload alone is kMaxLevelBytes, so the tag headers and the end byte push the
  // inflated size just over the limit.
  EXPECT_EQ(world_summary(dir / "Huge"), std::nullopt);
}

TEST(ListWorlds, MostRecentFirstTiesInListingOrder) {
  TempDir dir;
  const fs::path saves = dir / "saves";
  EXPECT_TRUE(list_worlds(saves).empty()) << "no saves folder yet";
  write_level(saves / "Old", {.last_played = 100});
  write_level(saves / "New", {.last_played = 300});
  write_level(saves / "TieA", {.last_played = 200});
  write_level(saves / "TieB", {.last_played = 200});
  // Has no LastPlayed, which counts as 0 and sorts behind every dated world.
  write_level(saves / "Never", {});
  fs::create_directories(saves / "Empty");
  // Dated newest of all, so it would head the list if unfinished import folders were not skipped.
  write_level(saves / (std::string(kImportPrefix) + "123"), {.last_played = 999});
  write_file(saves / "notes.txt", "x");
  // A linked world folder names a folder elsewhere: no world of this one.
  fs::create_directory_symlink(saves / "New", saves / "Linked");
  // Directory order is up to the file system, so the expected order of the two ties is read from a
  // listing instead of being assumed from their names.
  std::vector<std::string> ties;
  files::DirEntries entries(saves);
  while (auto entry = entries.next()) {
    if (entry->file_name.starts_with("Tie")) ties.push_back(entry->file_name);
  }
  ASSERT_EQ(ties.size(), 2u);
  EXPECT_EQ(folders(list_worlds(saves)), (std::vector<std::string>{"New", ties[0], ties[1], "Old", "Never"}));
  write_file(dir / "file", "x");
  EXPECT_TRUE(list_worlds(dir / "file").empty());
  EXPECT_EQ(world_summary(saves / "Linked"), std::nullopt);
  fs::create_directory_symlink(saves, dir / "linked-saves");
  EXPECT_TRUE(list_worlds(dir / "linked-saves").empty()) << "nor is a linked saves folder read";
}

// find_world_root separates two outcomes: a search that finds nothing succeeds with an empty
// optional, hence the dereference before comparing with nullopt, while a folder that cannot be
// searched is an error, as the last line expects.
TEST(FindWorldRoot, ShallowestLevelDatOutsideMacMetadata) {
  TempDir dir;
  write_level(dir / "top", {});
  fs::create_directories(dir / "top" / "sub");
  write_level(dir / "top" / "sub" / "deeper", {});
  EXPECT_EQ(*find_world_root(dir / "top"), dir / "top");

  write_level(dir / "two" / "A" / "B", {});
  // Two folders below the start is the deepest level searched. The next case puts the world at
  // three and finds nothing.
  EXPECT_EQ(*find_world_root(dir / "two"), dir / "two" / "A" / "B");
  write_level(dir / "three" / "A" / "B" / "C", {});
  EXPECT_EQ(*find_world_root(dir / "three"), std::nullopt);

  write_level(dir / "mac" / "__MACOSX", {});
  write_level(dir / "mac" / "__MACOSX_extra", {});
  write_level(dir / "mac" / "deep" / "World", {});
  // Both "__MACOSX" folders are nearer the top than the real world, yet they lose, which shows
  // that names are matched by prefix and not just in full.
  EXPECT_EQ(*find_world_root(dir / "mac"), dir / "mac" / "deep" / "World");

  write_level(dir / "shallow" / "a" / "b", {});
  write_level(dir / "shallow" / "c", {});
  // "a/b" is met at depth two and "c" at depth one. Depth decides, whatever order the folders are
  // listed in.
  EXPECT_EQ(*find_world_root(dir / "shallow"), dir / "shallow" / "c");

  // A linked level.dat deeper down is not a regular file there.
  fs::create_directories(dir / "linked" / "w");
  fs::create_symlink(dir / "top" / "level.dat", dir / "linked" / "w" / "level.dat");
  EXPECT_EQ(*find_world_root(dir / "linked"), std::nullopt);
  EXPECT_FALSE(find_world_root(dir / "missing"));
}

TEST(UniqueWorldDir, CleansTheNameAndCountsUp) {
  TempDir dir;
  // Each forbidden character becomes one underscore, so "/:*" gives "___". Blanks are trimmed at
  // both ends, and a name that is then empty, "." or ".." is replaced, since those cannot name a
  // new folder.
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"My World", "My World"},          {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"  \t spaced \n", "spaced"},      {"", "Imported World"},
      {"   ", "Imported World"},         {".", "Imported World"},
      {"..", "Imported World"},          {"/:*", "___"},
      {"Überworld ", "Überworld"},
  };
  // Nothing is created during the loop, so "Imported World" can be expected repeatedly without a
  // number.
  for (const auto& c : cases) EXPECT_EQ(unique_world_dir(dir.path(), c.name), dir / c.folder) << c.name;
  fs::create_directories(dir / "My World");
  // The first taker has no number, so counting starts at 2.
  EXPECT_EQ(unique_world_dir(dir.path(), "My World"), dir / "My World (2)");
  write_file(dir / "My World (2)", "a file takes the name too");
  EXPECT_EQ(unique_world_dir(dir.path(), "My World"), dir / "My World (3)");
  EXPECT_FALSE(fs::exists(dir / "My World (3)")) << "creates nothing";
}

// take_world_dir leaves the making of the folder to a callback and moves to the next name when
// that reports the name as taken. This closes the gap between looking for a free name and using
// it.
TEST(TakeWorldDir, ParallelTakersNeverShareAFolder) {
  TempDir dir;
  // Sized before the threads start and never resized while they run. Each thread writes its own
  // element, so no lock is needed.
  std::vector<std::string> taken(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    threads.emplace_back([&, i] {
      auto path = take_world_dir(dir.path(), "World", [](const fs::path& p) -> dori::Status {
        // mkdir is atomic: of several threads trying one name, one succeeds and the others get
        // EEXIST.
        if (::mkdir(p.c_str(), 0777) != 0) return dori::Error::from_errno();
        return dori::ok();
      });
      taken[i] = path ? path->filename().string() : path.error().text();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()).size(), taken.size());
  // Needed besides the check above, since one thread's error text would also count as a distinct
  // string.
  EXPECT_EQ(names_in(dir.path()).size(), taken.size());
  // A dangling link is free to look at, taken to make: the next one is used.
  fs::create_symlink(dir.path() / "nowhere", dir / "Linked");
  auto next = take_world_dir(dir.path(), "Linked", [](const fs::path& p) -> dori::Status {
    if (::mkdir(p.c_str(), 0777) != 0) return dori::Error::from_errno();
    return dori::ok();
  });
  EXPECT_EQ(*next, dir / "Linked (2)");
  // An error other than a taken name must end the search, because a higher number would not cure a
  // lack of permission.
  auto refused = take_world_dir(dir.path(), "Other", [](const fs::path&) -> dori::Status {
    return dori::Error::from_errno(EACCES);
  });
  EXPECT_FALSE(refused);
}

TEST(CopyWorld, FoldersAndFilesWithoutLocksOrLinks) {
  TempDir dir;
  const fs::path source = dir / "source";
  write_level(source, {});
  write_file(source / "region" / "r.0.0.mca", std::string(20000, 'r'));
  write_file(source / "session.lock", "lock");
  write_file(source / "DIM-1" / "session.lock", "lock");
  fs::create_directories(source / "empty");
  write_file(dir / "secret", "outside");
  fs::create_symlink(dir / "secret", source / "link");
  // Points at the directory that holds the source itself, so a copy that followed it would walk
  // back into its own input.
  fs::create_directory_symlink(dir.path(), source / "folder-link");
  ASSERT_EQ(::mkfifo((source / "fifo").c_str(), 0600), 0);
  ASSERT_TRUE(copy_world(source, dir / "out" / "copy"));
  EXPECT_EQ(files_under(dir / "out" / "copy"), (Files{"level.dat", "region/r.0.0.mca"}));
  // files_under lists files, so a folder with nothing in it has to be checked separately.
  EXPECT_TRUE(fs::is_directory(dir / "out" / "copy" / "empty"));
  EXPECT_EQ(dori::testsupport::read_file(dir / "out" / "copy" / "region" / "r.0.0.mca"), std::string(20000, 'r'));
  EXPECT_FALSE(copy_world(dir / "missing", dir / "out2"));

  // Nothing is written through a link below the destination.
  fs::create_directories(dir / "outside");
  fs::create_directories(dir / "planted");
  fs::create_directory_symlink(dir / "outside", dir / "planted" / "region");
  // The source has a "region" folder and the destination a link of that name. The copy must fail
  // there instead of merging into the link's target.
  EXPECT_FALSE(copy_world(source, dir / "planted"));
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
}

// Gives each test a fresh directory. The saves folder is just a path at first, so import_world has
// to create it.
class ImportWorld : public ::testing::Test {
 protected:
  fs::path saves() const { return dir_ / "saves"; }
  fs::path path(const std::string& name) const { return dir_ / name; }
  // Returns "Imported " with the folder name chosen, or "Failed: " with the error text.
  std::string import(const fs::path& source, const ImportLimits& limits = {}) {
    auto imported = import_world(saves(), source, limits);
    return imported ? "Imported " + *imported : "Failed: " + imported.error().text();
  }
  // No folder of an import is left in the saves folder.
  void expect_no_import_folder() {
    // names_in throws on a missing folder, so call this after an import that has created saves.
    for (const std::string& name : names_in(saves())) EXPECT_FALSE(name.starts_with(kImportPrefix)) << name;
  }
  std::string level() const { return dori::testsupport::gzip_bytes(dori::testsupport::level_dat_nbt({})); }

  TempDir dir_;
};

TEST_F(ImportWorld, AFolderUnderItsOwnNameThenNumbered) {
  write_level(path("My World"), {});
  write_file(path("My World") / "session.lock", "lock");
  write_file(path("secret"), "outside");
  fs::create_symlink(path("secret"), path("My World") / "link");
  EXPECT_EQ(import(path("My World")), "Imported My World");
  EXPECT_EQ(import(path("My World")), "Imported My World (2)");
  EXPECT_EQ(import(path("My World")), "Imported My World (3)");
  EXPECT_EQ(files_under(saves() / "My World"), (Files{"level.dat"})) << "no lock, no link";
  EXPECT_TRUE(fs::exists(path("My World") / "session.lock")) << "the source stays as it was";

  write_level(path("A") / "B", {});
  // The name comes from the folder where the world was found, "B", not from the one picked, "A".
  EXPECT_EQ(import(path("A")), "Imported B");
  write_level(path("X") / "Y" / "Z" / "W", {});
  EXPECT_EQ(import(path("X")), "Failed: That folder isn't a Minecraft world (no level.dat found)");
  write_file(path("notes.txt"), "x");
  EXPECT_EQ(import(path("notes.txt")), "Failed: Pick a world folder or a .zip file");
  EXPECT_EQ(import(path("missing")), "Failed: Pick a world folder or a .zip file");
  write_level(path("***"), {});
  EXPECT_EQ(import(path("***")), "Imported ___");
}

TEST_F(ImportWorld, AZipNamedAfterItselfWhenTheWorldIsAtItsTop) {
  write_zip(path("My World.ZIP"), {{"level.dat", level()}, {"session.lock", "lock"}, {"region/r.0.0.mca", "r"}});
  // A world at the top of a zip has no folder name of its own, so the zip's name without its
  // extension is used. The upper-case ".ZIP" is recognised too.
  EXPECT_EQ(import(path("My World.ZIP")), "Imported My World");
  EXPECT_EQ(import(path("My World.ZIP")), "Imported My World (2)");
  EXPECT_EQ(files_under(saves() / "My World"), (Files{"level.dat", "region/r.0.0.mca"}));
  expect_no_import_folder();
  EXPECT_EQ(list_worlds(saves()).size(), 2u);
}

TEST_F(ImportWorld, ZipLayouts) {
  // The rows share one saves folder, so their order matters: the first takes "World", which makes
  // the later Mac metadata row "World (2)". In the member modes, 0120777 marks a symbolic link and
  // 010644 a FIFO.
  const struct {
    const char* what;
    std::vector<ZipMember> members;
    std::string result;
    Files files;  // of the imported folder
  } cases[] = {
      {"backslashes separate", {{"World\\level.dat", level()}, {"World\\data\\x.dat", "x"}}, "Imported World",
       {"data/x.dat", "level.dat"}},
      {"two levels down", {{"outer/", ""}, {"outer/Deep/level.dat", level()}}, "Imported Deep", {"level.dat"}},
      {"Mac metadata beside the world",
       {{"__MACOSX/level.dat", level()}, {"World/level.dat", level()}}, "Imported World (2)", {"level.dat"}},
      {"a climb that stays inside", {{"W/level.dat", level()}, {"W/a/../b.txt", "b"}}, "Imported W",
       {"b.txt", "level.dat"}},
      {"a lock inside the world", {{"Locked/level.dat", level()}, {"Locked/session.lock", "lock"}}, "Imported Locked",
       {"level.dat"}},
      {"links and devices become nothing",
       {{"Linky/level.dat", level()}, {"Linky/link", "/etc/passwd", 0120777}, {"Linky/fifo", "", 010644}},
       "Imported Linky", {"level.dat"}},
      {"no world", {{"readme.txt", "hi"}}, "Failed: That zip doesn't contain a Minecraft world (no level.dat found)", {}},
      {"three levels down", {{"a/b/c/level.dat", level()}},
       "Failed: That zip doesn't contain a Minecraft world (no level.dat found)", {}},
  };
  for (const auto& c : cases) {
    write_zip(path("case.zip"), c.members);
    const std::string result = import(path("case.zip"));
    EXPECT_EQ(result, c.result) << c.what;
    if (result.starts_with("Imported ")) {
      // "Imported " is nine characters long, so substr(9) leaves the folder name.
      EXPECT_EQ(files_under(saves() / result.substr(9)), c.files) << c.what;
    }
    expect_no_import_folder();
  }
}

TEST_F(ImportWorld, OfTwoWorldsAtOneDepthTheOneListedFirst) {
  write_zip(path("two.zip"), {{"First/level.dat", level()}, {"Second/level.dat", level()}});
  const std::string result = import(path("two.zip"));
  // Which of two equally deep folders is listed first depends on the file system, so either answer
  // is right.
  ASSERT_TRUE(result == "Imported First" || result == "Imported Second") << result;
  EXPECT_EQ(names_in(saves()).size(), 1u) << "the other one went with the import folder";
}

TEST_F(ImportWorld, UnsafeAndOversizedZipsLeaveNothing) {
  // The two limit rows just cross their bounds: 5000 bytes of "big" against 4096, and four members
  // against 3.
  const struct {
    const char* what;
    std::vector<ZipMember> members;
    ImportLimits limits;
    std::string result;
  } cases[] = {
      {"a climb above the top", {{"level.dat", level()}, {"../x", "x"}}, {}, "Failed: Unsafe path in zip: ../x"},
      {"a climb by backslashes", {{"a\\..\\..\\x", "x"}}, {}, "Failed: Unsafe path in zip: a\\..\\..\\x"},
      {"an absolute name", {{"/tmp/x", "x"}}, {}, "Failed: Unsafe path in zip: /tmp/x"},
      {"an absolute name by backslash", {{"\\tmp\\x", "x"}}, {}, "Failed: Unsafe path in zip: \\tmp\\x"},
      {"a drive", {{"C:\\x", "x"}}, {}, "Failed: Unsafe path in zip: C:\\x"},
      {"more bytes than allowed", {{"level.dat", level()}, {"big", std::string(5000, 'b')}}, {.bytes = 4096},
       "Failed: That zip is too big to be a world"},
      {"more entries than allowed", {{"level.dat", level()}, {"a", ""}, {"b", ""}, {"c", ""}}, {.entries = 3},
       "Failed: That zip is too big to be a world"},
  };
  for (const auto& c : cases) {
    write_zip(path("bad.zip"), c.members);
    EXPECT_EQ(import(path("bad.zip"), c.limits), c.result) << c.what;
    EXPECT_TRUE(names_in(saves()).empty()) << c.what;
    // From a folder inside saves, "../x" would land in saves, which the line above covers; from
    // saves itself it would land here.
    EXPECT_FALSE(fs::exists(dir_ / "x")) << c.what;
  }
  const ImportLimits defaults;
  // This is 16 GiB.
  EXPECT_EQ(defaults.bytes, 17'179'869'184u);
  EXPECT_EQ(defaults.entries, 1'000'000u);
  write_file(path("broken.zip"), "PK\x03\x04 not really");
  // Just the prefix is compared, so the wording of the zip error may change.
  EXPECT_TRUE(import(path("broken.zip")).starts_with("Failed: ")) << import(path("broken.zip"));
  EXPECT_TRUE(names_in(saves()).empty());
}

TEST_F(ImportWorld, LeftoverImportFoldersGoButRunningOnesStay) {
  write_level(saves() / ".import-1", {});
  fs::create_directories(saves() / ".import-2");
  // Holds the descriptor to the end of the test. Closing it would release the lock, and the folder
  // would then look abandoned.
  dori::UniqueFd held(::open((saves() / ".import-2").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(held);
  // The lock marks an import as still running. flock ties it to this open of the folder, so it
  // also conflicts with another open in the same process, and the test needs no second one.
  ASSERT_EQ(::flock(held.get(), LOCK_EX | LOCK_NB), 0);
  write_level(path("W"), {});
  EXPECT_EQ(import(path("W")), "Imported W");
  // ".import-1" goes although it contains a complete world, since no lock is held on it. Importing
  // a plain folder is enough to start the sweep.
  EXPECT_EQ(names_in(saves()), (std::set<std::string>{".import-2", "W"}));
}

// A saves folder that is a link names a folder elsewhere: neither a world
// folder nor a zip is brought there, and nothing there is swept away.
TEST_F(ImportWorld, ALinkedSavesFolderIsRefusedAndItsTargetStaysAsItWas) {
  write_level(path("W"), {});
  write_zip(path("W.zip"), {{"level.dat", level()}});
  // An unlocked leftover, which the sweep would delete in an ordinary saves folder. Its survival
  // shows that the link is refused before any cleaning.
  write_file(path("elsewhere") / ".import-1" / "keep", "k");
  fs::create_directory_symlink(path("elsewhere"), saves());
  for (const fs::path& source : {path("W"), path("W.zip")}) {
    EXPECT_EQ(import(source), "Failed: saves is a symbolic link, which is not followed here") << source;
  }
  EXPECT_EQ(files_under(path("elsewhere")), (Files{".import-1/keep"}));
}

TEST_F(ImportWorld, ParallelImportsOfOneZipTakeDistinctFolders) {
  write_zip(path("Same.zip"), {{"level.dat", level()}, {"region/r.0.0.mca", std::string(100000, 'r')}});
  std::vector<std::string> results(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Every import also sweeps leftovers, so the threads test that none removes a folder another
    // is still filling.
    threads.emplace_back([&, i] { results[i] = import(path("Same.zip")); });
  }
  for (auto& t : threads) t.join();
  // Which thread gets which number is open, so the results are compared as a set. The exact names
  // also show that no number was skipped.
  EXPECT_EQ(std::set<std::string>(results.begin(), results.end()),
            (std::set<std::string>{"Imported Same", "Imported Same (2)", "Imported Same (3)", "Imported Same (4)",
                                   "Imported Same (5)", "Imported Same (6)"}));
  expect_no_import_folder();
  for (const WorldSummary& world : list_worlds(saves())) {
    // Distinct names are not enough: each folder must also hold the whole world.
    EXPECT_EQ(files_under(saves() / world.folder), (Files{"level.dat", "region/r.0.0.mca"})) << world.folder;
  }
}

}  // namespace
}  // namespace dori_core::world::importer
