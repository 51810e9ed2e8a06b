#pragma once
// This process's threads as /proc/self/task lists them. Threads of earlier
// tests may end while the list is read: such a thread is left out, never an
// error.

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace dori::testsupport {

// The ids of this process's threads, in ascending order.
inline std::vector<pid_t> thread_ids() {
  std::vector<pid_t> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string tid = it->path().filename().string();
    if (!tid.empty() && tid.find_first_not_of("0123456789") == std::string::npos) out.push_back(std::stoi(tid));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The ids in `now` missing from `before` (both ascending, as thread_ids
// gives them): the threads started in between that still run.
inline std::vector<pid_t> threads_added(const std::vector<pid_t>& before, const std::vector<pid_t>& now) {
  std::vector<pid_t> out;
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(out));
  return out;
}

// Whether thread `tid` of this process still runs.
inline bool thread_runs(pid_t tid) {
  std::error_code ec;
  return std::filesystem::exists("/proc/self/task/" + std::to_string(tid), ec);
}

// The system name of thread `tid` of this process (cut to 15 bytes); empty
// once it ended.
inline std::string thread_name(pid_t tid) {
  std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// How many threads this process runs.
inline std::size_t thread_count() { return thread_ids().size(); }

// The system names of this process's threads (cut to 15 bytes).
inline std::vector<std::string> thread_names() {
  std::vector<std::string> out;
  for (const pid_t tid : thread_ids()) {
    if (std::string name = thread_name(tid); !name.empty()) out.push_back(std::move(name));
  }
  return out;
}

// The ids of the threads with the system name `name` (cut to 15 bytes as
// the system cuts it), in ascending order.
inline std::vector<pid_t> thread_ids_named(std::string_view name) {
  std::vector<pid_t> out;
  for (const pid_t tid : thread_ids()) {
    if (thread_name(tid) == name.substr(0, 15)) out.push_back(tid);
  }
  return out;
}

// How many threads have the system name `name`.
inline std::size_t threads_named(std::string_view name) { return thread_ids_named(name).size(); }

}  // namespace dori::testsupport
