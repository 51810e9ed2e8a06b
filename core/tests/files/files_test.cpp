/*
 * Exercises the file layer on real files in temporary folders: where the data folders lie, atomic
 * and plain writes, leftovers of killed saves, per-path locks, walking, removing and copying, and
 * the fingerprints that tell whether a file changed. write_atomic ties two of these together,
 * since a successful write also records the file's state in a process-wide registry, which
 * known_state reads back. Failures that real files cannot easily produce come from RenameSeam,
 * which scripts the rename, and from Immutable, which makes a file resist removal. The guards undo
 * their change in their destructors, so they are declared after the folder they act on.
 */
#include "dori/core/files/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "dori/core/env.hpp"
#include "dori/core/files/detail.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/file_state.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_core::settings {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// FileState; elsewhere a failed comparison would print raw bytes.
void PrintTo(const FileState& s, std::ostream* os) {
  // Indexed by the numeric value of the kind, so the names must keep the order of the enumerators.
  static const char* kinds[] = {"Missing", "Present", "Unreadable"};
  *os << kinds[static_cast<int>(s.kind)] << "{" << s.modified_ms << ", " << s.length << ", " << s.content_hash << "}";
}
}  // namespace dori_core::settings

namespace {

namespace fs = std::filesystem;
namespace files = dori_core::files;
namespace instance = dori_core::instance;
using dori::testsupport::FakeClock;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::TempHome;
using dori::testsupport::write_file;
using dori_core::settings::FileState;

// Directory iteration has no fixed order, hence the sort. Names with a leading dot are listed too,
// so comparing the whole list also catches a forgotten temporary file.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Takes the registry's mutex, so it must not be called by a thread that already holds it. The
// entry is copied out and stays usable after the unlock. An empty result means the path was never
// recorded, which differs from a recorded Missing state.
std::optional<FileState> known_state(const fs::path& path) {
  auto& reg = dori_core::settings::registry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.known.find(path);
  if (it == reg.known.end()) return std::nullopt;
  return it->second;
}

// Sets the immutable flag on a file for the guard's lifetime, so that even
// root cannot remove it; `ok()` is false where the file system lacks it.
class Immutable {
 public:
  explicit Immutable(const fs::path& path) : path_(path) { ok_ = set(true); }
  // Clears the flag only if it was set here. The guard must end before its TempDir does, because
  // the folder cannot be removed while it holds an immutable file.
  ~Immutable() {
    if (ok_) set(false);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool ok() const { return ok_; }

 private:
  // Reads the current flags, changes the one bit and writes them back, so the file's other flags
  // survive. False means that the file could not be opened or that one of the two ioctl calls
  // failed, for want of support or of privilege.
  bool set(bool on) {
    // Read-only is needed here: an immutable file cannot be opened for writing, not even to clear
    // the flag.
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }
  fs::path path_;
  bool ok_ = false;
};

// ---- data folder and profile paths ----

// Each entry's own type, a link as a link (to a folder or to nothing), in
// two folders one after the other; a folder that cannot be read adds none.
TEST(DirEntries, TellEachEntrysOwnTypeFolderAfterFolder) {
  TempDir first, second;
  write_file(first / "file.txt", "x");
  fs::create_directory(first / "folder");
  fs::create_directory_symlink(first / "folder", first / "to-folder");
  fs::create_symlink(first / "gone", second / "dangling");
  ASSERT_EQ(::mkfifo((second / "pipe").c_str(), 0600), 0);
  // The missing folder stands between the two real ones to show that the listing goes on past it.
  files::DirEntries entries({first.path(), first / "missing", second.path()});
  // Keyed by the bare name, so the names must differ across both folders. The order within a
  // folder is left open.
  std::map<std::string, std::pair<fs::path, fs::file_type>> seen;
  while (auto e = entries.next()) seen[e->file_name] = {e->folder, e->type};
  const std::map<std::string, std::pair<fs::path, fs::file_type>> expected{
      {"file.txt", {first.path(), fs::file_type::regular}},
      {"folder", {first.path(), fs::file_type::directory}},
      {"to-folder", {first.path(), fs::file_type::symlink}},
      {"dangling", {second.path(), fs::file_type::symlink}},
      {"pipe", {second.path(), fs::file_type::fifo}},
  };
  EXPECT_EQ(seen, expected);
}

TEST(DataRoot, FollowsHomeAndTheDevFlag) {
  TempHome home;
  EXPECT_EQ(files::data_root(false), home.path() / ".dado-divovu");
  EXPECT_EQ(files::data_root(true), home.path() / ".dado-divovu-dev");
}

TEST(DataRoot, UnsetHomeGivesARelativeFolder) {
  TempHome home;  // restores HOME afterwards
  ::unsetenv("HOME");
  // With no home the result is relative and so depends on the working folder.
  EXPECT_EQ(files::data_root(false), fs::path(".dado-divovu"));
  EXPECT_EQ(files::data_root(true), fs::path(".dado-divovu-dev"));
}

TEST(DataDir, DevSwitchMovesOnlyTheDefaultFolder) {
  TempHome home;
  const fs::path root = home.path() / ".dado-divovu";
  // The dev switch applies when data_dir is the default folder, however it is spelled: a trailing
  // slash or a doubled one still counts. A folder chosen elsewhere, such as /srv/launcher, stays
  // put with either flag.
  struct Case {
    fs::path data_dir;
    bool dev;
    fs::path expected;
  } cases[] = {
      {root, false, root},
      {root, true, home.path() / ".dado-divovu-dev"},
      {root.string() + "/", true, home.path() / ".dado-divovu-dev"},
      {home.path().string() + "//.dado-divovu", true, home.path() / ".dado-divovu-dev"},
      {"/srv/launcher", true, "/srv/launcher"},
      {"/srv/launcher", false, "/srv/launcher"},
  };
  for (const auto& c : cases) {
    dori_core::Env env;
    env.data_dir = c.data_dir;
    env.dev = c.dev;
    EXPECT_EQ(files::data_dir(env), c.expected) << c.data_dir << " dev=" << c.dev;
  }
}

TEST(ProfilePaths, JoinTheStandardNames) {
  EXPECT_EQ(files::client_jar_path("/g", "1.21.1"), fs::path("/g/gamedata/versions/1.21.1/client.jar"));
  EXPECT_EQ(instance::dir("/r", "abc"), fs::path("/r/instances/abc"));
  EXPECT_EQ(instance::logs_dir("/r", "abc"), fs::path("/r/instances/abc/logs"));
  EXPECT_EQ(instance::mods_dir("/r", "abc"), fs::path("/r/instances/abc/mods"));
  EXPECT_EQ(instance::content_dir(instance::ContentKind::Mod, "/r", "abc"), fs::path("/r/instances/abc/mods"));
  EXPECT_EQ(instance::content_dir(instance::ContentKind::ResourcePack, "/r", "abc"),
            fs::path("/r/instances/abc/resourcepacks"));
  EXPECT_EQ(instance::content_dir(instance::ContentKind::ShaderPack, "/r", "abc"),
            fs::path("/r/instances/abc/shaderpacks"));
}

TEST(ProfileFolders, CreatesTheStandardFoldersAndSucceedsAgain) {
  TempDir tmp;
  ASSERT_TRUE(instance::ensure_dirs(tmp.path(), "p1"));
  const fs::path base = tmp / "instances" / "p1";
  EXPECT_EQ(names_in(base), (std::vector<std::string>{"config", "logs", "mods", "resourcepacks", "schematics",
                                                      "shaderpacks"}));
  EXPECT_TRUE(fs::is_directory(base / "config" / "worldedit" / "schematics"));
  // Planted between the two calls, to show that a repeated ensure_dirs leaves existing contents
  // alone.
  write_file(base / "mods" / "a.jar", "jar");
  ASSERT_TRUE(instance::ensure_dirs(tmp.path(), "p1"));
  EXPECT_EQ(read_file(base / "mods" / "a.jar"), "jar");
}

TEST(ProfileFolders, PlainFileAsModsFailsBeforeCreatingTheRest) {
  TempDir tmp;
  const fs::path base = tmp / "instances" / "p1";
  write_file(base / "mods", "not a folder");
  auto st = instance::ensure_dirs(tmp.path(), "p1");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().kind, dori::ErrorKind::Io);
  // Neither config nor logs is there, so the obstacle is noticed before the first folder is made.
  EXPECT_EQ(names_in(base), std::vector<std::string>{"mods"});
}

TEST(DataFolders, EnsureDataDirsMakesTheStandardFolders) {
  TempHome home;
  dori_core::Env env;
  env.data_dir = files::data_root(false);
  env.dev = true;
  ASSERT_TRUE(files::ensure_data_dirs(env));
  // No logs folder appears in this list: with dev set and data_dir still the default, logs go
  // under the dev root, as the next check shows.
  EXPECT_EQ(names_in(env.data_dir), (std::vector<std::string>{"capes", "config", "profiles"}));
  EXPECT_TRUE(fs::is_directory(files::data_root(true) / "logs"));

  env.data_dir = files::data_root(false).string() + "/";
  // Removed first, so that the logs folder found below must come from the second call, the one
  // with the trailing slash.
  fs::remove_all(files::data_root(true));
  ASSERT_TRUE(files::ensure_data_dirs(env));
  EXPECT_TRUE(fs::is_directory(files::data_root(true) / "logs"));

  // A plain file in the place of config makes the call fail before profiles is created.
  write_file(home.path() / "other" / "config", "file");
  env.data_dir = home.path() / "other";
  EXPECT_FALSE(files::ensure_data_dirs(env));
  EXPECT_FALSE(fs::exists(env.data_dir / "profiles"));

  // A root whose parent is a file: its error, and nothing else is made.
  write_file(home.path() / "plain", "file");
  env.data_dir = home.path() / "plain" / ".dado-divovu";
  env.dev = false;
  const auto st = files::ensure_data_dirs(env);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().kind, dori::ErrorKind::Io);
  EXPECT_EQ(names_in(home.path()), (std::vector<std::string>{".dado-divovu", ".dado-divovu-dev", "other", "plain"}));
}

// ---- writes ----

class WorkingFolder {
 public:
  // The old folder is read in the initializer, before the switch. The working folder belongs to
  // the whole process, so no other thread may rely on relative paths while this guard lives.
  explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() { fs::current_path(previous_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path previous_;
};

TEST(WriteAtomic, PathWithoutFolderWritesInTheWorkingFolder) {
  TempDir tmp;
  // Declared after tmp and therefore destroyed first, so the process has left the folder by the
  // time it is removed.
  WorkingFolder cwd(tmp.path());
  // The parent part of this path is empty, so there is no folder to create and the write must
  // still find its place.
  ASSERT_TRUE(files::write_atomic("plain.json", "{}"));
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"plain.json"});
  EXPECT_EQ(read_file(tmp / "plain.json"), "{}");
}

TEST(WriteAtomic, CreatesFoldersReplacesAndRecordsTheWrite) {
  TempDir tmp;
  const fs::path target = tmp / "a" / "b" / "cosmetics-aura.json";
  ASSERT_TRUE(files::write_atomic(target, "{\"a\":1}"));
  ASSERT_TRUE(files::write_atomic(target, "{\"b\":2}"));
  EXPECT_EQ(read_file(target), "{\"b\":2}");
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"cosmetics-aura.json"});

  auto state = known_state(target);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->kind, FileState::Kind::Present);
  // Both texts are seven bytes long, so the length alone could not tell the second write from the
  // first; the hash below does.
  EXPECT_EQ(state->length, 7u);
  EXPECT_EQ(state->content_hash, dori_core::settings::content_hash("{\"b\":2}"));
  // The recorded state equals one taken afresh from the disk, modification time included, so an
  // untouched file compares as unchanged after our own write.
  EXPECT_EQ(*state, dori_core::settings::fingerprint(target));
}

TEST(WriteAtomic, FolderThatCannotBeMadeFails) {
  TempDir tmp;
  write_file(tmp / "blocker", "file");
  auto st = files::write_atomic(tmp / "blocker" / "x.json", "{}");
  ASSERT_FALSE(st);
  // A failed write leaves no record; otherwise the registry would describe a file that does not
  // exist.
  EXPECT_FALSE(known_state(tmp / "blocker" / "x.json").has_value());
}

// Replaces the rename of the atomic writer with a scripted one.
class RenameSeam : public ::testing::Test {
 protected:
  // The counters are static and outlive each test, so they are reset here, before the scripted
  // rename is put in place.
  void SetUp() override {
    calls_ = 0;
    fail_times_ = 0;
    fail_errno_ = 0;
    froms_.clear();
    previous_ = files::detail::set_rename_for_tests(&scripted);
  }
  void TearDown() override { files::detail::set_rename_for_tests(previous_); }

  // Static because the seam takes a plain function, which is also why its state is static. The
  // first fail_times_ calls fail with fail_errno_ and later ones really rename: with 3, calls one
  // to three fail and the fourth goes through.
  static int scripted(const char* from, const char* to) {
    froms_.emplace_back(from);
    if (++calls_ <= fail_times_) {
      // Set right before returning, as the writer reads the cause from errno, just as after the
      // real call.
      errno = fail_errno_;
      return -1;
    }
    return ::rename(from, to);
  }

  static inline int calls_ = 0;
  static inline int fail_times_ = 0;
  static inline int fail_errno_ = 0;
  static inline std::vector<std::string> froms_;
  files::RenameFn previous_ = nullptr;
  TempDir tmp_;
  // Keeps the waits asked for between retries, which the tests compare through sleeps_ms().
  FakeClock clock_;
};

TEST_F(RenameSeam, TemporaryNameCarriesTheFileNameAndProcessId) {
  ASSERT_TRUE(files::write_atomic(tmp_ / "cosmetics-aura.json", "{}"));
  ASSERT_EQ(froms_.size(), 1u);
  const std::string name = fs::path(froms_[0]).filename().string();
  const std::string prefix = ".cosmetics-aura.json." + std::to_string(::getpid()) + ".";
  ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
  // What remains between the prefix and the four characters of ".tmp", and it must be digits only.
  // The clean-up of leftovers reads the process id from this same pattern, so the two have to
  // change together.
  const std::string nanos = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
  EXPECT_FALSE(nanos.empty());
  EXPECT_EQ(nanos.find_first_not_of("0123456789"), std::string::npos) << name;
  // The temporary file lies beside its target, because a rename cannot cross file systems.
  EXPECT_EQ(fs::path(froms_[0]).parent_path(), tmp_.path());
}

TEST_F(RenameSeam, PermissionDeniedIsRetriedWithGrowingWaits) {
  fail_times_ = 3;
  fail_errno_ = EACCES;
  ASSERT_TRUE(files::write_atomic(tmp_ / "f.json", "{\"a\":1}"));
  // Three refused attempts and the one that succeeds.
  EXPECT_EQ(calls_, 4);
  EXPECT_EQ(clock_.sleeps_ms(), (std::vector<long long>{10, 20, 30}));
  EXPECT_EQ(names_in(tmp_.path()), std::vector<std::string>{"f.json"});
}

// The process runs as root in CI, where no real folder refuses a rename for
// want of permission: the seam refuses it.
TEST_F(RenameSeam, NineRefusedRenamesFailTheWriteAndKeepTheOldFile) {
  write_file(tmp_ / "f.json", "old");
  fail_times_ = 100;
  fail_errno_ = EPERM;
  auto st = files::write_atomic(tmp_ / "f.json", "new");
  ASSERT_FALSE(st) << "never written in place instead";
  EXPECT_EQ(st.error().code, std::errc::operation_not_permitted);
  // The error names the file the caller asked for, not the temporary one.
  EXPECT_EQ(st.error().path, (tmp_ / "f.json").string());
  EXPECT_EQ(calls_, 9);
  // Nine attempts have eight waits between them, 360 ms in all; there is none after the last
  // attempt.
  EXPECT_EQ(clock_.sleeps_ms(), (std::vector<long long>{10, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_EQ(read_file(tmp_ / "f.json"), "old");
  EXPECT_EQ(names_in(tmp_.path()), std::vector<std::string>{"f.json"}) << "no temporary file stays";
  EXPECT_FALSE(known_state(tmp_ / "f.json").has_value());
}

TEST_F(RenameSeam, OtherRenameFailuresAreNotRetried) {
  write_file(tmp_ / "f.json", "old");
  fail_times_ = 100;
  // ENOENT is no refusal of permission, so the writer gives up after one call, without waiting,
  // and still removes its temporary file.
  fail_errno_ = ENOENT;
  auto st = files::write_atomic(tmp_ / "f.json", "new");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(calls_, 1);
  EXPECT_TRUE(clock_.sleeps_ms().empty());
  EXPECT_EQ(read_file(tmp_ / "f.json"), "old");
  EXPECT_EQ(names_in(tmp_.path()), std::vector<std::string>{"f.json"});
  EXPECT_FALSE(known_state(tmp_ / "f.json").has_value());
}

// ---- leftovers of saves that were killed ----

// The id of a process that has ended.
pid_t ended_process() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and buffered output that the child inherited from the test
  // process.
  if (child == 0) ::_exit(0);
  EXPECT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  // By now the child has been reaped. Before that it would linger as a zombie whose id still
  // counts as existing.
  return child;
}

TEST(StaleTemporaries, ASaveRemovesThoseOfItsFileWhoseProcessEnded) {
  TempDir tmp;
  const std::string dead = std::to_string(ended_process());
  // Process 1 is running for as long as the system or container is.
  const std::string alive = "1";
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> removed = {
      "launcher-settings.tmp" + dead,
      "launcher-settings.tmp" + dead + "-3",
      ".cosmetics-aura.json." + dead + ".1700000000000000000.tmp",
  };
  // Names that must survive: the files themselves, copies of running processes including this one,
  // copies that belong to another file, and names that match a pattern only in part. "-" without a
  // number, an added ".bak" or a missing digits field is enough to spare a file.
  const std::vector<std::string> kept = {
      "launcher-settings.json",
      "cosmetics-aura.json",
      "launcher-settings.tmp" + alive,
      "launcher-settings.tmp" + own + "-999",
      ".cosmetics-aura.json." + own + ".1.tmp",
      ".cosmetics-aura.json." + alive + ".1.tmp",
      "servers.tmp" + dead,
      ".servers.json." + dead + ".1.tmp",
      "launcher-settings.tmp" + dead + ".bak",
      "launcher-settings.tmp" + dead + "-",
      "launcher-settings.tmp",
      "launcher-settings.tmpx" + dead,
      ".cosmetics-aura.json." + dead + ".tmp",
      ".cosmetics-aura.json.5." + dead + ".1.tmp",
  };
  for (const auto& name : removed) write_file(tmp / name, "copy");
  for (const auto& name : kept) write_file(tmp / name, "copy");
  // The name fits the pattern, but this is a folder, so it is expected to stay.
  fs::create_directory(tmp / ("launcher-settings.tmp" + dead + "-4"));

  // Each save looks after the leftovers of its own target, so it takes both writers to clear the
  // list; the servers copies stay because nothing saves that file here.
  ASSERT_TRUE(files::write_via_sibling_temp(tmp / "launcher-settings.json", "{}"));
  ASSERT_TRUE(files::write_atomic(tmp / "cosmetics-aura.json", "{}"));
  std::vector<std::string> want = kept;
  want.push_back("launcher-settings.tmp" + dead + "-4");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names_in(tmp.path()), want);
}

// ---- per-path locks ----

TEST(PathLock, AnEntryLivesOnlyWhileItIsHeldOrAwaited) {
  TempDir tmp;
  // The table is shared by the whole process, so the counts are compared with this starting value
  // and not with zero.
  const std::size_t before = files::detail::path_lock_entries_for_tests();
  // Each lock ends with its own pass of the loop, so a hundred different paths must leave no entry
  // behind.
  for (int i = 0; i < 100; ++i) files::PathLock lock(tmp / ("asset-" + std::to_string(i)));
  EXPECT_EQ(files::detail::path_lock_entries_for_tests(), before);

  const fs::path path = tmp / "settings.json";
  std::atomic<bool> taken{false};
  std::thread waiter;
  {
    files::PathLock outer(path);
    // The same thread takes the same path again. A lock that is not re-entrant would block here
    // for good. Both holders share one entry.
    files::PathLock inner(path);
    EXPECT_EQ(files::detail::path_lock_entries_for_tests(), before + 1);
    waiter = std::thread([&] {
      files::PathLock lock(path);
      taken = true;
    });
    while (files::detail::path_lock_users_for_tests(path) < 3) std::this_thread::yield();
    // Three users are outer, inner and the waiter, so the thread has registered for the path by
    // now and is kept out only by the two locks.
    EXPECT_FALSE(taken);
  }
  // Joined outside the block: the waiter gets the lock only after outer and inner are released, so
  // a join inside would never return.
  waiter.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(files::detail::path_lock_users_for_tests(path), 0u);
  EXPECT_EQ(files::detail::path_lock_entries_for_tests(), before);
}

TEST(WriteCreatingDirs, MakesParentsAndTruncates) {
  TempDir tmp;
  const fs::path target = tmp / "x" / "y" / "z.txt";
  ASSERT_TRUE(files::write_creating_dirs(target, "long text"));
  ASSERT_TRUE(files::write_creating_dirs(target, "short"));
  // The second text is shorter than the first, so a tail of the old one would show.
  EXPECT_EQ(read_file(target), "short");
  // Unlike write_atomic, this writer does not touch the registry.
  EXPECT_FALSE(known_state(target).has_value());
  write_file(tmp / "file", "f");
  EXPECT_FALSE(files::write_creating_dirs(tmp / "file" / "z.txt", "x"));
}

// ---- walking, removing, copying ----

TEST(Walk, DepthLimitsAndDepthFirstOrder) {
  TempDir tmp;
  const fs::path root = tmp / "root";
  write_file(root / "a" / "b" / "c.txt", "c");
  // Depth counts levels below the root: 0 gives the root alone, and each further level adds one
  // path of this chain. The root itself is part of the result.
  struct Case {
    std::uint64_t depth;
    std::vector<fs::path> paths;
  } cases[] = {
      {0, {root}},
      {1, {root, root / "a"}},
      {2, {root, root / "a", root / "a" / "b"}},
      {files::kNoDepthLimit, {root, root / "a", root / "a" / "b", root / "a" / "b" / "c.txt"}},
  };
  for (const auto& c : cases) {
    auto paths = files::walk(root, c.depth);
    ASSERT_TRUE(paths) << c.depth;
    EXPECT_EQ(*paths, c.paths) << c.depth;
  }
}

TEST(Walk, EveryFolderComesRightBeforeItsContents) {
  TempDir tmp;
  const fs::path root = tmp / "root";
  for (const char* p : {"x/1", "x/2", "y/3", "y/z/4", "5"}) write_file(root / p, "");
  auto paths = files::walk(root, files::kNoDepthLimit);
  ASSERT_TRUE(paths);
  // The root, the three folders x, y and y/z, and five files.
  ASSERT_EQ(paths->size(), 9u);
  // The entries of every folder form one block right after it.
  for (std::size_t i = 0; i < paths->size(); ++i) {
    const fs::path& p = (*paths)[i];
    if (p == root) continue;
    auto parent = std::find(paths->begin(), paths->end(), p.parent_path());
    ASSERT_NE(parent, paths->end());
    // Each path between a folder and one of its entries must lie under that folder as well. In the
    // order y, 5, y/3 the path 5 gives "../5" relative to y and breaks the block.
    for (auto it = parent + 1; it != paths->begin() + static_cast<std::ptrdiff_t>(i); ++it) {
      auto rel = it->lexically_relative(p.parent_path());
      EXPECT_FALSE(rel.empty() || *rel.begin() == "..") << *it << " breaks the block of " << p.parent_path();
    }
  }
}

TEST(Walk, LinksAreListedNotEnteredAndMissingPathsFail) {
  TempDir tmp;
  write_file(tmp / "target" / "inside", "");
  fs::create_directories(tmp / "root");
  fs::create_directory_symlink(tmp / "target", tmp / "root" / "link");
  auto paths = files::walk(tmp / "root", files::kNoDepthLimit);
  ASSERT_TRUE(paths);
  EXPECT_EQ(*paths, (std::vector<fs::path>{tmp / "root", tmp / "root" / "link"}));
  // Starting at the link itself does not follow it either: the only path returned is the link.
  auto through_link = files::walk(tmp / "root" / "link", files::kNoDepthLimit);
  ASSERT_TRUE(through_link);
  EXPECT_EQ(through_link->size(), 1u);

  auto missing = files::walk(tmp / "missing", 3);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
}

TEST(RemoveAny, Table) {
  TempDir tmp;
  write_file(tmp / "file", "f");
  fs::create_directory(tmp / "empty");
  write_file(tmp / "full" / "x", "x");
  write_file(tmp / "kept", "k");
  fs::create_symlink(tmp / "kept", tmp / "link");
  fs::create_symlink(tmp / "nowhere", tmp / "dangling");
  // Links are removed as links, so "kept" outlives the link to it. A missing name counts as
  // success, and a folder that holds something is refused instead of emptied.
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"file", true}, {"empty", true}, {"link", true}, {"dangling", true}, {"missing", true},
               {"full", false}};
  for (const auto& c : cases) EXPECT_EQ(files::remove_any(tmp / c.name).ok(), c.ok) << c.name;
  EXPECT_EQ(names_in(tmp.path()), (std::vector<std::string>{"full", "kept"}));
  EXPECT_EQ(files::remove_any(tmp / "full").error().code, std::errc::directory_not_empty);
}

TEST(RemoveTree, RemovesEverythingAndMissingIsSuccess) {
  TempDir tmp;
  for (const char* p : {"t/a/1", "t/a/b/2", "t/3"}) write_file(tmp / p, "");
  // Points out of the tree at a folder with a file in it. Following the link would delete "keep",
  // which is read back below.
  fs::create_symlink(tmp / "outside", tmp / "t" / "link");
  write_file(tmp / "outside" / "keep", "k");
  ASSERT_TRUE(files::remove_tree(tmp / "t", true));
  EXPECT_FALSE(fs::exists(tmp / "t"));
  EXPECT_EQ(read_file(tmp / "outside" / "keep"), "k");
  EXPECT_TRUE(files::remove_tree(tmp / "t", true));
  EXPECT_TRUE(files::remove_tree(tmp / "t", false));
}

TEST(RemoveTree, LockedFileStopsStrictModeOnly) {
  TempDir tmp;
  for (const char* p : {"t/a/locked", "t/b/free", "t/c"}) write_file(tmp / p, "");
  Immutable lock(tmp / "t" / "a" / "locked");
  // Setting the flag takes privilege as well as support from the file system; without it the
  // locked file could simply be removed.
  if (!lock.ok()) GTEST_SKIP() << "the file system has no immutable flag";

  EXPECT_FALSE(files::remove_tree(tmp / "t", true));
  EXPECT_TRUE(fs::exists(tmp / "t" / "a" / "locked"));

  // Lenient mode reports success although something stays. It goes on past the locked file and
  // removes b and c; a remains because it is not empty.
  ASSERT_TRUE(files::remove_tree(tmp / "t", false));
  EXPECT_EQ(names_in(tmp / "t"), std::vector<std::string>{"a"});
  EXPECT_EQ(names_in(tmp / "t" / "a"), std::vector<std::string>{"locked"});
}

TEST(CopyEntry, OntoItselfOrALinkToItselfDoesNothing) {
  TempDir tmp;
  write_file(tmp / "f", "data");
  fs::create_symlink(tmp / "f", tmp / "link");
  ASSERT_TRUE(files::copy_entry(tmp / "f", tmp / "f"));
  // Here the target leads back to the source, and opening it for writing would empty the very file
  // being copied. The link must also not be replaced by a file.
  ASSERT_TRUE(files::copy_entry(tmp / "f", tmp / "link"));
  EXPECT_EQ(read_file(tmp / "f"), "data");
  EXPECT_TRUE(fs::is_symlink(tmp / "link"));
}

TEST(CopyEntry, CopiesContentsAndPermissionsOverWhatStandsThere) {
  TempDir tmp;
  write_file(tmp / "src", "contents");
  // Mode 0540 differs from what a new file normally gets, so equal permissions can only come from
  // being copied.
  fs::permissions(tmp / "src", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read);
  // 16 bytes against the 8 of the source, so leftover old bytes would be seen.
  write_file(tmp / "dst", "older and longer");
  ASSERT_TRUE(files::copy_entry(tmp / "src", tmp / "dst"));
  EXPECT_EQ(read_file(tmp / "dst"), "contents");
  EXPECT_EQ(fs::status(tmp / "dst").permissions(), fs::status(tmp / "src").permissions());

  // An empty folder gives way to the copied file; one with contents does not, as the next test
  // shows.
  fs::create_directory(tmp / "empty-dst");
  ASSERT_TRUE(files::copy_entry(tmp / "src", tmp / "empty-dst"));
  EXPECT_TRUE(fs::is_regular_file(tmp / "empty-dst"));
}

TEST(CopyEntry, FoldersAndFailures) {
  TempDir tmp;
  fs::create_directory(tmp / "dir");
  ASSERT_TRUE(files::copy_entry(tmp / "dir", tmp / "dir-copy"));
  EXPECT_TRUE(fs::is_directory(tmp / "dir-copy"));
  // Parents are not created.
  EXPECT_FALSE(files::copy_entry(tmp / "dir", tmp / "no" / "parent"));

  write_file(tmp / "full" / "x", "x");
  write_file(tmp / "src", "s");
  auto onto_full = files::copy_entry(tmp / "src", tmp / "full");
  ASSERT_FALSE(onto_full);
  EXPECT_EQ(onto_full.error().code, std::errc::directory_not_empty);
  // The refused copy must not have touched what the folder holds.
  EXPECT_EQ(read_file(tmp / "full" / "x"), "x");

  auto missing = files::copy_entry(tmp / "missing", tmp / "out");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
}

TEST(FileNameString, LastNormalComponent) {
  // Trailing slashes and a final "." are passed over, so "a/b/." gives "b". A path that ends in
  // ".." has no name, even after a normal component. The byte 0xff is not valid UTF-8 and becomes
  // U+FFFD, the bytes EF BF BD.
  struct Case {
    fs::path path;
    std::string name;
  } cases[] = {
      {"", ""},
      {"/", ""},
      {".", ""},
      {"..", ""},
      {"a/..", ""},
      {"a/b.txt", "b.txt"},
      {"/x/y/", "y"},
      {"a/b//", "b"},
      {"a/b/.", "b"},
      {".hidden", ".hidden"},
      {"dir/bad\xff", "bad\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(files::file_name_string(c.path), c.name) << c.path;
}

// ---- file states ----

TEST(ContentHash, IsSipHash13OverTheLengthThenTheBytes) {
  // Reference values of SipHash-1-3 with zero keys over le64(length) || bytes.
  EXPECT_EQ(dori_core::settings::content_hash(""), 13646096770106105413ull);
  // The hashed input is 11 bytes: the length 3 as eight little-endian bytes, then the text.
  EXPECT_EQ(dori_core::settings::content_hash("abc"), 5378393838603134665ull);
  EXPECT_EQ(dori_core::settings::content_hash("[1,2]"), 10562561358830498199ull);
}

TEST(Fingerprint, JsonFilesMustHoldAnObject) {
  TempDir tmp;
  // The check for an object depends on the extension being exactly ".json", in lower case. A file
  // named just ".json" has a stem and no extension, so its array passes, as do list.JSON and
  // list.json.bak. A byte order mark or a second value after the object makes the file Unreadable.
  struct Case {
    const char* name;
    const char* text;
    FileState::Kind kind;
  } cases[] = {
      {"list.json", "[1,2]", FileState::Kind::Unreadable},
      {".json", "[1,2]", FileState::Kind::Present},
      {"list.JSON", "[1,2]", FileState::Kind::Present},
      {"list.json.bak", "[1,2]", FileState::Kind::Present},
      {"obj.json", "{\"a\": 1}", FileState::Kind::Present},
      {"broken.json", "{", FileState::Kind::Unreadable},
      {"bom.json", "\xEF\xBB\xBF{}", FileState::Kind::Unreadable},
      {"two.json", "{} {}", FileState::Kind::Unreadable},
      {"x.json.json", "{}", FileState::Kind::Present},
  };
  for (const auto& c : cases) {
    write_file(tmp / c.name, c.text);
    EXPECT_EQ(dori_core::settings::fingerprint(tmp / c.name).kind, c.kind) << c.name;
  }
  auto present = dori_core::settings::fingerprint(tmp / ".json");
  EXPECT_EQ(present.length, 5u);
  EXPECT_EQ(present.content_hash, dori_core::settings::content_hash("[1,2]"));
  EXPECT_EQ(present.modified_ms, dori_core::settings::file_stamp(tmp / ".json")->modified_ms);

  // Absent and unreadable are separate results: a folder in the file's place exists, but has no
  // contents to fingerprint.
  EXPECT_EQ(dori_core::settings::fingerprint(tmp / "missing.json"), FileState::missing());
  fs::create_directory(tmp / "folder");
  EXPECT_EQ(dori_core::settings::fingerprint(tmp / "folder"), FileState::unreadable());
}

TEST(FileStamp, MillisecondsAndLengthAndZeroBefore1970) {
  TempDir tmp;
  write_file(tmp / "f", "12345");
  // UTIME_OMIT leaves the access time alone. The nanoseconds are cut, not rounded: 987'654'321 ns
  // counts as 987 ms, where rounding would give 988.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 987'654'321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "f").c_str(), times, 0), 0);
  auto stamp = dori_core::settings::file_stamp(tmp / "f");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->modified_ms, 1'700'000'000'987);
  EXPECT_EQ(stamp->length, 5u);

  // Five seconds before 1970 would be -5000 ms; the stamp gives 0 instead of a negative time.
  times[1] = {-5, 0};
  ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "f").c_str(), times, 0), 0);
  EXPECT_EQ(dori_core::settings::file_stamp(tmp / "f")->modified_ms, 0);
  EXPECT_FALSE(dori_core::settings::file_stamp(tmp / "missing"));
}

TEST(FileRegistry, RecordReturnsThePreviousStateAndPathsCompareByComponents) {
  using dori_core::settings::PathLess;
  using dori_core::settings::record_file_state;
  auto& reg = dori_core::settings::registry();
  // Held for the whole test, as record_file_state is called with the mutex already taken. That
  // also rules out known_state here, which would lock it again.
  std::lock_guard lock(reg.mutex);
  const fs::path path = "/registry-test/a/b.json";
  // The registry lasts as long as the process, so a repeated run would otherwise find the entry of
  // the run before.
  reg.known.erase(path);
  EXPECT_FALSE(record_file_state(path, FileState::unreadable()).has_value());
  // Another spelling of the same path: the doubled slash and the "." are ignored, so this call
  // meets the entry made above and returns its state.
  auto previous = record_file_state("/registry-test//a/./b.json", FileState::present(1, 2, 3));
  ASSERT_TRUE(previous.has_value());
  EXPECT_EQ(*previous, FileState::unreadable());
  EXPECT_EQ(reg.known.at(path), FileState::present(1, 2, 3));
  // std::filesystem::path itself would call these unequal, because a trailing slash adds an empty
  // last component.
  EXPECT_TRUE(PathLess::equal("a/b/", "a//b"));
  EXPECT_FALSE(PathLess::equal("a/b", "a/c"));
}

}  // namespace
