#include "dori/ui/app/frame_turn.hpp"

#include <algorithm>
#include <climits>

namespace dori_ui::app {

using std::chrono::milliseconds;

bool due(const std::optional<Instant>& deadline, Instant now) { return deadline && *deadline <= now + milliseconds(1); }

std::optional<Instant> earlier(const std::optional<Instant>& a, const std::optional<Instant>& b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

TurnChoice choose_turn(const TurnState& s) {
  if (s.events_pending || s.smoke || !s.paced_frame || s.now >= *s.paced_frame) return {Turn::Full, {}};
  if (due(s.wait_deadline, s.now) || s.window_needs_repaint) return {Turn::Full, {}};
  if (s.local_tasks == 0) return {Turn::None, {earlier(s.paced_frame, s.wait_deadline)}};
  if (*s.paced_frame > s.now + milliseconds(40) || s.software_window) return {Turn::Full, {}};
  return {Turn::Light, {}};
}

std::optional<Instant> paced_frame_time(bool busy, std::optional<milliseconds> wake_delay, Instant now) {
  // Any wait longer than a display frame plans the next pulse: nothing runs
  // at the display's rate, so the turn after a paint (or a picture coming
  // back early) waits for it instead of pulsing again at once.
  if (busy && wake_delay && *wake_delay > milliseconds(16)) return now + *wake_delay - milliseconds(2);
  return std::nullopt;
}

std::optional<Instant> paint_held_until(bool input, std::uint64_t sent_before, std::uint64_t sent_after,
                                        const std::optional<Instant>& last_present, Instant now) {
  if (input || sent_after == sent_before || !last_present) return std::nullopt;
  const Instant latest = *last_present + 2 * kPictureWait;
  if (now >= latest) return std::nullopt;
  return std::min(now + kPictureWait, latest);
}

ControlFlow wake_rule(bool redraw_requested, bool busy, std::optional<milliseconds> wake_delay,
                      const std::optional<Instant>& wait_deadline, bool smoke, Instant now) {
  if (redraw_requested) return {};
  // A pulse far off (an action seconds away) must not hold back a deadline
  // nearer to it (a paced paint, a tooltip).
  if (busy) return {earlier(now + std::max(wake_delay.value_or(milliseconds(16)), milliseconds(1)), wait_deadline)};
  if (wait_deadline) return {wait_deadline};
  if (smoke) return {now + milliseconds(100)};
  return {};
}

std::optional<std::string> slow_pulse_line(std::chrono::nanoseconds took) {
  if (took <= std::chrono::microseconds(500)) return std::nullopt;
  return "pulse " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
}

int wait_timeout_ms(const ControlFlow& flow, Instant now) {
  if (!flow.until) return -1;
  if (*flow.until <= now) return 0;
  const auto ms = std::chrono::ceil<milliseconds>(*flow.until - now).count();
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

bool quiet_wait(const ControlFlow& flow, Instant now) { return !flow.until || *flow.until - now >= kQuietWait; }

}  // namespace dori_ui::app
