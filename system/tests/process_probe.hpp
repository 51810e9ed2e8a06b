#pragma once
// Small looks at real processes and threads for the system tests.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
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
#include <utility>
#include <vector>

#include "dori/testsupport/threads.hpp"
#include "dori/testsupport/wait.hpp"

extern char** environ;

namespace dori_system::testing {

// Polls `pred` until it holds or `limit` of real time passed.
template <class Pred>
bool wait_until(Pred pred, std::chrono::milliseconds limit = dori::testsupport::kGenerousWait) {
  return dori::testsupport::eventually(std::move(pred), limit);
}

// Threads of this process, all of them or those whose system name (cut to
// 15 bytes) is `name`.
inline int thread_count(const std::string& name = {}) {
  return static_cast<int>(name.empty() ? dori::testsupport::thread_ids().size()
                                       : dori::testsupport::threads_named(name));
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

// Script text that touches `file` when the shell gets SIGWINCH. A test sends
// it after signals that must not have reached the script: the shell runs its
// traps in the order of the signals' numbers (SIGHUP to SIGTERM come before
// SIGWINCH), and a deadly signal ends it before any trap, so once `file`
// exists an earlier signal would have shown.
inline std::string marker_trap(const std::filesystem::path& file) {
  return "trap ': > \"" + file.string() + "\"' WINCH; ";
}

// Sends SIGWINCH to `pid` and waits until its marker trap touched `file`.
inline bool answers_marker(pid_t pid, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (::kill(pid, SIGWINCH) != 0) return false;
  return wait_until([&] { return std::filesystem::exists(file); });
}

// True while thread `tid` of this process sleeps in a futex wait, as a
// thread waiting on a condition variable does.
inline bool waits_on_futex(pid_t tid) {
  const std::string call = slurp("/proc/self/task/" + std::to_string(tid) + "/syscall");
  return call.starts_with(std::to_string(SYS_futex) + " ");
}

// This process's descriptors on the pipe behind descriptor `fd` of `pid`,
// split by their access mode.
struct PipeEnds {
  std::vector<int> readers;
  std::vector<int> writers;
};

inline PipeEnds own_ends_of_pipe(pid_t pid, int fd) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
  PipeEnds ends;
  if (ec || !target.string().starts_with("pipe:")) return ends;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code link_ec;
    if (ec || fs::read_symlink(entry.path(), link_ec) != target || link_ec) continue;
    const int own = std::stoi(entry.path().filename().string());
    const std::string info = slurp("/proc/self/fdinfo/" + std::to_string(own));
    const std::size_t flags = info.find("flags:");
    if (flags == std::string::npos) continue;
    if ((std::stoul(info.substr(flags + 6), nullptr, 8) & O_ACCMODE) == O_RDONLY) {
      ends.readers.push_back(own);
    } else {
      ends.writers.push_back(own);
    }
  }
  return ends;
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
