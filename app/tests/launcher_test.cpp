// The launcher program end to end: start-up, the single-instance hand-over
// and shutdown by signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "launcher_process.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempHome;
using dori_launcher::testing::read_or_empty;
using dori_launcher::testing::start;
using dori_launcher::testing::wait_for_text;
using dori_launcher::testing::wait_status;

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
