#pragma once
// The process's resident memory and its peak, for benchmarks that report
// what a step holds at most.

#include <fstream>
#include <string>

namespace dori_bench {

namespace detail {
inline long status_kib(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}
}  // namespace detail

// The peak resident set since the last reset, in KiB.
inline long peak_kib() { return detail::status_kib("VmHWM:"); }
inline long resident_kib() { return detail::status_kib("VmRSS:"); }
// Starts a new peak from the memory resident now.
inline void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace dori_bench
