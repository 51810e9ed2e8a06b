#pragma once
// The process's resident memory and its peak, for benchmarks that report
// what a step holds at most.

#include <algorithm>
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

// The most a step held above what was resident before it, over its rounds:
// start() before each round, stop() after it.
class PeakAbove {
 public:
  void start() {
    before_ = resident_kib();
    reset_peak();
  }
  void stop() { most_ = std::max(most_, peak_kib() - before_); }
  double kib() const { return static_cast<double>(most_); }

 private:
  long before_ = 0;
  long most_ = 0;
};

}  // namespace dori_bench
