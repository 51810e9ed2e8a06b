#pragma once
// The decisions of the frame turn that runs before the event loop sleeps:
// a full turn, a light turn (posted tasks and layout only) or none, and how
// long the loop may then sleep.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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

// How long a window's paint in a full turn waits for the 3-D pictures the
// turn's pulse sent off to be drawn (the counts of paced frames sent before
// and after the pulse), so that what else the pulse changed (an idle
// animation's step) shows with them in one paint: until the instant
// returned, at the latest, a picture's coming back bringing the next turn.
// None paints as usual: input came in the turn, no frame was sent, or the
// window was never presented or not for two paces (viewers whose frames
// come in turn would hold every paint).
std::optional<Instant> paint_held_until(bool input, std::uint64_t sent_before, std::uint64_t sent_after,
                                        const std::optional<Instant>& last_present, Instant now);
// The longest such a wait: a pace of the processor's idle animations.
inline constexpr std::chrono::milliseconds kPictureWait{33};

// The wake-up rule at the end of a full turn.
ControlFlow wake_rule(bool redraw_requested, bool busy, std::optional<std::chrono::milliseconds> wake_delay,
                      const std::optional<Instant>& wait_deadline, bool smoke, Instant now);

// The trace line of a pulse that took more than 500 µs ("pulse {}" in whole
// microseconds), else none.
std::optional<std::string> slow_pulse_line(std::chrono::nanoseconds took);

// The timeout for SDL_WaitEventTimeout in whole milliseconds, rounded up so
// the loop never wakes before the instant; -1 waits for an event.
int wait_timeout_ms(const ControlFlow& flow, Instant now);

// Whether the loop's sleep is a quiet one: no frame on its way (none asked
// for within `kQuietWait`, or none at all; an animation's frames come at
// least every 33 ms).
inline constexpr std::chrono::milliseconds kQuietWait{250};
bool quiet_wait(const ControlFlow& flow, Instant now);

// When the frames' kept buffers go back to the system, each time with a
// paint since the last time:
// - once the loop has been quiet for `kGiveBackAfter` since the last paint;
// - while frames keep coming (a turning figure, a scene's motion: the loop
//   is never quiet), once `kGiveBackAfter` has passed since the player's
//   last input, the loop's start counting as one: the player watches the
//   page instead of going from page to page;
// - at once, when asked (`soon`): a motion that made large buffers has
//   ended, and what comes next is still.
// The pixels the windows keep of their still parts go with the first rule,
// once for each time a paint made them again: a window standing still
// keeps no copy of itself; or, when asked with them, at the first quiet
// sleep after the ask (the start's entrance has ended: a still Home needs
// no copy of the window the entrance kept).
// A page the player opens sooner finds its memory still mapped; given back
// at each quiet sleep, the next page's first frames touched thousands of
// new pages.
inline constexpr std::chrono::seconds kGiveBackAfter{5};
class GiveBack {
 public:
  // What goes back now.
  struct Now {
    bool buffers = false;
    bool still_parts = false;
    friend bool operator==(const Now&, const Now&) = default;
  };
  void painted() {
    painted_ = true;
    still_painted_ = true;
    quiet_due_.reset();
  }
  // The loop is about to sleep quietly.
  void quiet(Instant now) {
    if ((painted_ || still_painted_) && !quiet_due_) quiet_due_ = now + kGiveBackAfter;
  }
  // The player's input, or the loop's start.
  void input(Instant now) { input_due_ = now + kGiveBackAfter; }
  // At the loop's next sleep after a paint; with `still_parts`, those too
  // at the first quiet sleep from then on.
  void soon(bool still_parts = false) {
    soon_ = true;
    soon_still_ = soon_still_ || still_parts;
  }
  // When the quiet sleep ends to give the buffers back, if it has to.
  const std::optional<Instant>& due() const { return quiet_due_; }
  // What goes back once its time has come. An asked give back leaves the
  // other two waiting: the window may stand still after it.
  // `quiet`: the loop is about to sleep quietly.
  Now take(Instant now, bool quiet = false) {
    if (quiet_due_ && now >= *quiet_due_) {
      const Now out{painted_, still_painted_};
      *this = GiveBack{};
      return out;
    }
    if (soon_still_ && quiet) {
      soon_still_ = false;
      soon_ = false;
      return {std::exchange(painted_, false), std::exchange(still_painted_, false)};
    }
    if (!painted_) return {};
    if (input_due_ && now >= *input_due_) {
      input_due_.reset();
      soon_ = false;
      painted_ = false;
      return {true, false};
    }
    return {std::exchange(soon_, false), false};
  }

 private:
  bool painted_ = false;        // since the buffers last went back
  bool still_painted_ = false;  // since the still parts last went
  bool soon_ = false;
  bool soon_still_ = false;  // asked with the still parts
  std::optional<Instant> quiet_due_;
  std::optional<Instant> input_due_;
};

}  // namespace dori_ui::app
