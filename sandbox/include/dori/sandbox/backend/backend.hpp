#pragma once
// What a sandbox backend starts and what it gives back: the command, the
// confined child, the backend interface and the spawner thread all spawns
// run on.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dori/result.hpp"
#include "dori/sandbox/backend/held.hpp"
#include "dori/sandbox/backend/pathset.hpp"
#include "dori/unique_fd.hpp"

namespace modrinth_sandbox::backend {

namespace fs = std::filesystem;

struct SandboxCommand {
  fs::path program;
  std::vector<std::string> args;  // after the program
  std::vector<fs::path> create_dirs;
  std::vector<fs::path> read_paths;
  std::vector<fs::path> write_paths;
  std::vector<pathset::PathRule> rules;
  // Folders of write_paths the caller holds open: each is bound from its
  // descriptor, not by its name.
  std::vector<Held> held_folders;
  // Regular files inside writable folders that stay read-only over
  // themselves, held open by the caller.
  std::vector<Held> read_only_files;
  fs::path working_dir;  // empty: none
  // Variables the child takes over from the launching process.
  std::set<std::string> inherit_env;
  std::map<std::string, std::string> env;
};

// A temporary folder removed with everything in it when its guard goes.
// `lock` holds the folder's flock while the guard lives, telling other
// starts that the folder is in use.
class TempFolder {
 public:
  TempFolder() = default;
  explicit TempFolder(fs::path path, dori::UniqueFd lock = {}) : path_(std::move(path)), lock_(std::move(lock)) {}
  ~TempFolder();
  TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})), lock_(std::move(other.lock_)) {}
  TempFolder& operator=(TempFolder&& other) noexcept;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  dori::UniqueFd lock_;
};

// A started sandboxed process. Dropping it removes its private temporary
// folder; it never stops the process.
struct SandboxChild {
  pid_t pid = -1;            // the process this program started and reaps
  pid_t sandbox_pid = -1;    // the first process inside the sandbox; signals go there
  bool exited = false;
  int status = 0;            // the raw wait status once exited
  dori::UniqueFd status_fd;  // reports the confined program's own wait status
  TempFolder temp;
};

// The child's environment: the command's map, plus the launching process's
// variables named in `inherit_env` (compared ignoring ASCII case) that the
// map does not already hold in any case.
std::map<std::string, std::string> build_environment(const SandboxCommand& command);

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // Starts the command confined; the spawn itself runs on the spawner thread.
  virtual dori::Result<SandboxChild> spawn(SandboxCommand command) = 0;
};

// Hands a spawn to the spawner thread, the one thread every spawn of the
// process runs on, one after another in the order they were handed over.
using SpawnJob = std::function<dori::Result<SandboxChild>()>;
std::future<dori::Result<SandboxChild>> run_on_spawner(SpawnJob job);
// The spawn's result; "spawn task dropped" when the job ended without one.
dori::Result<SandboxChild> await_spawn(std::future<dori::Result<SandboxChild>> pending);
// Whether the spawner thread has been started in this process.
bool spawner_started();

}  // namespace modrinth_sandbox::backend

namespace modrinth_sandbox::backend::unix {

// Waits for the child and gives its wait status: the confined program's own
// status when the sandbox reported it, else the process's. A second wait
// gives the saved status again. With `forward`, a signal file descriptor
// (signalfd) of signals blocked by the caller, those signals are passed on
// to the sandbox while it runs.
dori::Result<int> wait_for_exit(SandboxChild& child, int forward = -1);

}  // namespace modrinth_sandbox::backend::unix
