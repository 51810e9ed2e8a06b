#pragma once
// The decisions of the frame turn that runs before the event loop sleeps:
// a full turn, a light turn (posted tasks and layout only) or none, and how
// long the loop may then sleep.

#include <chrono>
#include <optional>
#include <string>

#include "dori/clock.hpp"

namespace dori_ui::app {

using Instant = dori::clock::SteadyTime;

enum class Turn { Full, Light, None };

// How the loop sleeps: until an event, or until an instant at the latest.
struct ControlFlow {
  std::optional<Instant> until;  // none: wait for an event

  friend bool operator==(const ControlFlow&, const ControlFlow&) = default;
};

// What the turn decision looks at.
struct TurnState {
  Instant now;
  bool events_pending = false;
  bool smoke = false;
  std::optional<Instant> paced_frame;
  std::optional<Instant> wait_deadline;
  bool window_needs_repaint = false;  // an open native window's record
  std::size_t local_tasks = 0;
  bool software_window = false;
};

struct TurnChoice {
  Turn turn = Turn::Full;
  ControlFlow flow;  // for Turn::None
};

// A deadline that lies at most 1 ms after now.
bool due(const std::optional<Instant>& deadline, Instant now);
// The earlier of two optional instants, whichever is set.
std::optional<Instant> earlier(const std::optional<Instant>& a, const std::optional<Instant>& b);

TurnChoice choose_turn(const TurnState& state);

// The paced-frame time after a pulse: now + delay - 2 ms while the pulse is
// busy with a wake delay longer than a display frame (over 16 ms), else none.
std::optional<Instant> paced_frame_time(bool busy, std::optional<std::chrono::milliseconds> wake_delay, Instant now);

// The wake-up rule at the end of a full turn.
ControlFlow wake_rule(bool redraw_requested, bool busy, std::optional<std::chrono::milliseconds> wake_delay,
                      const std::optional<Instant>& wait_deadline, bool smoke, Instant now);

// The trace line of a pulse that took more than 500 µs ("pulse {}" in whole
// microseconds), else none.
std::optional<std::string> slow_pulse_line(std::chrono::nanoseconds took);

// The timeout for SDL_WaitEventTimeout in whole milliseconds, rounded up so
// the loop never wakes before the instant; -1 waits for an event.
int wait_timeout_ms(const ControlFlow& flow, Instant now);

}  // namespace dori_ui::app
