// The launcher program end to end: start-up, the single-instance hand-over
// and shutdown by signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "dori/testsupport/temp_home.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempHome;

pid_t start(const std::vector<std::string>& extra) {
  std::vector<std::string> args = {DORI_LAUNCHER_EXE};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, DORI_LAUNCHER_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::string read_or_empty(const fs::path& p) {
  try {
    return dori::testsupport::read_file(p);
  } catch (...) {
    return "";
  }
}

bool wait_for_text(const fs::path& file, const std::string& text) {
  for (int i = 0; i < 500; ++i) {
    if (read_or_empty(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

int wait_status(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST(Launcher, SecondStartHandsOverAndSignalEndsTheFirst) {
  TempHome home;
  fs::path log = home.data_dir() / "logs/launcher.log";
  pid_t first = start({"-Ddori.test=1"});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(wait_for_text(log, "keeps running until it is stopped"));

  pid_t second = start({"--launch", "My Pack"});
  ASSERT_GT(second, 0);
  int status = wait_status(second);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(wait_for_text(log, "[single-instance] asked to launch My Pack"));

  ASSERT_EQ(::kill(first, SIGTERM), 0);
  status = wait_status(first);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(Launcher, SecondStartSaysSoWhenTheRunningOneDoesNotAnswer) {
  TempHome home;
  fs::path log = home.data_dir() / "logs/launcher.log";
  pid_t first = start({});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(wait_for_text(log, "keeps running until it is stopped"));
  // A port nobody listens on: the running launcher can't be reached.
  dori::testsupport::write_file(home.data_dir() / "launcher.port", "1");
  pid_t second = start({"--launch", "X"});
  int status = wait_status(second);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  ::kill(first, SIGTERM);
  wait_status(first);
}

TEST(Launcher, PreviousLogIsKept) {
  TempHome home;
  fs::path logs = home.data_dir() / "logs";
  dori::testsupport::write_file(logs / "launcher.log", "old run\n");
  pid_t pid = start({});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_for_text(logs / "launcher.log", "started with data folder"));
  ::kill(pid, SIGINT);
  int status = wait_status(pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_or_empty(logs / "launcher.log.1"), "old run\n");
}

}  // namespace
