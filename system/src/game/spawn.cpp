#include "spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

namespace dori_system::game {
namespace {

// A posix_spawn settings object that keeps the first failure of its set-up.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnSettings {
 public:
  SpawnSettings() : error_(Init(&value_)), ok_(error_ == 0) {}
  ~SpawnSettings() {
    if (ok_) Destroy(&value_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  void step(int rc) {
    if (error_ == 0) error_ = rc;
  }
  int error() const { return error_; }
  T* get() { return &value_; }

 private:
  T value_{};
  int error_;
  bool ok_;
};

using Actions = SpawnSettings<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init,
                              ::posix_spawn_file_actions_destroy>;
using Attributes = SpawnSettings<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

std::vector<char*> pointers(const std::vector<std::string>& texts, const std::string* first) {
  std::vector<char*> out;
  out.reserve(texts.size() + 2);
  if (first != nullptr) out.push_back(const_cast<char*>(first->c_str()));
  for (const std::string& text : texts) out.push_back(const_cast<char*>(text.c_str()));
  out.push_back(nullptr);
  return out;
}

// A close-on-exec copy numbered above the standard streams, so that placing
// one stream can never overwrite another.
dori::UniqueFd above_standard(int fd) { return dori::UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)); }

}  // namespace

dori::Result<Spawned> spawn_game(const SpawnRequest& request) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return dori::Error::from_errno();
  dori::UniqueFd pipe_read(ends[0]);
  dori::UniqueFd write_end(ends[1]);
  dori::UniqueFd read_end = above_standard(pipe_read.get());
  dori::UniqueFd output = above_standard(request.output);
  if (!read_end || !output) return dori::Error::from_errno();
  // Numbered above its place in the child, so that placing it never meets
  // itself (which would keep it close-on-exec).
  dori::UniqueFd passed;
  if (request.passed >= 0) {
    passed = dori::UniqueFd(::fcntl(request.passed, F_DUPFD_CLOEXEC, kPassedFd + 1));
    if (!passed) return dori::Error::from_errno();
  }

  // The folder change happens before the program is looked up.
  std::error_code ec;
  const std::string program = std::filesystem::absolute(request.program, ec).string();
  if (ec) return dori::Error::io(ec);

  Actions actions;
  if (actions.error() == 0) {
    actions.step(::posix_spawn_file_actions_adddup2(actions.get(), read_end.get(), STDIN_FILENO));
    actions.step(::posix_spawn_file_actions_adddup2(actions.get(), output.get(), STDOUT_FILENO));
    actions.step(::posix_spawn_file_actions_adddup2(actions.get(), output.get(), STDERR_FILENO));
    if (passed) actions.step(::posix_spawn_file_actions_adddup2(actions.get(), passed.get(), kPassedFd));
    actions.step(::posix_spawn_file_actions_addchdir_np(actions.get(), request.working_dir.c_str()));
    actions.step(::posix_spawn_file_actions_addclosefrom_np(actions.get(), passed ? kPassedFd + 1 : STDERR_FILENO + 1));
  }
  if (actions.error() != 0) return dori::Error::from_errno(actions.error());

  // No blocked signals and default signal actions, whatever the launcher's
  // threads block, ignore or handle.
  Attributes attributes;
  if (attributes.error() == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    attributes.step(::posix_spawnattr_setsigmask(attributes.get(), &none));
    attributes.step(::posix_spawnattr_setsigdefault(attributes.get(), &all));
    attributes.step(::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  }
  if (attributes.error() != 0) return dori::Error::from_errno(attributes.error());

  const auto argv = pointers(request.args, &program);
  const auto envp = pointers(request.environment, nullptr);
  pid_t pid = -1;
  if (int err = ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
      err != 0)
    return dori::Error::from_errno(err);
  return Spawned{pid, std::move(write_end)};
}

}  // namespace dori_system::game
