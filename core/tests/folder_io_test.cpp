/*
 * Checks file operations that are confined to a folder: reading, opening, writing, copying,
 * removing, setting aside and moving. The fixture builds a profile folder with links leading out
 * of it and a FIFO, next to a secret file that must keep its text. Tests run an operation on these
 * traps, then look at the result, the secret and often the folder's listing, where a leftover
 * temporary file would show. The last test needs no traps; it moves files within one file system
 * and across two.
 */
#include "dori/core/folder_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"
#include "record_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
namespace folder_io = dori_core::folder_io;
using folder_io::read_beneath;
using folder_io::write_beneath;
using folder_io::open_beneath;

// A folder with links out of it, as a game may leave them in its profile.
class Beneath : public ::testing::Test {
 protected:
  TempDir tmp_;
  // Members are initialised in the order they are declared, so the temporary folder has to stand
  // before the two paths built from it.
  fs::path root = tmp_ / "profile";
  fs::path secret = tmp_ / "secret.txt";

  // The traps differ on purpose. One link leads to a file outside, "out" leads to the folder
  // holding the profile, and "inner-link" stays inside the profile, so refusing it shows that
  // links are refused as such and not just for escaping.
  void SetUp() override {
    write_file(root / "a/b.txt", "inside");
    write_file(secret, "secret");
    fs::create_symlink(secret, root / "a/link.txt");
    fs::create_directory_symlink(tmp_.path(), root / "out");
    fs::create_directory_symlink(root / "a", root / "inner-link");
    ASSERT_EQ(::mkfifo((root / "a/fifo").c_str(), 0600), 0);
  }
};

TEST_F(Beneath, ReadsOnlyRegularFilesReachedWithoutLinks) {
  struct Case {
    fs::path relative;
    // "error" stands for a failed read; no file in the fixture holds that text, so the two cannot
    // be confused.
    std::string want;  // the text, or "error"
  };
  const std::vector<Case> cases = {
      {"a/b.txt", "inside"},         {"a/./b.txt", "inside"},      {"a/link.txt", "error"},
      {"out/secret.txt", "error"},   {"inner-link/b.txt", "error"}, {"../secret.txt", "error"},
      {secret, "error"},             {"a/fifo", "error"},          {"a/missing", "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative.string());
    auto got = read_beneath(root, c.relative, 1 << 20);
    EXPECT_EQ(got ? *got : "error", c.want);
  }
  auto missing = read_beneath(root, "a/missing", 1 << 20);
  ASSERT_FALSE(missing);
  // A missing file keeps its own error code, so a caller can tell it from a refusal.
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
  // The limit of 1 byte is smaller than the secret, yet the error is about the path: an escaping
  // path is refused for what it is.
  EXPECT_EQ(read_beneath(root, "../secret.txt", 1).error().full(), "../secret.txt is not a path inside its folder");
}

// A link in the last place is opened itself (O_PATH), for the caller to
// refuse; links on the way and escapes are never taken, nor made through.
TEST_F(Beneath, OpensWithoutFollowingLinks) {
  auto dir = dori_core::folder_io::open(root);
  ASSERT_TRUE(dir);
  struct Case {
    fs::path relative;
    int flags;
    // Zero can mark a refusal because no file type has the value 0 under S_IFMT.
    mode_t type;  // of what was opened; 0: refused
  };
  const std::vector<Case> cases = {
      {"a/b.txt", O_PATH, S_IFREG},
      {"a/link.txt", O_PATH, S_IFLNK},
      {"a/fifo", O_PATH, S_IFIFO},
      {"a", O_PATH, S_IFDIR},
      {"out/secret.txt", O_PATH, 0},
      {"inner-link/b.txt", O_PATH, 0},
      {"../secret.txt", O_PATH, 0},
      {secret, O_PATH, 0},
      {"a/missing", O_PATH, 0},
      {"a/new.txt", O_RDONLY | O_CREAT | O_EXCL, S_IFREG},
      {"a/link.txt", O_RDONLY | O_CREAT | O_EXCL, 0},
      {"inner-link/other.txt", O_RDONLY | O_CREAT | O_EXCL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative.string());
    auto fd = open_beneath(dir->get(), c.relative, c.flags, 0600);
    struct stat st{};
    // fstat works on an O_PATH descriptor and describes the link or FIFO itself. A failed open or
    // a failed fstat both fall to 0.
    EXPECT_EQ(fd && ::fstat(fd->get(), &st) == 0 ? st.st_mode & S_IFMT : 0, c.type);
  }
  EXPECT_TRUE(fs::is_regular_file(root / "a/new.txt"));
  // This is where "inner-link/other.txt" would have landed had the link been followed.
  EXPECT_FALSE(fs::exists(root / "a/other.txt"));
  EXPECT_EQ(read_file(secret), "secret");
}

TEST_F(Beneath, WritesReplaceLinksAndNeverFollowThem) {
  ASSERT_TRUE(write_beneath(root, "new/deeper/c.json", "{}"));
  // Neither "new" nor "deeper" existed, so the write makes missing parent folders.
  EXPECT_EQ(read_file(root / "new/deeper/c.json"), "{}");

  // A link in the target's place is replaced, its target left alone.
  ASSERT_TRUE(write_beneath(root, "a/link.txt", "mine"));
  EXPECT_FALSE(fs::is_symlink(root / "a/link.txt"));
  EXPECT_EQ(read_file(root / "a/link.txt"), "mine");
  EXPECT_EQ(read_file(secret), "secret");

  // Every write takes a new random temporary name: nothing planted under a
  // name guessed beforehand is written through or stops the write.
  {
    // The spy lives in this block alone, so it records the renames of these two writes and no
    // others.
    record_test::RenameSpy spy;
    fs::create_symlink(secret, root / "t.json.dori-tmp");
    ASSERT_TRUE(write_beneath(root, "t.json", "{\"a\":1}"));
    ASSERT_TRUE(write_beneath(root, "t.json", "{\"a\":2}"));
    ASSERT_EQ(spy.sources().size(), 2u);
    EXPECT_NE(spy.sources()[0], spy.sources()[1]);
    for (const fs::path& temp : spy.sources()) {
      // The temporary file lies beside its target, as a rename cannot cross file systems.
      EXPECT_EQ(temp.parent_path(), root);
      EXPECT_TRUE(record_test::is_random_temp_name(temp.filename().string(), "t.json")) << temp;
    }
    // Removes the planted link, not the secret it points to; otherwise it would show in the
    // listing checked at the end.
    fs::remove(root / "t.json.dori-tmp");
  }
  EXPECT_EQ(read_file(root / "t.json"), "{\"a\":2}");
  EXPECT_EQ(read_file(secret), "secret");

  // One path for each way out: through a link outward, through a link that stays inside, through a
  // parent step and by an absolute path.
  for (const char* refused : {"out/secret.txt", "inner-link/x.txt", "../x.txt", "/tmp/x.txt"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(write_beneath(root, refused, "x"));
  }
  EXPECT_EQ(read_file(secret), "secret");
  // The place "inner-link/x.txt" would have reached through the link.
  EXPECT_FALSE(fs::exists(root / "a/x.txt"));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(root)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // The listing is not recursive. "new" and "t.json" come from the writes above, the other names
  // from the fixture.
  EXPECT_EQ(left, (std::vector<std::string>{"a", "inner-link", "new", "out", "t.json"})) << "no temporary file stays";
}

// Several refused rows ask for O_TRUNC, so following the link would empty the secret even if
// nothing were written. Reading a FIFO needs a check of the file type, because a non-blocking open
// of one for reading succeeds. The missing "logs/new" is made on the way to the log.
TEST_F(Beneath, FilesOpenedBelowTheFolderAreRegularFilesReachedWithoutLinks) {
  struct Case {
    fs::path relative;
    int flags;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"a/b.txt", O_RDONLY, true},
      {"a/b.txt", O_WRONLY | O_APPEND, true},
      {"logs/new/x.log", O_WRONLY | O_CREAT | O_TRUNC, true},
      {"a/link.txt", O_WRONLY | O_CREAT | O_TRUNC, false},
      {"out/secret.txt", O_WRONLY | O_CREAT | O_TRUNC, false},
      {"inner-link/new.log", O_WRONLY | O_CREAT, false},
      {"a/fifo", O_RDONLY, false},
      {"a/fifo", O_WRONLY | O_CREAT | O_TRUNC, false},  // no reader: refused at once, never waited on
      {"a", O_RDONLY, false},
      {"../secret.txt", O_WRONLY | O_CREAT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative.string() + " " + std::to_string(c.flags));
    auto file = folder_io::open_file_beneath(root, c.relative, c.flags);
    EXPECT_EQ(static_cast<bool>(file), c.opens) << (file ? "" : file.error().full());
    if (file) {
      // A non-blocking open is what keeps a FIFO from stalling the caller, but the flag must not
      // stay on the descriptor handed back.
      EXPECT_FALSE(::fcntl(file->get(), F_GETFL) & O_NONBLOCK) << "a blocking descriptor, as asked for";
    }
  }
  EXPECT_EQ(read_file(secret), "secret");
  EXPECT_TRUE(fs::is_regular_file(root / "logs/new/x.log"));
  EXPECT_FALSE(fs::exists(tmp_ / "new.log"));
}

// Regular files opened for reading below an opened folder, or as the last
// two steps of a path, and read by range.
TEST_F(Beneath, RegularFilesAreReadByRangeWithoutFollowingLinks) {
  auto dir = folder_io::open(root);
  ASSERT_TRUE(dir);
  struct Case {
    fs::path relative;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"a/b.txt", true},           {"a/link.txt", false}, {"out/secret.txt", false}, {"inner-link/b.txt", false},
      {"a/fifo", false},           {"a", false},          {"../secret.txt", false},  {"a/missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative.string());
    EXPECT_EQ(static_cast<bool>(folder_io::open_regular_beneath(dir->get(), c.relative)), c.opens);
    // The second function gets the whole path and must give the same answers. Its check covers the
    // last two steps, which is enough here as no row has more than two below the root.
    EXPECT_EQ(static_cast<bool>(folder_io::open_regular_in_last_step(root / c.relative)), c.opens);
  }
  auto file = folder_io::open_regular_beneath(dir->get(), "a/b.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 6u);
  // Arguments are offset and length: in "inside", offset 2 is the s, so three bytes give "sid".
  EXPECT_EQ(folder_io::read_range(file->fd.get(), 2, 3).value(), "sid");
  EXPECT_EQ(folder_io::read_range(file->fd.get(), 4, 100).value(), "de") << "fewer where the file ends";
  // Starting past the end is a success with empty text, not an error.
  EXPECT_EQ(folder_io::read_range(file->fd.get(), 10, 5).value(), "");
}

TEST_F(Beneath, NewFilesAreRemovedUnlessCommittedAndNeverReplaceUnlessAsked) {
  dori::UniqueFd folder(::open((root / "a").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Sorted, because a folder's entries come in no fixed order and the lists are compared whole.
  const auto listing = [&] {
    std::vector<std::string> names = folder_io::names(folder.get());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  {
    auto file = folder_io::NewFile::create(folder.get(), "b.txt");
    ASSERT_TRUE(file);
    ASSERT_TRUE(dori::write_all(file->fd(), "new", 3));
    // Until the commit, the new content lies under an additional name, and "b.txt" is untouched.
    // The end of this block destroys the object, which removes that name.
    EXPECT_EQ(listing().size(), before.size() + 1);
  }
  EXPECT_EQ(listing(), before) << "dropped without a commit";

  auto kept = folder_io::NewFile::create(folder.get(), "b.txt");
  ASSERT_TRUE(kept);
  ASSERT_TRUE(dori::write_all(kept->fd(), "new", 3));
  // Passing false forbids replacing, so the existing "b.txt" wins and the caller gets file_exists.
  auto refused = kept->commit(false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, std::errc::file_exists);
  EXPECT_EQ(read_file(root / "a/b.txt"), "inside");
  // The object is still alive here, so the failed commit itself must have removed the temporary
  // file, not the destructor.
  EXPECT_EQ(listing(), before);

  auto placed = folder_io::NewFile::create(folder.get(), "b.txt");
  ASSERT_TRUE(placed);
  ASSERT_TRUE(dori::write_all(placed->fd(), "new", 3));
  // Without an argument the commit replaces the existing file. The set of names stays the same,
  // since the temporary name became "b.txt".
  ASSERT_TRUE(placed->commit());
  EXPECT_EQ(read_file(root / "a/b.txt"), "new");
  EXPECT_EQ(listing(), before);

  // The name has to be a single step inside the folder; one with a parent step is refused at
  // creation, before there is anything to write to.
  EXPECT_FALSE(folder_io::NewFile::create(folder.get(), "../b.txt"));
}

// The tree holds links to an outside folder and an outside file, and both must go as links. "out"
// is the harshest row: it points to the folder that holds the profile, so following it would
// delete everything in the test.
TEST_F(Beneath, RemovalNeverLeavesTheFolder) {
  write_file(tmp_ / "outside/keep.txt", "keep");
  write_file(root / "tree/deep/x.txt", "x");
  fs::create_directory_symlink(tmp_ / "outside", root / "tree/deep/out");
  fs::create_symlink(tmp_ / "outside/keep.txt", root / "tree/keep-link");
  dori::UniqueFd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const char* name : {"tree", "a/link.txt", "out", "missing"}) {
    SCOPED_TRACE(name);
    fs::path at = name;
    // For a name without a folder part the parent path is empty, and joining it leaves the root
    // itself.
    dori::UniqueFd parent(::open((root / at.parent_path()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // "missing" is among the names, so removing what is not there counts as success.
    EXPECT_TRUE(folder_io::remove_at(parent.get(), at.filename()));
    // symlink_status looks at the link itself. A plain exists would follow it, and report a
    // dangling link as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / at)));
  }
  EXPECT_EQ(read_file(tmp_ / "outside/keep.txt"), "keep");
  EXPECT_EQ(read_file(secret), "secret");
}

// A copy stops at its cap whatever the source's size says: a file of /proc
// reports 0 bytes, and the process's page map reads on for gigabytes.
TEST_F(Beneath, ACopyPastItsCapFailsAndLeavesNothing) {
  dori::UniqueFd folder(::open((root / "a").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  write_file(tmp_ / "small.png", std::string(100, 'x'));
  write_file(tmp_ / "large.png", std::string(101, 'x'));
  const auto names_before = folder_io::names(folder.get());
  // The cap is inclusive: 100 bytes pass a limit of 100 and 101 do not. The /proc row cannot be
  // caught by asking for the size first, so the bytes have to be counted while copying.
  const struct {
    fs::path source;
    std::uint64_t limit;
    bool copied;
  } cases[] = {
      {tmp_ / "small.png", 100, true},
      {tmp_ / "large.png", 100, false},
      {"/proc/self/pagemap", 1u << 20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.string());
    const dori::Status copied = folder_io::copy_file_at(c.source, folder.get(), "copy.png", true, false, c.limit);
    ASSERT_EQ(static_cast<bool>(copied), c.copied);
    if (c.copied) {
      EXPECT_EQ(fs::file_size(root / "a/copy.png"), c.limit);
      // Takes the good copy away again, as the later rows compare the folder with the names it
      // held before the loop.
      fs::remove(root / "a/copy.png");
      continue;
    }
    EXPECT_EQ(copied.error().code, std::errc::file_too_large);
    // The message names the source without its folder and writes the limit in a readable unit: 1u
    // << 20 is 1048576 bytes, shown as 1 MiB.
    EXPECT_EQ(copied.error().text(), c.source.filename().string() + " is larger than " +
                                         (c.limit == 100 ? "100 bytes" : "1 MiB"));
    EXPECT_EQ(folder_io::names(folder.get()), names_before) << "no temporary file left";
  }
}

TEST_F(Beneath, CopiesAndSetAsideStayInTheFolder) {
  dori::UniqueFd folder(::open((root / "a").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  write_file(tmp_ / "source.jar", "jar");
  fs::permissions(tmp_ / "source.jar", fs::perms(0640));
  // The target name is taken by a link to the secret. The copy replaces the link, and also carries
  // over the source's 0640 permissions.
  ASSERT_TRUE(folder_io::copy_file_at(tmp_ / "source.jar", folder.get(), "link.txt"));
  EXPECT_FALSE(fs::is_symlink(root / "a/link.txt"));
  EXPECT_EQ(read_file(root / "a/link.txt"), "jar");
  EXPECT_EQ(fs::status(root / "a/link.txt").permissions(), fs::perms(0640));
  EXPECT_FALSE(folder_io::copy_file_at(root / "a/fifo", folder.get(), "copy.txt")) << "a FIFO is no file to copy";
  EXPECT_EQ(read_file(secret), "secret");

  // Without replacing, a file of the name keeps its place and nothing is left behind.
  write_file(tmp_ / "newer.jar", "newer");
  const auto names_before = folder_io::names(folder.get());
  // The last argument turns replacing off. The failure must leave both the old content and the
  // list of names as they were.
  const dori::Status kept = folder_io::copy_file_at(tmp_ / "newer.jar", folder.get(), "link.txt", false);
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.error().code, std::errc::file_exists);
  EXPECT_EQ(read_file(root / "a/link.txt"), "jar");
  EXPECT_EQ(folder_io::names(folder.get()), names_before);
  ASSERT_TRUE(folder_io::copy_file_at(tmp_ / "newer.jar", folder.get(), "fresh.jar", false));
  EXPECT_EQ(read_file(root / "a/fresh.jar"), "newer");
  fs::remove(root / "a/fresh.jar");

  fs::create_symlink(secret, root / "a/record.json");
  // The callback judges the bytes, and false means unusable. Even so a link stays where it is, and
  // the call still reports success.
  EXPECT_TRUE(
      folder_io::set_aside_if_unusable(folder.get(), "record.json", "record.json", [](const std::string&) { return false; }));
  EXPECT_TRUE(fs::is_symlink(root / "a/record.json")) << "a link is no record to move aside";
  // "inside" is not "ok", so the file is renamed, not deleted: its text must turn up under a name
  // starting with "b.txt.broken-".
  EXPECT_TRUE(
      folder_io::set_aside_if_unusable(folder.get(), "b.txt", "b.txt", [](const std::string& bytes) { return bytes == "ok"; }));
  EXPECT_FALSE(fs::exists(root / "a/b.txt"));
  std::vector<std::string> aside;
  for (const std::string& name : folder_io::names(folder.get()))
    if (name.starts_with("b.txt.broken-")) aside.push_back(name);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_file(root / "a" / aside[0]), "inside");
}

// The clock standing still, each file set aside takes a name of its own.
TEST_F(Beneath, FilesSetAsideInOneMillisecondKeepEachItsOwnName) {
  // Must outlive the loop, so that all three files are set aside at the same clock reading.
  const dori::testsupport::FakeClock clock;
  dori::UniqueFd folder(::open((root / "a").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::vector<std::string> lists{"first", "second", "third"};
  for (const std::string& text : lists) {
    // Each round writes the name anew, which the previous set_aside has freed.
    write_file(root / "a/list.json", text);
    ASSERT_TRUE(folder_io::set_aside(folder.get(), "list.json"));
  }
  // Compares order as well as content: the kept files must come back in the order they were set
  // aside, even though the time cannot tell them apart.
  EXPECT_EQ(dori::testsupport::kept_aside(root / "a/list.json"), lists);
}

TEST_F(Beneath, TheLastStepOfAFolderIsNeverALink) {
  // True asks for missing folders to be made, as "made/here" below shows. A link already in the
  // last place is still an error, even though it leads to a real folder.
  auto linked = folder_io::open_last_step(root / "out", true);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().code, std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(linked.error().text(), "out is a symbolic link, which is not followed here");
  ASSERT_TRUE(folder_io::open_last_step(root / "made/here", true));
  EXPECT_TRUE(fs::is_directory(root / "made/here"));
  fs::create_directory(root / "a/sub");
  // "inner-link" is a link too, but it is not the last step, so it is followed.
  EXPECT_TRUE(folder_io::open_last_step(root / "inner-link/sub", false)) << "the parent is the caller's path";
}

TEST(MoveKeepingBoth, NumbersTakenNamesOnOneFileSystemAndAcross) {
  TempDir here;
  // /dev/shm is a file system of its own on Linux: the move there copies.
  const fs::path shm = "/dev/shm";
  struct stat a{}, b{};
  // Different device numbers mean different file systems. Either stat failing also counts as
  // having no second one, and the numbers are compared only after both succeeded.
  const bool other_fs =
      ::stat(shm.c_str(), &a) == 0 && ::stat(here.path().c_str(), &b) == 0 && a.st_dev != b.st_dev;
  if (!other_fs) GTEST_SKIP() << "no second file system to move across";
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path away = shm / ("dori-move-" + std::to_string(::getpid()));
  fs::create_directories(away);
  for (const fs::path& to : {here / "backups", away}) {
    SCOPED_TRACE(to.string());
    fs::create_directories(to);
    // Written again on each pass, because the move takes it away. The target already holds an
    // "x.jar" with other text, which forces a new name.
    write_file(here / "mods/x.jar", "new");
    write_file(to / "x.jar", "older");
    ::chmod((here / "mods/x.jar").c_str(), 0640);
    auto from_dir = folder_io::open(here / "mods");
    auto to_dir = folder_io::open(to);
    ASSERT_TRUE(from_dir && to_dir);
    // Stem and extension are passed apart so that the number can go between them: "x.jar" is
    // taken, so the result is "x (2).jar", and that name is returned.
    auto moved = folder_io::move_keeping_both(from_dir->get(), "x.jar", to_dir->get(), "x", ".jar");
    ASSERT_TRUE(moved) << moved.error().full();
    EXPECT_EQ(*moved, "x (2).jar");
    EXPECT_FALSE(fs::exists(here / "mods/x.jar"));
    EXPECT_EQ(read_file(to / "x.jar"), "older");
    EXPECT_EQ(read_file(to / "x (2).jar"), "new");
    // The permissions must survive the copy to another file system too, where a new file is made
    // instead of the old one being renamed.
    EXPECT_EQ(fs::status(to / "x (2).jar").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::vector<std::string> left = folder_io::names(to_dir->get());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"x (2).jar", "x.jar"})) << "no temporary copy stays";
  }
  // This folder lies outside the temporary home, so nothing else removes it.
  fs::remove_all(away);
}

}  // namespace
