#pragma once
// Frame timers: callbacks the frame pulse calls while they are active, at
// frame rate or at their own pace, and the first-frame callback built on
// them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "dori/clock.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::anim {

inline constexpr std::uint8_t kTimerOrdinary = 0;
inline constexpr std::uint8_t kTimerGated = 1;  // paced loops of pictures: 3-D views, sprite sheets
inline constexpr std::uint8_t kTimerFree = 2;

struct FrameTimer {
  // Called with the Ui and the nanoseconds since the first pulse.
  std::shared_ptr<const std::function<void(ui::Ui&, std::uint64_t)>> handler;
  const char* name = "";  // the registering code, for the slow-timer trace
  // The frame interval in milliseconds; none runs at frame rate.
  std::shared_ptr<const double> pace;
  bool active = false;
  // Called with the frame clock's time (the sum of the pulses' steps: 16 ms
  // a fixed step) rather than the time since the first pulse, so that it
  // moves with the animations.
  bool frame_clock = false;
  std::uint8_t slot = kTimerOrdinary;
  // A paced loop whose node was off screen at its last call: it keeps no
  // pulse coming (whatever brings the node back on screen brings a pulse).
  bool idle = false;
  // The instant a paced picture loop's last frame was due, on a grid of its
  // pace: the pulses that come sooner (a worker's picture, input) pass it
  // by, and the pulse after one waits for the next instant of the grid.
  std::optional<dori::clock::SteadyTime> last_frame_due;
};

// The pace of a paced picture loop in milliseconds: its own, else 16.
double picture_pace_ms(const FrameTimer& timer);
// Whether a paced picture loop's frame is due at `now`: never run yet, or
// at most a quarter of its pace before the next instant of its grid (a
// pulse a little early still runs it).
bool picture_loop_due(const FrameTimer& timer, dori::clock::SteadyTime now);
// Runs a due frame at `now`: the next instant of the grid, or `now` when
// the loop has fallen more than a pace behind it (or never ran).
void mark_picture_frame(FrameTimer& timer, dori::clock::SteadyTime now);
// Milliseconds from `now` to the timer's next frame: its pace, or for a
// paced picture loop the rest of the time to the next instant of its grid
// (at least 1).
double picture_wait_ms(const FrameTimer& timer, dori::clock::SteadyTime now);

// Whether the timer still runs that handler. The weak reference, taken when
// the timer was made, tells it from a later handler that got the same memory
// after the slot was freed and taken again.
inline bool runs(const FrameTimer& timer, const std::weak_ptr<const void>& handler) {
  return timer.handler && !handler.owner_before(timer.handler) && !timer.handler.owner_before(handler);
}

// Runs the payload once, in the second pulse after the call: after one
// frame has been produced.
void after_first_frame(ui::Ui& ui, std::function<void(ui::Ui&)> payload);

// Runs the payload once, in the first pulse after a window painted since
// the call (the frame that shows the call's changes is on screen then);
// in the second pulse when none painted (a hidden or headless window).
void after_painted(ui::Ui& ui, std::function<void(ui::Ui&)> payload);

}  // namespace dori_ui::anim
