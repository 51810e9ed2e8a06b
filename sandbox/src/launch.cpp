/*
 * Starts the game in a sandbox and returns its exit code. launch creates the bubblewrap backend
 * and hands over to launch_on, which accepts any backend, turns the settings into a Java command,
 * spawns it and waits. While launch_on runs, a StopSignals object collects stop signals on a
 * descriptor that wait_for_exit reads and forwards.
 */
#include "dori/sandbox/launch.hpp"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>

#include "dori/sandbox/backend/bwrap.hpp"
#include "dori/sandbox/minecraft.hpp"
#include "dori/unique_fd.hpp"

namespace modrinth_sandbox {
namespace {

// Blocks the stop signals on this thread (and the threads it starts) while
// the game runs, so that they arrive on a descriptor and can be passed on.
class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&set_);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set_, sig);
    ::pthread_sigmask(SIG_BLOCK, &set_, &before_);
    fd_ = dori::UniqueFd(::signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK));
  }
  ~StopSignals() {
    // Signals that came after the game ended are not for this process.
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so the loop ends once no signal is pending. It has to run
    // before the mask is restored, or a pending SIGTERM would take effect as soon as it is
    // unblocked.
    while (fd_ && ::read(fd_.get(), &info, sizeof info) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  int fd() const { return fd_.get(); }

 private:
  sigset_t set_;
  sigset_t before_;
  dori::UniqueFd fd_;
};

// Takes a raw wait status: a signal number in the low seven bits gives 1, otherwise the next byte
// is the exit code. So 0x0300 gives 3, and 9 (SIGKILL) gives 1.
int exit_code(int status) { return (status & 0x7f) != 0 ? 1 : (status >> 8) & 0xff; }

}  // namespace

dori::Result<int> launch(const LaunchSettings& settings, const std::filesystem::path& game_dir) {
  auto backend = backend::bwrap::BwrapEnv::create();
  if (!backend) return backend.error().wrap("creating the sandbox");
  return launch_on(**backend, settings, game_dir);
}

dori::Result<int> launch_on(backend::Backend& backend, const LaunchSettings& settings,
                            const std::filesystem::path& game_dir) {
  // Created before the spawn, so a stop signal during start-up waits on the descriptor instead of
  // ending this process.
  StopSignals signals;
  minecraft::LaunchOptions options;
  options.java_home = settings.java_home;
  options.classpath = settings.classpath;
  options.natives_dir = settings.natives_dir;
  options.assets_dir = settings.assets_dir;
  options.instance_dir = game_dir;
  options.extra_read_paths = settings.outside_paths;
  options.jvm_args = settings.jvm_options;
  options.game_args = settings.game_args;
  options.sandbox_home = settings.sandbox_home;
  options.main_class = settings.main_class;
  options.env = settings.env;
  options.write_protected = settings.write_protected;
  options.instance_fd = settings.game_dir_fd;
  options.read_only_files = settings.read_only_files;

  auto command = minecraft::build_java_command(std::move(options));
  if (!command) return command.error().wrap("preparing the sandbox");
  auto child = backend.spawn(std::move(*command));
  if (!child) return child.error().wrap("starting Java in the sandbox");
  std::fputs("[Dori sandbox] The game runs in the sandbox: it can only change files in its profile folder\n", stderr);
  auto status = backend::unix::wait_for_exit(*child, signals.fd());
  if (!status) return status.error();
  return exit_code(*status);
}

}  // namespace modrinth_sandbox
