#pragma once
// The process clock, behind one seam so that tests of retry and wait rules
// run in milliseconds: code sleeps and reads time through these functions.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace dori::clock {

using Duration = std::chrono::nanoseconds;
using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

class Source {
 public:
  virtual ~Source() = default;
  // A sleep of `d` on this source; the time it returns is then slept in
  // real time, outside the source.
  virtual Duration sleep(Duration d) = 0;
  virtual SteadyTime steady_now() = 0;
  virtual WallTime wall_now() = 0;

 protected:
  // For an installed source's destructor, before its members go: puts
  // `previous` back as the process clock and returns once no thread is
  // inside a call on this source.
  void close(Source* previous);

 private:
  friend struct Calls;
  std::atomic<int> calls_{0};
};

void sleep(Duration d);
SteadyTime steady_now();
WallTime wall_now();
// Milliseconds since 1970-01-01 UTC, 0 when the clock stands before it.
std::int64_t now_millis();
// Nanoseconds since 1970-01-01 UTC, 0 when the clock stands before it.
std::int64_t now_nanos();

// Replaces the process clock (nullptr restores the real one); returns the
// previous source. A call that took the previous source is counted on it by
// the time this returns. Meant for tests.
Source* install(Source* source);

}  // namespace dori::clock
