/*
 * Covers how the launcher finds its client jar for a Minecraft version and puts it into a
 * profile's mods folder. A lookup chooses between a cached jar, which must be shown to be current
 * by cache.properties, and one shipped with the resources; placing then compares, writes and
 * clears out old copies. The file helpers underneath are tested on their own: bounded reading,
 * replacing, listing and removing. All of it runs on real files in temporary folders, because
 * links, pipes and folders in the wrong place are the cases that matter most.
 */
#include "dori/core/mods/client_jar.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <compare>
#include <filesystem>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"
#include "log_capture.hpp"
#include "record_test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace mods = dori_core::mods;

// Counts direct entries of any kind, hidden ones included, so a leftover temporary file shows up
// in the number.
std::ptrdiff_t entry_count(const fs::path& folder) {
  return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}
using dori::testsupport::LogCapture;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::TempHome;
using dori::testsupport::write_file;

struct JarOrderCase {
  const char* a;
  const char* b;
  std::strong_ordering expected;
};

TEST(CompareVersions, PlainPieceOrder) {
  // The rows fit a rule of numeric pieces where missing ones count as zero and so do pieces that
  // are not plain numbers. Thus 1.21.4-rc2 equals 1.21.4, while 1.21.4-2 has a fourth piece of 2
  // and is greater, and 0.16.10+build.3 wins by its final 3. The 20-digit number lies beyond the
  // signed 64-bit range and also counts as zero.
  const JarOrderCase cases[] = {
      {"1.21", "1.21.0.0", std::strong_ordering::equal},
      {"1.21.4-rc2", "1.21.4", std::strong_ordering::equal},
      {"1.20-pre1", "1.20", std::strong_ordering::equal},
      {"1.21.4-2", "1.21.4", std::strong_ordering::greater},
      {"r2", "1", std::strong_ordering::less},
      {"", "0", std::strong_ordering::equal},
      {"1.2.", "1.2", std::strong_ordering::equal},
      {"12345678901234567890", "0", std::strong_ordering::equal},
      {"1.21.10", "1.21.9", std::strong_ordering::greater},
      {"007", "7", std::strong_ordering::equal},
      {"0.16.10+build.3", "0.16.10", std::strong_ordering::greater},
      {"2.3.9", "2.4.0", std::strong_ordering::less},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(mods::compare_versions(c.a, c.b), c.expected);
  }
}

// Sets up a launcher of version 2.4.0, against which cached jars are judged, with its data and
// resources in temporary folders.
class ClientJarLookup : public testing::Test {
 protected:
  ClientJarLookup() {
    env_.launcher_version = "2.4.0";
    // Members are built before the constructor body runs, so the temporary home is already in
    // place when the data root is asked for.
    env_.data_dir = dori_core::files::data_root(false);
    env_.resources_dir = resources_.path();
  }
  fs::path cached(const std::string& mc) const { return mods::gamejars_dir(env_) / (mc + ".jar"); }
  fs::path builtin(const std::string& mc) const { return resources_ / "gamejars" / (mc + ".jar"); }
  void cache_properties(const std::string& text) { write_file(mods::gamejars_dir(env_) / "cache.properties", text); }

  TempHome home_;
  TempDir resources_;
  dori_core::Env env_;
};

TEST_F(ClientJarLookup, CachedJarCountsWhenCurrent) {
  struct Case {
    const char* name;
    std::string properties;
    bool uses_cache;
  };
  // A launcher mark equal to 2.4.0 makes the jar current even if its own version is older.
  // Otherwise the jar's version must be at least 2.4.0, so 2.5 passes and 2.3.0 does not. The
  // global version is consulted only when the jar has no key, which is why 1.0 loses despite a
  // global 9. A single byte that is not UTF-8, even in a comment line, discards the whole file,
  // good keys included.
  const Case cases[] = {
      {"launcher mark wins over an older version", "jar.1.21.1=2.3.0\njar.1.21.1.launcher=2.4.0\n", true},
      {"mark of another launcher", "jar.1.21.1=2.3.0\njar.1.21.1.launcher=2.3.5\n", false},
      {"own version not older", "jar.1.21.1 = 2.4.0\n", true},
      {"newer release", "jar.1.21.1=2.5\n", true},
      {"global version when the jar has no key", "version=2.4.0\n", true},
      {"jar key before the global version", "version=9\njar.1.21.1=1.0\n", false},
      {"last pair wins", "jar.1.21.1=9\njar.1.21.1=1\n", false},
      {"comments and blank lines", "#jar.1.21.1=9\n!x\n\r\nnoequals\njar.1.21.1=9\r\n", true},
      {"no cache.properties", "", false},
      {"file that is not text counts as empty", "jar.1.21.1=9\n#\xff\n", false},
      {"text beyond ASCII", "#\xc3\xa9\njar.1.21.1=9\n", true},
  };
  // The cached jar stays on disk for every row; only the properties decide whether it counts.
  write_file(cached("1.21.1"), "cached");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of the previous row are cleared first. An empty text then means there is no properties
    // file at all, not an empty one.
    fs::remove(mods::gamejars_dir(env_) / "cache.properties");
    if (!c.properties.empty()) cache_properties(c.properties);
    // Without a shipped jar, a stale cache must give nothing. Once the shipped jar is written, a
    // stale cache falls back to it, while a current cache still goes first.
    fs::remove_all(resources_ / "gamejars");
    EXPECT_EQ(mods::find_cached_client_jar(env_, "1.21.1"), c.uses_cache ? std::optional(cached("1.21.1")) : std::nullopt);
    write_file(builtin("1.21.1"), "builtin");
    EXPECT_EQ(mods::find_cached_client_jar(env_, "1.21.1"), c.uses_cache ? cached("1.21.1") : builtin("1.21.1"));
  }
}

TEST_F(ClientJarLookup, DevFlagLeavesTheCacheOut) {
  write_file(cached("26.1"), "cached");
  cache_properties("jar.26.1=9\n");
  // The cached jar is current by its properties, so only the flag can explain why it is passed
  // over.
  env_.dev = true;
  EXPECT_EQ(mods::find_cached_client_jar(env_, "26.1"), std::nullopt);
  EXPECT_EQ(mods::client_jar_path(env_, "26.1"), std::nullopt);
  write_file(builtin("26.1"), "builtin");
  EXPECT_EQ(mods::find_cached_client_jar(env_, "26.1"), builtin("26.1"));
  env_.dev = false;
  EXPECT_EQ(mods::client_jar_path(env_, "26.1"), cached("26.1"));
}

TEST_F(ClientJarLookup, NamesThatAreNotPlainFileNamesFindNothing) {
  write_file(resources_ / "gamejars" / "x.jar", "x");
  // This is the file that "../x" would reach from the gamejars folder, so a name that got through
  // would find something and fail the test.
  write_file(resources_ / "x.jar", "outside");
  for (const char* name : {"../x", "a/b", "", ".."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(mods::find_cached_client_jar(env_, name), std::nullopt);
    EXPECT_EQ(mods::client_jar_path(env_, name), std::nullopt);
  }
}

TEST_F(ClientJarLookup, BytesOfTheJarFound) {
  auto missing = mods::cached_client_jar(env_, "1.21.4");
  // Absence is a success holding no value, which callers must tell apart from a failure to read.
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());
  write_file(builtin("1.21.4"), "builtin bytes");
  auto bytes = mods::cached_client_jar(env_, "1.21.4");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes->value(), "builtin bytes");
  // A jar that cannot be read for another reason than its absence fails.
  fs::remove(builtin("1.21.4"));
  // A folder under the jar's name exists but has no bytes to read, so the lookup finds it and the
  // read fails.
  fs::create_directories(builtin("1.21.4"));
  EXPECT_FALSE(mods::cached_client_jar(env_, "1.21.4").ok());
}

TEST(ReadJar, RefusesAFifoWithoutWaitingForAWriter) {
  TempDir dir;
  const fs::path fifo = dir / "pipe.jar";
  // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
  // here, so a plain blocking open would hang this test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto bytes = mods::read_jar(fifo);
  ASSERT_FALSE(bytes.ok());
  EXPECT_NE(bytes.error().text().find("not a regular file"), std::string::npos);
}

TEST(ReadJar, RefusesFilesAboveTheLimit) {
  TempDir dir;
  const fs::path big = dir / "big.jar";
  write_file(big, "");
  fs::resize_file(big, mods::kMaxJarBytes + 1);  // sparse: costs no disk
  auto bytes = mods::read_jar(big);
  ASSERT_FALSE(bytes.ok());
  EXPECT_NE(bytes.error().text().find("larger than"), std::string::npos);
}

TEST(WriteClientJar, ReplacesTheJarAndReportsAFailedWrite) {
  TempDir dir;
  const fs::path mods_dir = dir / "mods";
  // The mods folder does not exist yet, so the first write has to create it.
  ASSERT_TRUE(mods::write_client_jar(mods_dir, "1.21.1", "one").ok());
  ASSERT_TRUE(mods::write_client_jar(mods_dir, "1.21.1", "two").ok());
  EXPECT_EQ(read_file(mods_dir / "dado-divovu-1.21.1.jar"), "two");
  EXPECT_EQ(entry_count(mods_dir), 1) << "no temporary file stays";

  // A target that is a folder cannot be replaced: a failure, and no temporary file left.
  fs::create_directories(mods_dir / "dado-divovu-26.1.jar" / "inside");
  EXPECT_FALSE(mods::write_client_jar(mods_dir, "26.1", "bytes").ok());
  // The jar from before and the folder in the way are the two entries.
  EXPECT_EQ(entry_count(mods_dir), 2);

  // A mods folder that is a link is not written through.
  TempDir outside;
  // The real folder has to go first, since a link cannot be created over an existing path.
  fs::remove_all(mods_dir);
  fs::create_directory_symlink(outside.path(), mods_dir);
  EXPECT_FALSE(mods::write_client_jar(mods_dir, "1.21.1", "bytes").ok());
  EXPECT_EQ(entry_count(outside.path()), 0);
}

TEST(ListFolder, AllEntriesSortedByNameWithTheirPaths) {
  TempDir dir;
  write_file(dir / "b.jar", "b");
  write_file(dir / "B.jar", "B");
  write_file(dir / "a.jar.disabled", "a");
  fs::create_directories(dir / "c-folder");
  write_file(dir / "bad\xff.jar", "x");
  const auto entries = mods::list_folder(dir.path());
  std::vector<std::string> names;
  for (const auto& e : entries) {
    names.push_back(e.name);
    // The path must keep the original byte: one built from the cleaned-up name would point to
    // nothing on disk.
    EXPECT_TRUE(fs::exists(fs::symlink_status(e.path))) << e.path;
    EXPECT_EQ(e.path.parent_path(), dir.path());
  }
  // Byte order; the undecodable byte is replaced in the name only.
  EXPECT_EQ(names, (std::vector<std::string>{"B.jar", "a.jar.disabled", "b.jar", "bad\xEF\xBF\xBD.jar", "c-folder"}));

  // A missing folder and a path that is a plain file both give an empty list, so callers cannot
  // tell them from an empty folder.
  EXPECT_TRUE(mods::list_folder(dir / "missing").empty());
  EXPECT_TRUE(mods::list_folder(dir / "b.jar").empty());
}

TEST(RemoveFileOrLink, RemovesTheLinkNotWhatItPointsTo) {
  TempDir dir;
  write_file(dir / "outside.jar", "keep me");
  fs::create_symlink(dir / "outside.jar", dir / "link.jar");
  fs::create_directories(dir / "folder.jar");
  write_file(dir / "plain.jar", "x");
  ASSERT_EQ(::mkfifo((dir / "pipe.jar").c_str(), 0600), 0);
  // Removal works on names relative to an open folder, so the descriptor has to stay open through
  // the calls below.
  dori::UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

  EXPECT_TRUE(mods::remove_file_or_link(folder.get(), "link.jar").ok());
  EXPECT_TRUE(mods::remove_file_or_link(folder.get(), "plain.jar").ok());
  // Only plain files and links may go. A folder, a pipe and a name that does not exist are each
  // reported as failures.
  EXPECT_FALSE(mods::remove_file_or_link(folder.get(), "folder.jar").ok());
  EXPECT_FALSE(mods::remove_file_or_link(folder.get(), "pipe.jar").ok());
  EXPECT_FALSE(mods::remove_file_or_link(folder.get(), "missing.jar").ok());

  // Asking for the link's own status matters, because a plain existence check follows links and
  // would take a dangling one for absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link.jar")));
  EXPECT_FALSE(fs::exists(dir / "plain.jar"));
  EXPECT_EQ(read_file(dir / "outside.jar"), "keep me");
  EXPECT_TRUE(fs::is_directory(dir / "folder.jar"));
  EXPECT_TRUE(fs::exists(dir / "pipe.jar"));
}

// Adds a profile whose mods folder does not exist at first; tests create it themselves or leave
// that to the placement.
class ClientJarPlacement : public ClientJarLookup {
 protected:
  ClientJarPlacement() { env_.dev = false; }
  // Fills only the two fields these tests vary. The index is more than a label: it decides what
  // happens when no jar is found.
  static dori_core::launch::SupportedVersion row(const std::string& mc, std::uint64_t index) {
    dori_core::launch::SupportedVersion r;
    r.mc_version = mc;
    r.index = index;
    return r;
  }
  dori::Status place(const std::string& mc, std::uint64_t index) { return mods::place_client_jar(env_, mods_, row(mc, index)); }

  TempDir profile_;
  // Built from the profile folder, so it has to be declared after it.
  fs::path mods_ = profile_ / "mods";
};

TEST_F(ClientJarPlacement, IdenticalJarLeavesTheFolderUntouched) {
  write_file(builtin("1.21.4"), "client jar");
  write_file(mods_ / "dado-divovu-1.21.4.jar", "client jar");
  write_file(mods_ / "dado-divovu-1.20.1.jar", "older");
  struct stat before{};
  ASSERT_EQ(::stat((mods_ / "dado-divovu-1.21.4.jar").c_str(), &before), 0);

  ASSERT_TRUE(place("1.21.4", 3).ok());
  struct stat after{};
  ASSERT_EQ(::stat((mods_ / "dado-divovu-1.21.4.jar").c_str(), &after), 0);
  // Replacing a file by renaming a new one over it would change the inode, so an equal number
  // shows that the jar was not replaced. The jar for 1.20.1 survives as well: with the right bytes
  // in place, no clean-up takes place.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(read_file(mods_ / "dado-divovu-1.20.1.jar"), "older");
}

TEST_F(ClientJarPlacement, ChangedJarReplacesEveryOldCopy) {
  write_file(cached("1.21.11"), "new client");
  // The mark matches the launcher version, which makes the cached jar the one to place.
  cache_properties("jar.1.21.11.launcher=2.4.0\n");
  write_file(mods_ / "dado-divovu-1.21.4.jar", "old");
  write_file(mods_ / "dado-divovu-1.21.11.jar", "changed");
  // This file and the next two must stay: one has the prefix without the jar ending, one has the
  // name in capitals, and one is another mod. Matching needs prefix and ending, and is
  // case-sensitive.
  write_file(mods_ / "dado-divovu-notes.txt", "notes");
  write_file(mods_ / "DADO-DIVOVU-1.jar", "upper");
  write_file(mods_ / "sodium.jar", "sodium");

  ASSERT_TRUE(place("1.21.11", 5).ok());
  EXPECT_EQ(read_file(mods_ / "dado-divovu-1.21.11.jar"), "new client");
  EXPECT_FALSE(fs::exists(mods_ / "dado-divovu-1.21.4.jar"));
  EXPECT_EQ(read_file(mods_ / "dado-divovu-notes.txt"), "notes");
  EXPECT_EQ(read_file(mods_ / "DADO-DIVOVU-1.jar"), "upper");
  EXPECT_EQ(read_file(mods_ / "sodium.jar"), "sodium");
  // The new jar, the notes, the capitalised jar and the other mod make four.
  EXPECT_EQ(entry_count(mods_), 4) << "no temporary file stays";
}

TEST_F(ClientJarPlacement, LinksAreReplacedNeverWrittenThrough) {
  TempDir outside;
  write_file(builtin("1.21.4"), "client jar");
  write_file(outside / "old.jar", "someone's file");
  write_file(outside / "same.jar", "client jar");
  fs::create_directories(mods_);
  fs::create_symlink(outside / "old.jar", mods_ / "dado-divovu-1.20.1.jar");
  // A link with the right bytes is not taken for the jar itself.
  fs::create_symlink(outside / "same.jar", mods_ / "dado-divovu-1.21.4.jar");

  ASSERT_TRUE(place("1.21.4", 3).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(mods_ / "dado-divovu-1.20.1.jar")));
  // The type is read from the entry itself; following it would report a regular file even if the
  // link were still there.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(mods_ / "dado-divovu-1.21.4.jar")));
  EXPECT_EQ(read_file(mods_ / "dado-divovu-1.21.4.jar"), "client jar");
  // Both link targets keep their contents, so removal and replacement touched only the links.
  EXPECT_EQ(read_file(outside / "old.jar"), "someone's file");
  EXPECT_EQ(read_file(outside / "same.jar"), "client jar");
}

TEST_F(ClientJarPlacement, LockedFilesAreLoggedAndTheStartGoesOn) {
  LogCapture log;
  write_file(builtin("26.1"), "client jar");
  // A folder in the target's place can be neither removed nor replaced.
  write_file(mods_ / "dado-divovu-26.1.jar" / "inside", "x");
  // The pipe carries the name of an old jar but is neither a file nor a link, so its removal is
  // refused and logged.
  ASSERT_EQ(::mkfifo((mods_ / "dado-divovu-pipe.jar").c_str(), 0600), 0);

  // Neither obstacle turns into a failure: placement reports success and leaves one warning for
  // each.
  ASSERT_TRUE(place("26.1", 5).ok());
  EXPECT_TRUE(log.has("[WARN] Couldn't remove old mod jar dado-divovu-pipe.jar (likely still open in another running "
                      "instance of this profile) - leaving it in place"));
  EXPECT_EQ(log.count("[WARN] Couldn't update " + (mods_ / "dado-divovu-26.1.jar").string() +
                      " (likely locked by another running instance of this profile): "),
            1u);
  EXPECT_TRUE(fs::exists(mods_ / "dado-divovu-26.1.jar" / "inside"));
}

// The new jar is written before the old copies go: a write that fails keeps
// the copy already in place, and only the other versions' jars are removed.
TEST_F(ClientJarPlacement, AFailedWriteKeepsTheJarInPlace) {
  LogCapture log;
  write_file(builtin("1.21.4"), "new client");
  write_file(mods_ / "dado-divovu-1.21.4.jar", "old client");
  write_file(mods_ / "dado-divovu-1.20.1.jar", "other version");
  {
    // Renames are refused while this object lives, which makes the write of the new jar fail. The
    // block ends it before the results are checked.
    record_test::RenameSpy refuse(true);
    ASSERT_TRUE(place("1.21.4", 3).ok());
  }
  EXPECT_EQ(read_file(mods_ / "dado-divovu-1.21.4.jar"), "old client");
  EXPECT_FALSE(fs::exists(mods_ / "dado-divovu-1.20.1.jar"));
  EXPECT_EQ(log.count("[WARN] Couldn't update " + (mods_ / "dado-divovu-1.21.4.jar").string()), 1u);
  // The jar for the requested version is not among the copies to clear, so no removal of it is
  // even attempted.
  EXPECT_EQ(log.count("[WARN] Couldn't remove old mod jar dado-divovu-1.21.4.jar"), 0u);
}

TEST_F(ClientJarPlacement, NoJarAnywhere) {
  struct Case {
    const char* mc;
    std::uint64_t index;
    bool dev;
    // Each row sets exactly one of these two, and the loop branches on which one is null.
    const char* line;     // the INFO line of a start without the jar
    const char* failure;  // or the failure
  };
  // With index 3 the start goes on without the jar, whatever the flag. With index 5 a jar is
  // expected: a normal start leaves it to a later download, while the dev flag turns its absence
  // into a failure.
  const Case cases[] = {
      {"1.21.4", 3, false, "[INFO] No dado-divovu jar for Minecraft 1.21.4 yet - launching without it", nullptr},
      {"1.21.4", 3, true, "[INFO] No dado-divovu jar for Minecraft 1.21.4 yet - launching without it", nullptr},
      {"26.1", 5, false, "[INFO] No dado-divovu jar for Minecraft 26.1 here yet - Play downloads it", nullptr},
      {"26.1", 5, true, nullptr,
       "No bundled dado-divovu jar for Minecraft 26.1 (was the launcher built with its game jars?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mc) + (c.dev ? " dev" : ""));
    LogCapture log;
    env_.dev = c.dev;
    auto st = place(c.mc, c.index);
    // The folder is created even when there is nothing to put in it, and also before the failure
    // is reported.
    EXPECT_TRUE(fs::is_directory(mods_));
    if (c.failure) {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error().text(), c.failure);
    } else {
      EXPECT_TRUE(st.ok());
      EXPECT_TRUE(log.has(c.line));
    }
    EXPECT_TRUE(fs::is_empty(mods_));
  }
}

TEST_F(ClientJarPlacement, DevFlagPlacesOnlyBuiltInJars) {
  env_.dev = true;
  write_file(cached("26.1"), "cached");
  cache_properties("jar.26.1=9\n");
  // The cached jar is current, yet it does not count under the flag, so placement fails until the
  // shipped one exists.
  EXPECT_FALSE(place("26.1", 5).ok());
  write_file(builtin("26.1"), "builtin");
  ASSERT_TRUE(place("26.1", 5).ok());
  EXPECT_EQ(read_file(mods_ / "dado-divovu-26.1.jar"), "builtin");
}

TEST_F(ClientJarPlacement, FailsWhenTheFolderOrTheJarCannotBeHad) {
  // A plain file holds the folder's name, so the folder cannot be made although the jar itself is
  // fine.
  write_file(mods_, "a file where the folder belongs");
  write_file(builtin("1.21.4"), "client jar");
  EXPECT_FALSE(place("1.21.4", 3).ok());

  // With that obstacle gone, the second check rests on the jar alone. A jar that is found but
  // unreadable fails, whereas an absent one at this index would let the start go on.
  fs::remove(mods_);
  fs::remove(builtin("1.21.4"));
  fs::create_directories(builtin("1.21.4"));  // found, but cannot be read
  EXPECT_FALSE(place("1.21.4", 3).ok());
}

}  // namespace
