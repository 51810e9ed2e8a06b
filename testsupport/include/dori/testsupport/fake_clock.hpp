#pragma once
// A virtual clock for tests: sleeps return at once and advance the time, and
// every sleep is recorded, so wait and retry rules are checked in milliseconds.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "dori/clock.hpp"

namespace dori::testsupport {

class FakeClock final : public dori::clock::Source {
 public:
  // Installs itself as the process clock; the real one returns at scope end.
  FakeClock();
  ~FakeClock() override;
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  dori::clock::Duration sleep(dori::clock::Duration d) override;
  dori::clock::SteadyTime steady_now() override;
  dori::clock::WallTime wall_now() override;

  void advance(dori::clock::Duration d);
  void set_wall(dori::clock::WallTime t);
  // The sleeps asked for so far, in milliseconds: by any thread, or by one
  // (threads left behind by earlier tests of the process sleep on this
  // clock too).
  std::vector<long long> sleeps_ms() const;
  std::vector<long long> sleeps_ms(std::thread::id by) const;
  // How often the steady time was read so far. A read counted after an
  // `advance` saw the new time: a waiter that reads the clock once per turn
  // has looked at the moved clock once this passed the count taken then.
  std::size_t steady_reads() const;
  // Sleeps also yield briefly so that other threads can run.
  void set_yield(bool on) { yield_ = on; }
  // How long a sleep yields (200 us unless set).
  void set_yield_time(std::chrono::microseconds time) { yield_time_ = time; }
  // From now on only the calling thread's sleeps move the clock; the other
  // threads' sleeps pass in real time and move nothing, so that a loop
  // under test owns the time while helper threads poll beside it.
  void drive_from_this_thread();

 private:
  mutable std::mutex mutex_;
  dori::clock::SteadyTime steady_;
  dori::clock::WallTime wall_;
  std::vector<std::pair<std::thread::id, dori::clock::Duration>> sleeps_;
  std::size_t steady_reads_ = 0;
  dori::clock::Source* previous_;
  std::atomic<bool> yield_{true};
  std::atomic<std::chrono::microseconds> yield_time_{std::chrono::microseconds(200)};
  std::optional<std::thread::id> driver_;
};

// The real clock whose calendar time starts at a chosen instant and then
// moves with the real time: for descriptions and pictures that must not
// depend on the hour or the date they are taken at (Home's late-night note,
// its Advent button). Sleeps and the steady time are the real ones.
class WallClockFrom final : public dori::clock::Source {
 public:
  // Over any clock, or only over the real one: a test world holds its date
  // that way, and a clock the test installed before it keeps the time.
  enum class Over { AnyClock, RealClockOnly };
  explicit WallClockFrom(dori::clock::WallTime start, Over over = Over::AnyClock);
  ~WallClockFrom() override;
  WallClockFrom(const WallClockFrom&) = delete;
  WallClockFrom& operator=(const WallClockFrom&) = delete;

  // False when it found another clock installed and left it in place.
  bool installed() const { return aside_ == nullptr; }

  dori::clock::Duration sleep(dori::clock::Duration d) override;
  dori::clock::SteadyTime steady_now() override;
  dori::clock::WallTime wall_now() override;

 private:
  dori::clock::WallTime start_;
  dori::clock::SteadyTime installed_ = std::chrono::steady_clock::now();
  // The clock it stood aside for: the calls that came in the moment it was
  // installed go there, once it is known. Both are set before it is
  // installed (a call may come at once).
  dori::clock::Source* aside_ = nullptr;
  std::atomic<bool> known_{false};
  dori::clock::Source* previous_;
  dori::clock::Source* aside();
};

// Noon local time of the day (month 1 to 12): a start for `WallClockFrom`.
dori::clock::WallTime local_noon(int year, int month, int day);

}  // namespace dori::testsupport
