#include "dori/sandbox/helper.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dori/sandbox/backend/landlock.hpp"

namespace modrinth_sandbox {
namespace {

namespace fs = std::filesystem;

constexpr int kForwarded[] = {SIGTERM, SIGINT, SIGHUP};
// The sandbox's own folders, besides the command's write list.
constexpr const char* kPrivateWritable[] = {"/dev", "/tmp", "/run"};

volatile sig_atomic_t g_program = 0;

void forward(int sig) {
  if (g_program > 0) ::kill(g_program, sig);
}

struct HelperArgs {
  int status_fd = -1;
  std::vector<fs::path> writable;
  std::vector<char*> command;  // null-terminated
};

std::optional<int> number(std::string_view text) {
  int out = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size() || out < 0) return std::nullopt;
  return out;
}

// <status fd> <count> <writable>... -- <program> <args>...
std::optional<HelperArgs> parse(int argc, char** argv) {
  if (argc < 6) return std::nullopt;
  HelperArgs out;
  auto fd = number(argv[2]);
  auto count = number(argv[3]);
  if (!fd || !count || *count > argc - 6) return std::nullopt;
  out.status_fd = *fd;
  int i = 4;
  for (; i < 4 + *count; ++i) out.writable.emplace_back(argv[i]);
  if (std::string_view(argv[i]) != "--") return std::nullopt;
  for (++i; i < argc; ++i) out.command.push_back(argv[i]);
  out.command.push_back(nullptr);
  return out;
}

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// The Unix sockets of this network, as /proc/net/unix lists them.
std::string unix_sockets() {
  std::ifstream in("/proc/net/unix");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int run_helper(int argc, char** argv) {
  auto args = parse(argc, argv);
  if (!args) return 1;
  // The program runs as the same user: undumpable, this process can be
  // neither traced nor reached through /proc, its status pipe included.
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return 1;
  // Nothing this process holds reaches the program, the status pipe included.
  ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return 1;
  std::vector<fs::path> writable = args->writable;
  writable.insert(writable.end(), std::begin(kPrivateWritable), std::end(kPrivateWritable));
  const char* display = std::getenv("DISPLAY");
  const auto scopes = backend::landlock::scopes_for(display != nullptr ? display : "", unix_sockets());
  if (!backend::landlock::restrict_self(writable, scopes)) return 1;

  sigset_t forwarded;
  sigemptyset(&forwarded);
  for (int sig : kForwarded) sigaddset(&forwarded, sig);
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &forwarded, &before);
  const pid_t pid = ::fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(args->command.front(), args->command.data());
    ::_exit(1);
  }
  g_program = pid;
  struct sigaction action{};
  action.sa_handler = forward;
  sigemptyset(&action.sa_mask);
  for (int sig : kForwarded) ::sigaction(sig, &action, nullptr);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigprocmask(SIG_UNBLOCK, &forwarded, nullptr);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  ssize_t written;
  do {
    written = ::write(args->status_fd, &status, sizeof status);
  } while (written < 0 && errno == EINTR);
  // The helper is the launcher's own program: its exit handlers (its
  // statics; in a test build the leak check, which stops every thread
  // through ptrace and scans the whole heap) have nothing to do in the
  // sandbox, and the sandbox ends only once the helper has.
  ::_exit(exit_code_of(status));
}

}  // namespace

std::optional<int> run_helper_if_requested(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != kHelperArgument) return std::nullopt;
  return run_helper(argc, argv);
}

}  // namespace modrinth_sandbox
