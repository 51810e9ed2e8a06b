#include "dori/system/system_health/system_health.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "process_probe.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori_system::proc_table::Process;
using dori_system::system_health::check;
using dori_system::system_health::Finding;
using dori_system::system_health::Probes;

constexpr std::uint64_t kMiB = 1024 * 1024;

// Probes of a quiet 16 GB machine with 8 threads, 100 GB free and no games.
Probes quiet_machine() {
  Probes p;
  p.total_memory_bytes = [] { return 16384 * kMiB; };
  p.free_disk_bytes = [](const fs::path&) { return std::optional<std::uint64_t>(100 * 1024 * kMiB); };
  p.processes = [] { return std::vector<Process>{}; };
  p.online_processors = [] { return 8L; };
  p.our_games = [] { return std::vector<pid_t>{}; };
  return p;
}

const Finding* find(const std::vector<Finding>& findings, const std::string& title) {
  for (const auto& f : findings)
    if (f.title == title) return &f;
  return nullptr;
}

Process java_process(pid_t pid, std::vector<std::string> args, std::string exe = "/usr/lib/jvm/bin/java") {
  Process p;
  p.pid = pid;
  p.parent = 1;
  p.exe = fs::path(exe);
  p.args = std::move(args);
  return p;
}

class SystemHealth : public ::testing::Test {
 protected:
  TempDir data;
  void fixed_memory(std::int32_t mb) {
    dori_core::settings::Settings s;
    s.memory_mode = dori_core::settings::MemoryMode::Fixed;
    s.fixed_memory_mb = mb;
    ASSERT_TRUE(dori_core::settings::Settings::save(data.path(), s));
  }
};

TEST_F(SystemHealth, QuietMachineGivesMemoryAndDiskOnly) {
  fixed_memory(4096);
  auto findings = check(data.path(), nullptr, quiet_machine());
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].title, "Memory");
  EXPECT_EQ(findings[0].detail, "4.0 GB for the game, ? GB free of 16 GB.");
  EXPECT_EQ(findings[0].level, 0);
  EXPECT_EQ(findings[1].title, "Disk space");
  EXPECT_EQ(findings[1].detail, "100 GB free.");
}

TEST_F(SystemHealth, MemoryWarningNeedsAttention) {
  fixed_memory(2048);
  auto probes = quiet_machine();
  probes.total_memory_bytes = [] { return 4096 * kMiB; };
  auto findings = check(data.path(), nullptr, probes);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0].level, 2);
  EXPECT_EQ(findings[0].detail,
            "2.0 GB for the game is too much for this 4 GB PC - it may freeze when memory runs out. Switch to Automatic.");
}

TEST_F(SystemHealth, UnknownMemoryCountsAsEightGigabytes) {
  fixed_memory(4096);
  auto probes = quiet_machine();
  probes.total_memory_bytes = [] { return std::uint64_t{0}; };
  auto findings = check(data.path(), nullptr, probes);
  EXPECT_EQ(findings[0].detail, "4.0 GB for the game, ? GB free of 8 GB.");
}

TEST_F(SystemHealth, DiskSpaceLevels) {
  struct Case {
    std::optional<std::uint64_t> free_mb;
    const char* detail;  // nullptr: no finding
    int level;
  } cases[] = {
      {500, "Only 0.5 GB free - worlds can get corrupted when the disk fills up while saving. Free some space first.", 2},
      {1023, "Only 1.0 GB free - worlds can get corrupted when the disk fills up while saving. Free some space first.", 2},
      {1024, "1.0 GB free - getting low.", 1},
      {4095, "4.0 GB free - getting low.", 1},
      {4096, "4 GB free.", 0},
      {std::nullopt, nullptr, 0},
  };
  for (const auto& c : cases) {
    auto probes = quiet_machine();
    probes.free_disk_bytes = [&](const fs::path&) {
      return c.free_mb ? std::optional<std::uint64_t>(*c.free_mb * kMiB) : std::nullopt;
    };
    auto findings = check(data.path(), nullptr, probes);
    const Finding* f = find(findings, "Disk space");
    if (c.detail == nullptr) {
      EXPECT_EQ(f, nullptr);
      continue;
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->detail, c.detail);
    EXPECT_EQ(f->level, c.level);
  }
}

TEST_F(SystemHealth, MissingProfileFolderIsMeasuredAtNearestParent) {
  dori_core::instance::Instance profile;
  profile.id = "not-created-yet";
  fs::path asked;
  auto probes = quiet_machine();
  probes.free_disk_bytes = [&](const fs::path& p) {
    asked = p;
    return std::optional<std::uint64_t>(8192 * kMiB);
  };
  check(data.path(), &profile, probes);
  EXPECT_EQ(asked, data.path());
}

TEST_F(SystemHealth, GamesAlreadyRunning) {
  const pid_t self = ::getpid();
  struct Case {
    std::vector<pid_t> ours;
    std::vector<Process> table;
    const char* detail;
  } cases[] = {
      {{}, {java_process(101, {"java", "net.minecraft.client.main.Main"}), java_process(102, {"java", "-cp", "x", "cpw.mods.bootstraplauncher.BootstrapLauncher"})},
       "Minecraft is already running (2 from another launcher)."},
      {{201}, {java_process(201, {"java", "net.minecraft.client.main.Main"}), java_process(202, {"java", "net.fabricmc.loader.impl.launch.knot.KnotClient"})},
       "Minecraft is already running (1 from Dori and 1 from other launchers)."},
      {{201}, {java_process(201, {"java", "net.minecraft.client.main.Main"})}, "Minecraft is already running (1 from Dori)."},
      // Not games: no main class, not Java, unknown executable, ourselves.
      {{},
       {java_process(301, {"java", "-jar", "server.jar"}), java_process(302, {"grep", "net.minecraft.client.main.Main"}, "/usr/bin/grep"),
        [] {
          Process p = java_process(303, {"java", "net.minecraft.client.main.Main"});
          p.exe.reset();
          return p;
        }(),
        java_process(self, {"java", "net.minecraft.client.main.Main"})},
       nullptr},
  };
  for (const auto& c : cases) {
    auto probes = quiet_machine();
    probes.our_games = [&] { return c.ours; };
    probes.processes = [&] { return c.table; };
    const Finding* f = nullptr;
    auto findings = check(data.path(), nullptr, probes);
    f = find(findings, "Already running");
    if (c.detail == nullptr) {
      EXPECT_EQ(f, nullptr);
    } else {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->detail, c.detail);
      EXPECT_EQ(f->level, 1);
    }
  }
}

TEST_F(SystemHealth, FewProcessorThreads) {
  for (long threads : {0L, 1L, 2L, 3L}) {
    auto probes = quiet_machine();
    probes.online_processors = [=] { return threads; };
    auto findings = check(data.path(), nullptr, probes);
    const Finding* f = find(findings, "CPU");
    if (threads >= 3) {
      EXPECT_EQ(f, nullptr);
      continue;
    }
    ASSERT_NE(f, nullptr) << threads;
    long shown = threads <= 0 ? 1 : threads;
    EXPECT_EQ(f->detail, std::to_string(shown) + " CPU threads - pick the Performance mode in-game for steadier FPS.");
    EXPECT_EQ(f->level, 1);
    EXPECT_EQ(findings.back().title, "CPU");
  }
}

// The real process table: a program whose executable is named java and whose
// command line names a game main class counts as another launcher's game.
TEST_F(SystemHealth, RealProcessTableFindsAnotherGame) {
  fs::path java = data / "jdk/bin/java";
  fs::create_directories(java.parent_path());
  fs::copy_file("/bin/sh", java);
  fs::permissions(java, fs::perms::owner_all);
  std::string path = java.string();
  // Alive for longer than the check takes on a loaded machine; ended below.
  std::vector<std::string> args = {path, "-c", "sleep 120; true", "sh", "net.minecraft.client.main.Main"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Its own process group, so that the sleep it starts ends with it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  ASSERT_EQ(rc, 0);
  // Its command line is the game's once it runs the program.
  EXPECT_TRUE(dori_system::testing::wait_until([pid] {
    return dori_system::testing::slurp("/proc/" + std::to_string(pid) + "/cmdline").find("net.minecraft.client.main.Main") !=
           std::string::npos;
  }));
  auto probes = Probes::system();
  probes.our_games = [] { return std::vector<pid_t>{}; };
  auto findings = check(data.path(), nullptr, probes);
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  const Finding* f = find(findings, "Already running");
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->detail.find("from another launcher"), std::string::npos) << f->detail;
  EXPECT_EQ(findings.front().title, "Memory");
}

}  // namespace
