#pragma once
// The launcher program run as a child process of a test.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dori/testsupport/temp_home.hpp"

extern char** environ;

namespace dori_launcher::testing {

// Starts the launcher with `extra` arguments, its output on the null device
// or, with `output` set, appended to that file (standard error too). `env`
// ("NAME=value") replaces or adds variables of this process's environment
// for the launcher alone.
inline pid_t start(const std::vector<std::string>& extra, const std::string& output = "/dev/null",
                   const std::vector<std::string>& env = {}) {
  std::vector<std::string> args = {DORI_LAUNCHER_EXE};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars = env;
  for (char** e = environ; *e; ++e) {
    const std::string_view var(*e);
    const std::string_view name = var.substr(0, var.find('='));
    const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& v) {
      return std::string_view(v).substr(0, v.find('=')) == name;
    });
    if (!replaced) vars.emplace_back(var);
  }
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The stop signals as a terminal gives them, whatever this process
  // inherited: a test runner started in the background ignores SIGINT, and
  // an ignored signal stays ignored across the launcher's exec until its
  // handler is in.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t stops;
  sigemptyset(&stops);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, sig);
  posix_spawnattr_setsigdefault(&attr, &stops);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, DORI_LAUNCHER_EXE, &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

using dori::testsupport::read_or_empty;

inline bool wait_for_text(const std::filesystem::path& file, const std::string& text) {
  // A start under the sanitizers on a loaded machine can take many seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (read_or_empty(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The child's wait status; a child still running after `seconds` is killed
// and -1 returned.
inline int wait_status(pid_t pid, int seconds = 60) {
  int status = 0;
  for (int i = 0; i < seconds * 100; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// Ends a launcher that keeps running.
inline void stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  wait_status(pid);
}

}  // namespace dori_launcher::testing
