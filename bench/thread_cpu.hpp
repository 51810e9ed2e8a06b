#pragma once
// The processor time of this process's threads, read from /proc: what a
// benchmark counts for threads it does not run itself.

#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace dori_bench {

// Name and processor nanoseconds (schedstat) of each thread, by thread id.
inline std::map<int, std::pair<std::string, std::int64_t>> thread_times() {
  std::map<int, std::pair<std::string, std::int64_t>> out;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return out;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string dir = std::string("/proc/self/task/") + entry->d_name;
    std::string name;
    std::ifstream(dir + "/comm") >> name;
    std::int64_t ns = 0;
    std::ifstream(dir + "/schedstat") >> ns;
    out[std::atoi(entry->d_name)] = {name, ns};
  }
  ::closedir(tasks);
  return out;
}

// The ids of the threads named `name` exactly.
inline std::set<int> threads_named(const std::string& name) {
  std::set<int> out;
  for (const auto& [tid, entry] : thread_times()) {
    if (entry.first == name) out.insert(tid);
  }
  return out;
}

// Processor nanoseconds of the given threads now.
inline std::int64_t cpu_of(const std::set<int>& tids) {
  std::int64_t sum = 0;
  for (const auto& [tid, entry] : thread_times()) {
    if (tids.count(tid) != 0) sum += entry.second;
  }
  return sum;
}

// Processor nanoseconds of the threads whose name (as the kernel keeps it,
// 15 bytes at most) starts with the first 15 bytes of `prefix`.
inline std::int64_t cpu_of_named(const std::string& prefix) {
  const std::string kept = prefix.substr(0, 15);
  std::int64_t sum = 0;
  for (const auto& [tid, entry] : thread_times()) {
    if (entry.first.rfind(kept, 0) == 0) sum += entry.second;
  }
  return sum;
}

}  // namespace dori_bench
