// The game wrapper mode through the launcher program: `--dori-sandbox`.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/sandbox/sandbox.hpp"
#include "dori/testsupport/temp_home.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempHome;
using dori::testsupport::write_file;

constexpr const char* kTurnOff = "[Dori sandbox] Turn Sandbox off in this profile's settings to play without it.\n";

struct Finished {
  int exit_code = -1;
  std::string err;
};

// Runs the launcher with `extra` arguments to its end, standard error into a file.
Finished run_launcher(const TempHome& home, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {DORI_LAUNCHER_EXE};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path err = home.path() / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, DORI_LAUNCHER_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Finished out;
  if (rc != 0) return out;
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  if (ended && WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
  out.err = read_file(err);
  return out;
}

TEST(SandboxMode, FailuresEndWithTwoLinesAndExitCode1) {
  TempHome home;
  const fs::path start_file = home.path() / "sandbox.json";
  dori_core::sandbox::Start start{"/rt/bin/java",
                                  {"-Djava.library.path=/n", "-cp", "a.jar", "M", "--assetsDir", "/a"},
                                  (home.path() / "game").string(),
                                  {{"TOKEN", "secret"}}};
  struct Case {
    std::vector<std::string> args;
    std::string file;  // the start file's text, "" for none
    std::string failure;
  };
  const std::vector<Case> cases = {
      {{"--dori-sandbox"}, "", "no start file"},
      {{"--dori-sandbox", start_file.string(), "ignored"}, R"({"java":"/j","args":[],"game_dir":"/g"})",
       "missing field `env`"},
      {{"--dori-sandbox", start_file.string()}, dori_core::sandbox::to_json(start),
       "creating the sandbox: confinement is not available on this system yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    if (!c.file.empty()) write_file(start_file, c.file);
    Finished done = run_launcher(home, c.args);
    EXPECT_EQ(done.exit_code, 1);
    EXPECT_EQ(done.err, "[Dori sandbox] The sandbox could not start the game: " + c.failure + "\n" + kTurnOff);
    EXPECT_FALSE(fs::exists(home.data_dir())) << "the wrapper mode skips the launcher's start-up";
  }
  EXPECT_FALSE(fs::exists(start_file)) << "a read start file is removed";
  EXPECT_TRUE(fs::is_directory(home.path() / "game" / "sandbox-home" / "dori"));
}

}  // namespace
