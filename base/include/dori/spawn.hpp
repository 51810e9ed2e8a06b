#pragma once
// Starting programs with an argument vector (never a shell): the program is
// looked up on PATH when it has no slash. Started programs get an empty
// signal mask and the default SIGPIPE action.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace dori::spawn {

// The program, then its arguments.
using Command = std::vector<std::string>;

// True when an executable file of that name is in a folder of PATH.
bool on_path(std::string_view program);

// Starts the command with every standard stream on the null device.
Result<pid_t> start_detached_streams(const Command& command);

// The exit status, 128 + n for signal n, -1 when it was stopped.
int exit_code(int wait_status);

// Waits for the process to end, repeating waits cut short by a signal.
Result<int> wait_for(pid_t pid);

struct Output {
  int code = 0;
  std::string bytes;  // as the program wrote them
};

// Where a captured run sends the program's standard error.
enum class Stderr { Merge, Discard };

// Runs the command to its end with standard input on the null device and
// standard output (and error when merged) read into the result.
Result<Output> run(const Command& command, Stderr err);

}  // namespace dori::spawn
