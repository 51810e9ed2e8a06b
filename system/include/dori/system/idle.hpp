#pragma once
// The idle release timer: when the window has been out of use for a while the
// application drops its page and clears caches. This is the timing record and
// the decision the application's timers ask for on the UI thread.

#include <cstdint>
#include <optional>

#include "dori/clock.hpp"

namespace dori_system::idle {

struct Idle {
  // How long the window must stay out of use; absent turns tracking off.
  std::optional<dori::clock::Duration> delay;
  dori::clock::SteadyTime started;     // when start-up finished
  dori::clock::SteadyTime next_check;  // when the periodic part runs next
  std::optional<dori::clock::SteadyTime> deadline;  // when the page is released
  bool released = false;        // released and not rebuilt yet
  bool warmup_pending = false;  // the one-time step after start-up is due
};

// Decision codes of `release`.
inline constexpr std::uint8_t kReleaseNow = 0;  // drop the page, clear the caches
inline constexpr std::uint8_t kWarmup = 2;      // run the one-time step after start-up
inline constexpr std::uint8_t kNothing = 255;

// Decides what the idle timer does at `now`, updating the record.
std::uint8_t release(Idle& idle, dori::clock::SteadyTime now);

}  // namespace dori_system::idle
