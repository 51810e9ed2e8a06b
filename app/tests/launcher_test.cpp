// The launcher program end to end: start-up, the single-instance hand-over
// and shutdown by signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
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

TEST(Launcher, AWindowThatCannotOpenIsExplainedAndEndsWith1) {
  TempHome home;
  const fs::path args = home.path() / "zenity-args.txt";
  const fs::path bin = home.path() / "bin";
  dori::testsupport::write_script(bin, "zenity", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                     args.string() + "'");
  const char* path = std::getenv("PATH");
  dori::testsupport::ScopedEnv on_path("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
  // A display nobody serves.
  dori::testsupport::ScopedEnv display("DISPLAY", ":4711");
  dori::testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  pid_t pid = start({});
  ASSERT_GT(pid, 0);
  const int status = wait_status(pid, 60);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The alert's text reaches zenity whole (SDL's own message box may ask it first).
  const std::string told = read_or_empty(args);
  EXPECT_NE(told.find("Dori Client could not open its window.\n\nno video: "), std::string::npos) << told;
  EXPECT_NE(told.find("\n\nDori Client tried OpenGL 3.3, the graphics driver's default OpenGL and OpenGL ES"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("Dori Client Launcher"), std::string::npos) << "the title";
  EXPECT_NE(read_or_empty(home.data_dir() / "logs/launcher.log").find("[INFO] The window could not open: no video: "),
            std::string::npos);
}

}  // namespace
