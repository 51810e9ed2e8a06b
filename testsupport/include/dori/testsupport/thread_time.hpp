#pragma once
// The calling thread's processor time: what a budget of work counts,
// unlike the wall clock on a busy machine.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace dori::testsupport {

inline std::chrono::nanoseconds thread_time() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// The processor time `work` takes on the calling thread.
template <class Work>
std::chrono::nanoseconds thread_time_of(Work&& work) {
  const auto start = thread_time();
  work();
  return thread_time() - start;
}

// The processor time `work` takes in units of what `baseline` takes, on the
// calling thread: a reader that grows faster than its input shows as a
// ratio that grows with the input, whatever the machine's speed.
template <class Work, class Baseline>
double time_ratio(Work&& work, Baseline&& baseline) {
  const auto base = thread_time_of(baseline);
  const auto took = thread_time_of(work);
  return static_cast<double>(took.count()) / static_cast<double>(std::max<std::int64_t>(base.count(), 1));
}

}  // namespace dori::testsupport
