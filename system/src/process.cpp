#include "dori/system/process.hpp"

#include <sys/wait.h>

#include "dori/guards.hpp"
#include "dori/spawn.hpp"
#include "dori/thread.hpp"
#include "dori/utf8.hpp"

namespace dori_system::process {

using dori::spawn::exit_code;
using dori::spawn::start_detached_streams;
using dori::spawn::wait_for;

std::optional<int> ChildProcess::try_wait() {
  if (code_) return code_;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r != pid_) return std::nullopt;
  code_ = exit_code(status);
  return code_;
}

bool SystemRunner::on_path(std::string_view program) const { return dori::spawn::on_path(program); }

dori::Result<ChildProcess> SystemRunner::spawn(const Command& command) const {
  auto pid = start_detached_streams(command);
  if (!pid) return pid.error();
  return ChildProcess(*pid);
}

dori::Result<RunOutput> SystemRunner::run(const Command& command) const {
  auto out = dori::spawn::run(command, dori::spawn::Stderr::Merge);
  if (!out) return out.error();
  return RunOutput{out->code, dori::utf8::lossy(out->bytes)};
}

dori::Status open(const std::string& target) {
  dori::thread::note_blocking("process::open", "xdg-open");
  auto pid = start_detached_streams({"xdg-open", target});
  if (!pid) return pid.error();
  const pid_t child = *pid;
  // Reaped in the background so that no zombie is left; the caller does not wait.
  auto reaper = dori::thread::spawn_detached("", [child] { (void)wait_for(child); });
  (void)reaper;
  return dori::ok();
}

}  // namespace dori_system::process
