#pragma once
// A process clock on which every steady reading comes a fixed step after the
// one before, as if everything between two readings took that long: work
// split by time then splits as on a machine where each step is that slow.

#include <atomic>
#include <chrono>

#include "dori/clock.hpp"

namespace dori::testsupport {

class SteppingClock final : public dori::clock::Source {
 public:
  // Installs itself as the process clock; the one before returns at scope end.
  explicit SteppingClock(std::chrono::milliseconds step) : step_(step), previous_(dori::clock::install(this)) {}
  ~SteppingClock() override { close(previous_); }
  SteppingClock(const SteppingClock&) = delete;
  SteppingClock& operator=(const SteppingClock&) = delete;

  dori::clock::Duration sleep(dori::clock::Duration d) override { return d; }
  dori::clock::SteadyTime steady_now() override { return dori::clock::SteadyTime(step_ * ++readings_); }
  dori::clock::WallTime wall_now() override { return std::chrono::system_clock::now(); }

 private:
  std::chrono::milliseconds step_;
  std::atomic<long long> readings_{0};
  dori::clock::Source* previous_;
};

}  // namespace dori::testsupport
