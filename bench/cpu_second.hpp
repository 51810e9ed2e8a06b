#pragma once
// The process's CPU time, and what one second of frames costs it: a frame
// every 16 ms, as the idle loop would run them, or only the frames the loop
// at rest would run by itself.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "frame_clock.hpp"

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

// The same second with the event loop at rest: `frame` runs, then the loop
// sleeps until the instant it returns, or, when it returns none, until input
// comes, which is for the rest of the second. The frames run are left in
// `frames`.
template <class Frame>
double cpu_ms_at_rest(Frame&& frame, int& frames) {
  const double before = cpu_seconds();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  frames = 0;
  while (std::chrono::steady_clock::now() < end) {
    const std::optional<std::chrono::steady_clock::time_point> next = frame();
    ++frames;
    std::this_thread::sleep_until(next ? std::min(*next, end) : end);
  }
  return (cpu_seconds() - before) * 1000;
}

}  // namespace dori_bench
