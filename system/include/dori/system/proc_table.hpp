#pragma once
// A snapshot of the system's process table, read from /proc.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dori_system::proc_table {

struct Process {
  pid_t pid = 0;
  std::optional<pid_t> parent;               // absent when the stat line could not be read
  std::optional<std::filesystem::path> exe;  // absent when the executable link is unreadable
  std::vector<std::string> args;             // the command line; empty when unreadable
};

// Every process visible in /proc at the time of the call (processes may end
// while it is taken; those are left out).
std::vector<Process> snapshot();

// `root` followed by its descendants in breadth-first order, from the parent
// links of `table`. A process listed as its own parent is never followed.
std::vector<pid_t> descendants(const std::vector<Process>& table, pid_t root);

}  // namespace dori_system::proc_table
