/*
 * Builds the environment a sandboxed command gets, deletes temporary folders with their owner, and
 * waits for a sandbox to end. wait_for_exit passes stop signals on until a pidfd reports the
 * child's end, then reaps the child and stores the result in the SandboxChild. A status reported
 * over the child's own descriptor replaces the one from waitpid.
 */
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "dori/sandbox/backend/backend.hpp"

extern char** environ;

namespace modrinth_sandbox::backend {
namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// Hands the folder held so far to `old`, whose destructor deletes it at the end of the block.
// Emptying other.path_ keeps the source from deleting the folder it gave away.
TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
  if (this != &other) {
    TempFolder old(std::move(*this));
    path_ = std::exchange(other.path_, {});
    lock_ = std::move(other.lock_);
  }
  return *this;
}

std::map<std::string, std::string> build_environment(const SandboxCommand& command) {
  std::set<std::string> inherit;
  for (const auto& name : command.inherit_env) inherit.insert(upper(name));
  std::set<std::string> own;
  for (const auto& [name, value] : command.env) own.insert(upper(name));
  std::map<std::string, std::string> out = command.env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = upper(text.substr(0, eq));
    // With `lang` in command.env, an inherited LANG is skipped; names taken over keep their
    // original spelling.
    if (own.contains(key) || !inherit.contains(key)) continue;
    out.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
  return out;
}

}  // namespace modrinth_sandbox::backend

namespace modrinth_sandbox::backend::unix {
namespace {

// Passes the signals that arrive on `forward` to the sandbox until the
// process ends.
void forward_until_exit(const SandboxChild& child, int forward) {
  dori::UniqueFd exited(static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0)));
  if (!exited) return;
  for (;;) {
    pollfd fds[2] = {{exited.get(), POLLIN, 0}, {forward, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Handled before the exit check, so a signal that arrives together with the exit is still
    // read.
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info{};
      // A pid of 0 would make kill() signal this process's own group.
      if (::read(forward, &info, sizeof info) == static_cast<ssize_t>(sizeof info) && child.sandbox_pid > 0)
        ::kill(child.sandbox_pid, static_cast<int>(info.ssi_signo));
    }
    if (fds[0].revents != 0) return;
  }
}

}  // namespace

dori::Result<int> wait_for_exit(SandboxChild& child, int forward) {
  // A child can be reaped only once, so later calls get the stored status.
  if (child.exited) return child.status;
  if (forward >= 0) forward_until_exit(child, forward);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0) {
    if (errno != EINTR) return dori::Error::from_errno();
  }
  if (child.status_fd) {
    int reported = 0;
    // A short read or end of file leaves waitpid's status in place.
    if (::read(child.status_fd.get(), &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported))
      status = reported;
    child.status_fd.reset();
  }
  child.exited = true;
  child.status = status;
  return status;
}

}  // namespace modrinth_sandbox::backend::unix
