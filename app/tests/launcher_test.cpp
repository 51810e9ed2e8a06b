// The launcher program end to end: start-up, the single-instance hand-over
// and shutdown by signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <optional>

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
  const fs::path printed = home.path() / "second.txt";
  pid_t second = start({"--launch", "X"}, printed.string());
  int status = wait_status(second);
  // It ends by itself, whatever its threads (the fonts read ahead) are doing.
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << read_or_empty(printed);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string said = read_or_empty(printed);
  EXPECT_NE(said.find("is already running but didn't answer"), std::string::npos) << said;
  EXPECT_EQ(said.find("brought it to the front"), std::string::npos) << said;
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

// A fake `zenity` first on PATH recording its arguments, one a line, and a
// display nobody serves: the native alert's text ends up in `told()`.
struct AlertCatcher {
  TempHome home;
  fs::path args = home.path() / "zenity-args.txt";
  fs::path bin = home.path() / "bin";
  std::optional<dori::testsupport::ScopedEnv> on_path;
  dori::testsupport::ScopedEnv display{"DISPLAY", ":4711"};
  dori::testsupport::ScopedEnv wayland{"WAYLAND_DISPLAY", std::nullopt};

  AlertCatcher() {
    dori::testsupport::write_script(bin, "zenity", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                       args.string() + "'");
    const char* path = std::getenv("PATH");
    on_path.emplace("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
  }
  // The launcher's exit code, or -1 when it did not exit by itself.
  int run() {
    const pid_t pid = start({});
    if (pid <= 0) return -1;
    const int status = wait_status(pid, 60);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The alert's text reaches zenity whole (SDL's own message box may ask it first).
  std::string told() const { return read_or_empty(args); }
};

TEST(Launcher, AWindowThatCannotOpenIsExplainedAndEndsWith1) {
  AlertCatcher alert;
  EXPECT_EQ(alert.run(), 1);
  const std::string told = alert.told();
  EXPECT_NE(told.find("Dori Client could not open its window.\n\nno video: "), std::string::npos) << told;
  EXPECT_NE(told.find("\n\nDori Client tried OpenGL 3.3, the graphics driver's default OpenGL and OpenGL ES"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("Dori Client Launcher"), std::string::npos) << "the title";
  EXPECT_NE(read_or_empty(alert.home.data_dir() / "logs/launcher.log").find("[INFO] The window could not open: no video: "),
            std::string::npos);
}

// A desktop start whose data folder cannot be made says so in the alert.
TEST(Launcher, ADataFolderThatCannotBeCreatedIsExplainedAndEndsWith1) {
  AlertCatcher alert;
  dori::testsupport::write_file(alert.home.data_dir() / "config", "a file where the folder belongs");
  EXPECT_EQ(alert.run(), 1);
  const std::string told = alert.told();
  EXPECT_NE(told.find("Couldn't create the data folder " + alert.home.data_dir().string() + ": "),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("Dori Client Launcher"), std::string::npos) << "the title";
}

// The gate run of the program: refused outside the throw-away home, and
// without an output folder it can make, both with 2.
TEST(Launcher, TheGateRunEndsWith2OutsideItsHomeOrWithoutItsFolder) {
  for (const bool inside : {false, true}) {
    TempHome home;
    const fs::path gate_home = home.path() / (inside ? ".cache/dori-rs-gate/app/h" : "Users/x");
    const dori::testsupport::ScopedEnv home_env("HOME", gate_home.string());
    dori::testsupport::write_file(home.path() / "file", "a file where the folder's parent belongs");
    const fs::path out = home.path() / "file/out";
    const fs::path printed = home.path() / "printed.txt";
    const int status = wait_status(start({"-Ddori.gateTour=" + out.string()}, printed.string()));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string refusal = "the gate only runs with HOME inside ~/.cache/dori-rs-gate/app\n";
    EXPECT_EQ(read_or_empty(printed).find(refusal) != std::string::npos, !inside) << read_or_empty(printed);
  }
}

}  // namespace
