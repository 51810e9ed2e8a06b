#pragma once
// Small looks at real processes and threads for the system tests.

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace dori_system::testing {

// Polls `pred` until it holds or `limit` of real time passed.
template <class Pred>
bool wait_until(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Threads of this process, all of them or those whose system name (cut to
// 15 bytes) is `name`.
inline int thread_count(const std::string& name = {}) {
  int n = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (name.empty()) {
      ++n;
      continue;
    }
    std::ifstream in(it->path() / "comm");
    std::string comm;
    std::getline(in, comm);
    if (comm == name.substr(0, 15)) ++n;
  }
  return n;
}

// True when the process no longer runs (missing, or a zombie nobody reaped).
inline bool gone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!in) return true;
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return true;
  char state = stat[close + 2];
  return state == 'Z' || state == 'X';
}

// Starts `/bin/sh script` as a child of this process; -1 on failure.
inline pid_t spawn_script(const std::filesystem::path& script) {
  pid_t pid = -1;
  std::string sh = "/bin/sh";
  std::string path = script.string();
  char* argv[] = {sh.data(), path.data(), nullptr};
  // Its own process group, so that end_child also ends what the script started.
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(&attr, 0);
  int rc = ::posix_spawn(&pid, sh.c_str(), nullptr, &attr, argv, environ);
  ::posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -1;
}

// Reads a file the test's scripts write; "" while it is missing.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A forked child that ran `body` and then waits for signals. `ready` is what
// `body` returned, absent when the child ended before handing it over.
template <class T>
struct Forked {
  pid_t pid = -1;
  std::optional<T> ready;
};

// `body` runs in the child (it may `_exit` when its setup fails); the
// value it returns travels back through a pipe.
template <class T, class Body>
Forked<T> fork_waiting(Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const T value = body();
    if (::write(fds[1], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  Forked<T> out;
  out.pid = pid;
  T value{};
  if (pid > 0 && ::read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) out.ready = value;
  ::close(fds[0]);
  return out;
}

// Ends a forked child and reaps it.
inline void end_child(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);  // the group of a spawned script, if it has one
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace dori_system::testing
