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
  dori::clock::SteadyTime last_input;  // the last input in the window
  dori::clock::SteadyTime next_check;  // when the periodic part runs next
  std::optional<dori::clock::SteadyTime> deadline;  // when the page is released
  bool released = false;      // released and not rebuilt yet
  bool page_changed = false;  // a page was shown since the last trim
  // The window's paint frames, as the application last counted them: what
  // a paint after the trim made again (pictures, glyphs) goes too, once
  // the window has stood still from one periodic check to the next.
  std::uint64_t paints = 0;
  std::uint64_t paints_at_trim = 0;
  std::uint64_t paints_at_check = 0;
};

// Decision codes: those of `release`, and the restore the window handlers ask for.
inline constexpr std::uint8_t kReleaseNow = 0;  // drop the page, clear the caches
inline constexpr std::uint8_t kRestore = 1;     // build the released page again
inline constexpr std::uint8_t kTrim = 2;        // clear the caches
inline constexpr std::uint8_t kNothing = 255;

// Decides what the idle timer does at `now`, updating the record.
std::uint8_t release(Idle& idle, dori::clock::SteadyTime now);

}  // namespace dori_system::idle
