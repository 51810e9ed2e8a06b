#pragma once
// A process clock whose calendar time stands still at a chosen instant;
// sleeps and the steady time are the real ones. For pictures that show the
// frame of the wall clock (pet sheets).

#include <chrono>

#include "dori/clock.hpp"

namespace dori_launcher::testing {

class FixedWallClock final : public dori::clock::Source {
 public:
  explicit FixedWallClock(std::chrono::milliseconds since_epoch)
      : wall_(since_epoch), previous_(dori::clock::install(this)) {}
  ~FixedWallClock() override { close(previous_); }
  FixedWallClock(const FixedWallClock&) = delete;
  FixedWallClock& operator=(const FixedWallClock&) = delete;

  dori::clock::Duration sleep(dori::clock::Duration d) override { return d; }
  dori::clock::SteadyTime steady_now() override { return std::chrono::steady_clock::now(); }
  dori::clock::WallTime wall_now() override { return wall_; }

 private:
  dori::clock::WallTime wall_;
  dori::clock::Source* previous_;
};

}  // namespace dori_launcher::testing
