/*
 * Starts programs with posix_spawnp, with standard input on /dev/null. `run` collects the output
 * through a pipe and waits for the program; `start_detached_streams` returns at once with the
 * process id, which can then go to `wait_for`. Both go through `start`, so each program gets the
 * same signal setup and this process's environment.
 */
#include "dori/spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "dori/unique_fd.hpp"

extern char** environ;

namespace dori::spawn {
namespace {

Error empty_command() { return Error(ErrorKind::Io, "empty command"); }

// Owns the list of descriptor changes made in the child, which are carried out in the order they
// were added. Check `init_error` before adding any.
class FileActions {
 public:
  FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  int init_error() const { return ok_ ? 0 : ENOMEM; }
  int null_device(int fd, int flags) {
    return ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0);
  }
  // The duplicate does not carry close-on-exec, so it stays open in the program while the pipe's
  // own descriptors close.
  int dup_to(int from, int to) { return ::posix_spawn_file_actions_adddup2(&actions_, from, to); }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

// Blocked and ignored signals are passed on to a new program. These attributes start it with
// nothing blocked and SIGPIPE at its default, whatever the calling thread has set.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    if (::posix_spawnattr_init(&attr_) != 0) return;
    ok_ = true;
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    error_ = ::posix_spawnattr_setsigmask(&attr_, &none);
    if (error_ == 0) error_ = ::posix_spawnattr_setsigdefault(&attr_, &pipe);
    // Without these flags the two sets above would be ignored.
    if (error_ == 0) error_ = ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() {
    if (ok_) ::posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  int init_error() const { return ok_ ? error_ : ENOMEM; }
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_{};
  bool ok_ = false;
  int error_ = 0;
};

// Needs a command with at least one entry, as the first names the program.
Result<pid_t> start(const Command& command, const FileActions& actions) {
  SpawnAttributes attributes;
  if (int err = attributes.init_error(); err != 0) return Error::from_errno(err);
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  // The pointers lead into `command`, which outlives the call; the cast is only there because the
  // function takes non-const pointers.
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ);
  // posix_spawnp returns the error number itself and does not report through errno.
  if (err != 0) return Error::from_errno(err);
  return pid;
}

}  // namespace

bool on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest = path;
  while (true) {
    // An empty entry, as in "/bin::/usr/bin", gives a relative candidate, so the current directory
    // is searched. In the last entry `colon` is npos and substr takes all that is left.
    const std::size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / program;
    struct stat st {};
    // Directories may carry the execute bit too, hence the test for a regular file.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// Nothing here waits for the program; once ended it stays a zombie until it is waited for.
Result<pid_t> start_detached_streams(const Command& command) {
  if (command.empty()) return empty_command();
  FileActions actions;
  int err = actions.init_error();
  if (err == 0) err = actions.null_device(STDIN_FILENO, O_RDONLY);
  if (err == 0) err = actions.null_device(STDOUT_FILENO, O_WRONLY);
  if (err == 0) err = actions.null_device(STDERR_FILENO, O_WRONLY);
  if (err != 0) return Error::from_errno(err);
  return start(command, actions);
}

// A program ended by a signal gets the shell's form of code: SIGKILL (9) gives 137.
int exit_code(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Works once per process: the wait reaps it, and its id may then be used again.
Result<int> wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Error::from_errno();
  }
  return exit_code(status);
}

Result<Output> run(const Command& command, Stderr err_stream) {
  if (command.empty()) return empty_command();
  int ends[2];
  // Close-on-exec from the start keeps a program that another thread launches meanwhile from
  // inheriting the writing end, which would hold off the end of the output.
  if (::pipe2(ends, O_CLOEXEC) != 0) return Error::from_errno();
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  UniqueFd write_copy(::fcntl(write_end.get(), F_DUPFD_CLOEXEC, 0));
  if (!write_copy) return Error::from_errno();

  // Holds an error until `start` replaces it; the block frees the actions before the reading
  // begins.
  Result<pid_t> pid = Error();
  {
    FileActions actions;
    int err = actions.init_error();
    if (err == 0) err = actions.null_device(STDIN_FILENO, O_RDONLY);
    if (err == 0) err = actions.dup_to(write_copy.get(), STDOUT_FILENO);
    if (err == 0) {
      err = err_stream == Stderr::Merge ? actions.dup_to(write_end.get(), STDERR_FILENO)
                                        : actions.null_device(STDERR_FILENO, O_WRONLY);
    }
    if (err != 0) return Error::from_errno(err);
    pid = start(command, actions);
  }
  // Only the program may hold the writing end now, so the read below ends
  // when it (and whatever it started) closes its copies.
  write_copy.reset();
  write_end.reset();
  if (!pid) return pid.error();

  std::string bytes;
  char buf[8192];
  while (true) {
    const ssize_t n = ::read(read_end.get(), buf, sizeof buf);
    if (n > 0) {
      bytes.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      // Taken first, since the close and the wait below may change errno. Closing the reading end
      // before waiting matters too: a program blocked on a full pipe would otherwise never end.
      const Error failure = Error::from_errno();
      // The program is still reaped, whenever it ends, so that no zombie stays.
      read_end.reset();
      (void)wait_for(*pid);
      return failure;
    }
  }
  // Waiting comes after the output is drained, because a program with more output than the pipe
  // holds cannot finish until it is read.
  auto code = wait_for(*pid);
  if (!code) return code.error();
  return Output{*code, std::move(bytes)};
}

}  // namespace dori::spawn
