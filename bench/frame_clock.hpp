#pragma once
// A frame timed on the wall clock and on its thread's processor clock: on a
// loaded machine the wall time holds the waits the scheduler made, the
// processor time only the frame's own work. And the slowest frames of a run
// by both clocks, written as a benchmark's counters.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace dori_bench {

// The processor milliseconds this thread has taken.
inline double thread_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The page faults this thread has taken: each first touch of memory the
// process had not used yet is one (a frame that makes new large pictures
// pays a fault for every page of them).
inline std::uint64_t thread_page_faults() {
  rusage u{};
  if (::getrusage(RUSAGE_THREAD, &u) != 0) return 0;
  return static_cast<std::uint64_t>(u.ru_minflt) + static_cast<std::uint64_t>(u.ru_majflt);
}

// This thread's context switches: the times it waited of its own accord
// (a lock, a condition, input or output) and the times the scheduler took
// the processor from it for another thread.
struct Switches {
  std::uint64_t waited = 0;
  std::uint64_t preempted = 0;
};
inline Switches thread_switches() {
  rusage u{};
  if (::getrusage(RUSAGE_THREAD, &u) != 0) return {};
  return {static_cast<std::uint64_t>(u.ru_nvcsw), static_cast<std::uint64_t>(u.ru_nivcsw)};
}

// Started when made.
struct Stopwatch {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = thread_cpu_ms();

  double wall_ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
  }
  double cpu_ms() const { return thread_cpu_ms() - cpu; }
};

// The slowest frame by the wall clock and, apart, by the processor clock.
struct WorstFrame {
  double wall_ms = 0;
  double cpu_ms = 0;

  // Whether the frame was the slowest on the wall so far.
  bool add(const Stopwatch& frame) {
    const double wall = frame.wall_ms();
    cpu_ms = std::max(cpu_ms, frame.cpu_ms());
    if (wall <= wall_ms) return false;
    wall_ms = wall;
    return true;
  }
  void merge(const WorstFrame& other) {
    wall_ms = std::max(wall_ms, other.wall_ms);
    cpu_ms = std::max(cpu_ms, other.cpu_ms);
  }
  // As the counters worst_frame_ms and worst_frame_cpu_ms.
  void count(benchmark::State& state) const {
    state.counters["worst_frame_ms"] = wall_ms;
    state.counters["worst_frame_cpu_ms"] = cpu_ms;
  }
};

}  // namespace dori_bench
