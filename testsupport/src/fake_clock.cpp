/*
 * Two process clocks for tests, each installed by its constructor. `FakeClock` starts at the real
 * time and then moves only when a sleep, `advance` or `set_wall` moves it, with a mutex guarding
 * its times and records. `WallClockFrom` runs at real speed from a chosen wall time, or hands
 * calls on to the clock that was installed before it.
 */
#include "dori/testsupport/fake_clock.hpp"

#include <ctime>
#include <thread>

namespace dori::testsupport {

FakeClock::FakeClock()
    : steady_(std::chrono::steady_clock::now()),
      wall_(std::chrono::system_clock::now()),
      previous_(dori::clock::install(this)) {}

// Threads left behind by the test may still be inside a call.
FakeClock::~FakeClock() { close(previous_); }

// Moves both times by `d` at once and records the sleep with its thread. Once a driving thread is
// set, sleeps of other threads return `d` unrecorded and leave the time alone, so background work
// can't shift the test's clock.
dori::clock::Duration FakeClock::sleep(dori::clock::Duration d) {
  std::lock_guard lock(mutex_);
  if (driver_ && *driver_ != std::this_thread::get_id()) return d;
  sleeps_.emplace_back(std::this_thread::get_id(), d);
  steady_ += d;
  wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
  return yield_ ? dori::clock::Duration(yield_time_.load()) : dori::clock::Duration::zero();
}

void FakeClock::drive_from_this_thread() {
  std::lock_guard lock(mutex_);
  driver_ = std::this_thread::get_id();
}

dori::clock::SteadyTime FakeClock::steady_now() {
  std::lock_guard lock(mutex_);
  ++steady_reads_;
  return steady_;
}

dori::clock::WallTime FakeClock::wall_now() {
  std::lock_guard lock(mutex_);
  return wall_;
}

void FakeClock::advance(dori::clock::Duration d) {
  std::lock_guard lock(mutex_);
  steady_ += d;
  wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
}

void FakeClock::set_wall(dori::clock::WallTime t) {
  std::lock_guard lock(mutex_);
  wall_ = t;
}

std::size_t FakeClock::steady_reads() const {
  std::lock_guard lock(mutex_);
  return steady_reads_;
}

// A default-constructed id belongs to no running thread, so it stands for all threads here.
std::vector<long long> FakeClock::sleeps_ms() const { return sleeps_ms(std::thread::id{}); }

std::vector<long long> FakeClock::sleeps_ms(std::thread::id by) const {
  std::lock_guard lock(mutex_);
  std::vector<long long> out;
  for (const auto& [thread, d] : sleeps_) {
    if (by == std::thread::id{} || thread == by) {
      out.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }
  }
  return out;
}

// The clock is reachable from other threads as soon as it is installed, before `aside_` is
// decided. `known_` is set only after that decision, and `aside()` spins until then, so an early
// call can't take the wrong branch.
WallClockFrom::WallClockFrom(dori::clock::WallTime start, Over over)
    : start_(start), previous_(dori::clock::install(this)) {
  if (over == Over::RealClockOnly && previous_ != nullptr) aside_ = previous_;
  known_.store(true);
  if (aside_ != nullptr) close(previous_);
}

WallClockFrom::~WallClockFrom() {
  // The constructor has already closed a clock that stepped aside.
  if (installed()) close(previous_);
}

dori::clock::Source* WallClockFrom::aside() {
  while (!known_.load()) std::this_thread::yield();
  return aside_;
}

dori::clock::Duration WallClockFrom::sleep(dori::clock::Duration d) {
  dori::clock::Source* other = aside();
  return other != nullptr ? other->sleep(d) : d;
}

dori::clock::SteadyTime WallClockFrom::steady_now() {
  dori::clock::Source* other = aside();
  return other != nullptr ? other->steady_now() : std::chrono::steady_clock::now();
}

dori::clock::WallTime WallClockFrom::wall_now() {
  if (dori::clock::Source* other = aside()) return other->wall_now();
  // Elapsed time comes from the steady clock, so a change of the system time doesn't show: 3 s
  // after `installed_` this reads `start_` plus 3 s.
  return start_ + std::chrono::duration_cast<dori::clock::WallTime::duration>(std::chrono::steady_clock::now() -
                                                                            installed_);
}

dori::clock::WallTime local_noon(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  // Lets mktime work out whether daylight saving time applies on that date; a fixed 0 could shift
  // noon by an hour.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace dori::testsupport
