#pragma once
// The process's CPU time, and what one second of frames costs it: a frame
// every 16 ms, as the idle loop would run them.

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace dori_bench {

inline double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The process's CPU milliseconds over one wall second of `frame` calls.
template <class Frame>
double cpu_ms_in_one_second(Frame&& frame) {
  const double before = cpu_seconds();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < end) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  return (cpu_seconds() - before) * 1000;
}

}  // namespace dori_bench
