#include "dori/core/trusted_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/folder_io.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"
#include "record_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
namespace trusted_files = dori_core::trusted_files;

// Makes this process's mounts its own: in a mount namespace of its own,
// inside a user namespace of its own where root may not make one.
bool private_mounts() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    const auto put = [](const char* file, const std::string& text) {
      dori::UniqueFd fd(::open(file, O_WRONLY | O_CLOEXEC));
      return fd && ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    const auto same = [](unsigned id) { return std::to_string(id) + " " + std::to_string(id) + " 1"; };
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", same(uid)) ||
        !put("/proc/self/gid_map", same(gid)))
      return false;
  }
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs `scenario` in a child process with a 64 KiB file system at `folder`
// (made for it); the child's exit code, 77 when it could have no such file
// system here. What went wrong comes on standard error.
int on_a_small_disk(const fs::path& folder, const std::function<std::string(const fs::path&)>& scenario) {
  fs::create_directories(folder);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!private_mounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) ::_exit(77);
    std::string problem;
    // Nothing may leave the child for the test program's own run.
    try {
      problem = scenario(folder);
    } catch (const std::exception& e) {
      problem = e.what();
    }
    ::umount2(folder.c_str(), MNT_DETACH);
    if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
    std::fflush(stderr);
    ::_exit(problem.empty() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A profile folder, opened as the sandbox wrapper opens it.
class TrustedFiles : public ::testing::Test {
 protected:
  TempDir tmp_;
  fs::path profile = tmp_ / "instances" / "p";
  fs::path secret = tmp_ / "secret.txt";
  dori::UniqueFd dir;

  void SetUp() override {
    fs::create_directories(profile);
    write_file(secret, "secret");
    dir = dori::UniqueFd(::open(profile.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir);
  }

  static ino_t inode(const fs::path& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  static ino_t inode(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
  }

  // The names in the profile folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(profile)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Whether another description could take the file for itself (nothing
  // holds it).
  bool free_to_take(const fs::path& path) const {
    dori::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fd && ::fcntl(fd.get(), F_OFD_SETLK, &lock) == 0;
  }
};

TEST_F(TrustedFiles, SavesReplaceTheFileWhileNothingHoldsIt) {
  ASSERT_TRUE(trusted_files::write(profile, "instance.json", "{\"a\":1}"));
  EXPECT_EQ(read_file(profile / "instance.json"), "{\"a\":1}");
  const ino_t first = inode(profile / "instance.json");
  {
    record_test::RenameSpy spy;
    ASSERT_TRUE(trusted_files::write(profile, "instance.json", "{\"a\":2}"));
    EXPECT_EQ(spy.sources().size(), 1u) << "one rename over the name";
  }
  EXPECT_EQ(read_file(profile / "instance.json"), "{\"a\":2}");
  EXPECT_NE(inode(profile / "instance.json"), first);

  // A link in the place of one is replaced, never written through.
  fs::create_symlink(secret, profile / "doctor.json");
  ASSERT_TRUE(trusted_files::write(profile, "doctor.json", "{}"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(profile / "doctor.json")));
  EXPECT_EQ(read_file(secret), "secret");
  EXPECT_EQ(names(), (std::vector<std::string>{"doctor.json", "instance.json"}));
  // Nor read through one.
  fs::create_symlink(secret, profile / "fabric-loader.txt");
  EXPECT_FALSE(trusted_files::read(profile, "fabric-loader.txt", 100));
  EXPECT_EQ(trusted_files::read(profile, "doctor.json", 100).value_or(""), "{}");

  // A missing profile folder is made.
  fs::remove_all(profile);
  ASSERT_TRUE(trusted_files::write(profile, "party-sync.json", "{}"));
  EXPECT_EQ(read_file(profile / "party-sync.json"), "{}");

  auto other = trusted_files::write(profile, "options.txt", "x");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().full(), "options.txt is not a trusted profile file");
  EXPECT_FALSE(fs::exists(profile / "options.txt"));
}

// While a sandbox holds a file the save goes into that very file, so the
// sandbox's read-only bind of it stays; the copy written beside it first is
// gone once the file is synced.
TEST_F(TrustedFiles, HeldFilesAreWrittenInPlace) {
  write_file(profile / "instance.json", "{\"before\":true}");
  auto held = trusted_files::hold(dir.get(), "instance.json");
  ASSERT_TRUE(held) << held.error().full();
  EXPECT_FALSE(held->created);
  const ino_t file = inode(held->file.get());
  for (const std::string& text : {std::string("{\"longer\":\"") + std::string(10000, 'x') + "\"}", std::string("{}")}) {
    record_test::RenameSpy spy;
    ASSERT_TRUE(trusted_files::write(profile, "instance.json", text));
    EXPECT_TRUE(spy.sources().empty()) << "nothing renamed over the held file";
    EXPECT_EQ(inode(profile / "instance.json"), file);
    EXPECT_EQ(read_file(profile / "instance.json"), text);
    EXPECT_EQ(names(), std::vector<std::string>{"instance.json"});
  }
  EXPECT_FALSE(free_to_take(profile / "instance.json")) << "the sandbox's hold stays";

  held->file.reset();
  EXPECT_TRUE(free_to_take(profile / "instance.json"));
  ASSERT_TRUE(trusted_files::write(profile, "instance.json", "{\"after\":true}"));
  EXPECT_NE(inode(profile / "instance.json"), file) << "replaced again once let go";
}

// Removing a held file empties it in place: an empty trusted file counts as
// none, and the name keeps the sandbox's bind.
TEST_F(TrustedFiles, RemovingAHeldFileEmptiesIt) {
  write_file(profile / "party-sync.json", "{\"leader\":\"x\"}");
  auto held = trusted_files::hold(dir.get(), "party-sync.json");
  ASSERT_TRUE(held);
  ASSERT_TRUE(trusted_files::remove(profile, "party-sync.json"));
  EXPECT_EQ(inode(profile / "party-sync.json"), inode(held->file.get()));
  EXPECT_EQ(read_file(profile / "party-sync.json"), "");

  held->file.reset();
  ASSERT_TRUE(trusted_files::remove(profile, "party-sync.json"));
  EXPECT_FALSE(fs::exists(profile / "party-sync.json"));
  EXPECT_TRUE(trusted_files::remove(profile, "party-sync.json")) << "a missing file counts as removed";
  fs::create_symlink(secret, profile / "fabric-loader.txt");
  ASSERT_TRUE(trusted_files::remove(profile, "fabric-loader.txt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(profile / "fabric-loader.txt")));
  EXPECT_EQ(read_file(secret), "secret");
  EXPECT_TRUE(trusted_files::remove(tmp_ / "no-profile", "party-sync.json"));
}

// A save that cannot finish in place (here the disk fills up half way)
// fails, naming the full copy it wrote beside the file first and keeps.
TEST_F(TrustedFiles, AFailedInPlaceSaveKeepsItsCopy) {
  const int code = on_a_small_disk(tmp_ / "small", [](const fs::path& small) -> std::string {
    dori::UniqueFd folder(::open(small.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    auto held = trusted_files::hold(folder.get(), "instance.json");
    if (!held) return "hold: " + held.error().full();
    // Room for the copy (10 of 16 pages), not for the held file's share too.
    const std::string text = "{\"name\":\"" + std::string(40000, 'x') + "\"}";
    auto saved = trusted_files::write(small, "instance.json", text);
    if (saved) return "the save was reported done";
    const std::string why = saved.error().full();
    const std::string::size_type at = why.find("its new content is kept as .instance.json.");
    if (at == std::string::npos) return "unexpected error: " + why;
    const std::string copy = why.substr(at + 27, why.find(')', at) - at - 27);
    if (read_file(small / copy) != text) return "the copy " + copy + " does not hold the save: " + why;
    if (inode(small / "instance.json") != inode(held->file.get())) return "the held file left its name";
    return "";
  });
  if (code == 77) GTEST_SKIP() << "no file system of our own here";
  EXPECT_EQ(code, 0);
}

// A file its reader cannot use is kept aside before a save, held or not; an
// empty one (the sandbox's placeholder) counts as none.
TEST_F(TrustedFiles, UnusableFilesAreKeptAside) {
  const auto usable = [](const std::string& bytes) { return bytes.starts_with("["); };
  for (const bool holding : {false, true}) {
    SCOPED_TRACE(holding ? "held" : "not held");
    fs::remove_all(profile);
    fs::create_directories(profile);
    dir = dori::UniqueFd(::open(profile.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const char* old : {"not json", "[\"usable\"]", ""}) {
      write_file(profile / "installed-mods.json", old);
      dori::UniqueFd held;
      if (holding) {
        auto hold = trusted_files::hold(dir.get(), "installed-mods.json");
        ASSERT_TRUE(hold);
        held = std::move(hold->file);
      }
      ASSERT_TRUE(trusted_files::write(profile, "installed-mods.json", "[]", usable));
      EXPECT_EQ(read_file(profile / "installed-mods.json"), "[]");
    }
    const auto aside = record_test::set_aside_copies(profile / "installed-mods.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(aside.front()), "not json");
  }
}

TEST_F(TrustedFiles, HoldingTakesOnlyRegularFiles) {
  write_file(profile / "instance.json", "{}");
  auto existing = trusted_files::hold(dir.get(), "instance.json");
  ASSERT_TRUE(existing);
  EXPECT_FALSE(existing->created);
  auto missing = trusted_files::hold(dir.get(), "doctor.json");
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->created);
  EXPECT_EQ(read_file(profile / "doctor.json"), "");

  fs::create_symlink(secret, profile / "party-sync.json");
  ASSERT_EQ(::mkfifo((profile / "fabric-loader.txt").c_str(), 0600), 0);
  fs::create_directory(profile / "installed-mods.json");
  for (const char* name : {"party-sync.json", "fabric-loader.txt", "installed-mods.json"}) {
    SCOPED_TRACE(name);
    auto refused = trusted_files::hold(dir.get(), name);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().full().find(name), std::string::npos) << refused.error().full();
  }
  EXPECT_EQ(read_file(secret), "secret");
}

// After a run, the files made for it go when still empty and nothing else
// holds them (another run of the profile, a save under way).
TEST_F(TrustedFiles, FilesMadeForARunGoWhenUnused) {
  const auto made = [&](const char* name) {
    auto held = trusted_files::hold(dir.get(), name);
    EXPECT_TRUE(held && held->created);
    return held ? std::move(held->file) : dori::UniqueFd();
  };
  made("doctor.json").reset();
  trusted_files::remove_if_unused(dir.get(), "doctor.json");
  EXPECT_FALSE(fs::exists(profile / "doctor.json"));

  dori::UniqueFd first = made("party-sync.json");
  auto other_run = trusted_files::hold(dir.get(), "party-sync.json");
  ASSERT_TRUE(other_run);
  first.reset();
  trusted_files::remove_if_unused(dir.get(), "party-sync.json");
  EXPECT_TRUE(fs::exists(profile / "party-sync.json")) << "another run still binds it";
  other_run->file.reset();

  made("fabric-loader.txt").reset();
  write_file(profile / "fabric-loader.txt", "0.19.3");
  trusted_files::remove_if_unused(dir.get(), "fabric-loader.txt");
  EXPECT_EQ(read_file(profile / "fabric-loader.txt"), "0.19.3") << "saved meanwhile";
}

// Saves and a starting sandbox meet at the file's lock: whenever the hold
// is taken, the file it holds stays the one at the name through every save
// that follows, so the sandbox's bind is never taken off.
TEST_F(TrustedFiles, AHoldTakenAmidSavesStaysOnTheName) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread saver([&] {
      for (int n = 0; !stop || n < 3; ++n) {
        EXPECT_TRUE(trusted_files::write(profile, "doctor.json", "{\"n\":" + std::to_string(n) + "}"));
        ++saves;
      }
    });
    while (saves == 0) std::this_thread::yield();
    auto held = trusted_files::hold(dir.get(), "doctor.json");
    const int before = saves;
    while (saves < before + 3) std::this_thread::yield();
    stop = true;
    saver.join();
    ASSERT_TRUE(held) << held.error().full();
    EXPECT_EQ(inode(held->file.get()), inode(profile / "doctor.json"));
    held->file.reset();
    fs::remove(profile / "doctor.json");
  }
}

// Every save of the launcher's records in a profile goes through the one
// writer: while a sandbox holds the file, the held file takes the save.
TEST_F(TrustedFiles, TheLaunchersSavesKeepTheHold) {
  namespace instance = dori_core::instance;
  instance::Instance record;
  record.id = "p";
  record.name = "Survival";
  const auto pin = [&](std::optional<std::string> chosen) {
    return [&, chosen] { return dori_core::launch::set_fabric_loader_pin(tmp_.path(), "p", "0.16.0", chosen); };
  };
  const auto list = [&](instance::ContentKind kind) {
    return [&, kind] { return instance::write_installed_assets(tmp_.path(), "p", kind, {}); };
  };
  struct Case {
    const char* name;
    std::function<dori::Status()> save;
    std::string want;  // what the saved file holds; "" for an emptied one
  };
  const std::vector<Case> cases = {
      {"instance.json", [&] { return instance::Instance::write(tmp_.path(), record); }, "\"Survival\""},
      {"installed-mods.json", list(instance::ContentKind::Mod), "[]"},
      {"installed-resourcepacks.json", list(instance::ContentKind::ResourcePack), "[]"},
      {"installed-shaderpacks.json", list(instance::ContentKind::ShaderPack), "[]"},
      {"fabric-loader.txt", pin("0.19.3"), "0.19.3"},
      {"fabric-loader.txt", pin(std::nullopt), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (" " + c.want));
    write_file(profile / c.name, "old");
    auto held = trusted_files::hold(dir.get(), c.name);
    ASSERT_TRUE(held);
    ASSERT_TRUE(c.save());
    EXPECT_EQ(inode(profile / c.name), inode(held->file.get()));
    const std::string now = read_file(profile / c.name);
    if (c.want.empty()) EXPECT_EQ(now, "");
    else EXPECT_NE(now.find(c.want), std::string::npos) << now;
  }
}

}  // namespace
