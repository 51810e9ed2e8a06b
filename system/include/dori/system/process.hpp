#pragma once
// Running outside programs: the process runner interface handed to code that
// starts programs, its system implementation, and the system opener.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/result.hpp"
#include "dori/system/unique_fd.hpp"

namespace dori_system::process {

// The program (looked up on PATH when it has no slash), then its arguments.
using Command = std::vector<std::string>;

// A started process owned by the caller. Dropping it closes its descriptors;
// it neither waits for nor kills the process.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid, UniqueFd in = {}, UniqueFd out = {}, UniqueFd err = {})
      : pid_(pid), stdin_(std::move(in)), stdout_(std::move(out)), stderr_(std::move(err)) {}
  ChildProcess(ChildProcess&&) noexcept = default;
  ChildProcess& operator=(ChildProcess&&) noexcept = default;

  pid_t id() const { return pid_; }
  // The exit code once the process has ended (reaping it; cached afterwards),
  // nothing while it runs or when the system reports an error. Exit codes:
  // the exit status, 128 + n for signal n, -1 when it was stopped.
  std::optional<int> try_wait();

 private:
  pid_t pid_;
  std::optional<int> code_;
  UniqueFd stdin_;
  UniqueFd stdout_;
  UniqueFd stderr_;
};

struct RunOutput {
  int code = 0;
  std::string output;  // standard output and error together, lossy UTF-8
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // True when an executable file of that name is in a folder of PATH.
  virtual bool on_path(std::string_view program) const = 0;
  // Starts the command with all standard streams on the null device.
  virtual dori::Result<ChildProcess> spawn(const Command& command) const = 0;
  // Runs the command to its end with standard output and error in one pipe.
  virtual dori::Result<RunOutput> run(const Command& command) const = 0;
};

class SystemRunner final : public ProcessRunner {
 public:
  bool on_path(std::string_view program) const override;
  dori::Result<ChildProcess> spawn(const Command& command) const override;
  dori::Result<RunOutput> run(const Command& command) const override;
};

// Opens a URL, file or folder with "xdg-open" (the target its only argument,
// standard streams on the null device) without waiting for it; the process
// is reaped in the background. Fails when the command cannot start. Starting
// it waits on the system: for worker threads.
dori::Status open(const std::string& target);

}  // namespace dori_system::process
