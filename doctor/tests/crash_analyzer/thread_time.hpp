#pragma once
// The calling thread's processor time: what the pattern searches' budget
// counts, unlike the wall clock on a busy machine.

#include <chrono>
#include <ctime>

namespace dori_doctor::testing {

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

}  // namespace dori_doctor::testing
