/*
 * Brings the progress of a start from the working thread to the launch bar. Phase, fraction and
 * byte counts are kept in a state under a mutex, and the Ui is touched only inside tasks posted
 * through the wake handle. Posting happens after the state's lock is released, and two measures
 * keep the tasks few: fractions are merged into one waiting task, byte lines are limited in time.
 * A new phase restarts the clock that speed and time left are worked out from.
 */
#include "dori/launcher/launch/progress.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::launch {
namespace {

constexpr std::uint64_t kMiB = 1'048'576;
constexpr std::int64_t kThrottleMs = 250;
constexpr const char* kDot = "  \u00b7  ";

std::string one_decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string label_of(std::string_view phase) {
  // The line continues after the phase, so its dots go: "Downloading..." becomes "Downloading".
  if (phase.size() > 2 && phase.ends_with("...")) phase.remove_suffix(3);
  return std::string(phase);
}

std::uint64_t whole_seconds(double seconds) {
  // Written as a negation so that NaN also gives 0. The upper bound below is needed because
  // casting a double too large for the integer is undefined.
  if (!(seconds > 0)) return 0;
  if (seconds >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(seconds);
}

std::string left_text(std::uint64_t seconds) {
  if (seconds < 60) return std::to_string(seconds) + " s";
  return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
}

}  // namespace

std::string format_megabytes(std::uint64_t bytes) {
  // One decimal below 100 MiB, whole and rounded down from there: 1,572,864 bytes give "1.5", 150
  // MiB gives "150".
  if (bytes < 100 * kMiB) return one_decimal(static_cast<double>(bytes) / static_cast<double>(kMiB));
  return std::to_string(bytes / kMiB);
}

// Speed is the average since the phase began. With 50 of 150 MiB done after 10 s it is 5.0 MB/s,
// and the remaining 100 MiB give "20 s left". Up to 1.5 s only the amounts are shown, as the
// average says little by then.
std::string transfer_line(std::string_view phase, std::uint64_t done, std::uint64_t total, double elapsed) {
  std::string line = label_of(phase) + kDot + format_megabytes(done) + " / " + format_megabytes(total) + " MB";
  if (elapsed <= 1.5) return line;
  const double speed = static_cast<double>(done) / elapsed;
  // At 1 KiB/s or less both speed and time left are dropped; the remaining time would be huge or,
  // at zero, undefined.
  if (!(speed > 1024)) return line;
  line += kDot + one_decimal(speed / static_cast<double>(kMiB)) + " MB/s";
  const std::uint64_t rest = done > total ? 0 : total - done;
  const std::uint64_t left = whole_seconds(static_cast<double>(rest) / speed);
  if (done < total && left != 0) line += kDot + left_text(left) + " left";
  return line;
}

Progress::Progress(dori_ui::app::Wake wake, LaunchBar bar)
    : state_(std::make_shared<ProgressState>()), wake_(std::move(wake)), bar_(bar) {
  state_->phase_start = dori::clock::steady_now();
}

void Progress::post(dori_ui::app::Task task) {
  // Lets one thread post at a time through the shared wake handle.
  std::lock_guard lock(send_mutex_);
  (void)wake_.post(std::move(task));
}

void Progress::phase(std::string_view text) {
  {
    std::lock_guard lock(state_->mutex);
    state_->phase = text;
    state_->phase_start = dori::clock::steady_now();
  }
  post({[bar = bar_, shown = std::string(text)](dori_ui::ui::Ui& ui) {
          ui.set_text(bar.status, shown);
          ui.set_progress(bar.progress, 0);
        },
        "dori_launcher::launch::Progress::phase::{{closure}}"});
}

void Progress::progress(double fraction) {
  {
    std::lock_guard lock(state_->mutex);
    state_->fraction = fraction;
    // A task already waiting will pick up the value just stored. Calls with 0.1, 0.2 and 0.3
    // before the Ui gets to run lead to one update, to 0.3.
    if (state_->pending) return;
    state_->pending = true;
  }
  post({[bar = bar_, state = state_](dori_ui::ui::Ui& ui) {
          double newest = 0;
          {
            std::lock_guard lock(state->mutex);
            // Cleared under the same lock as the read, so a fraction stored afterwards posts a new
            // task and isn't lost.
            state->pending = false;
            newest = state->fraction;
          }
          ui.set_progress(bar.progress, newest);
        },
        "dori_launcher::launch::Progress::progress::{{closure}}"});
}

void Progress::bytes(std::uint64_t done, std::uint64_t total) {
  std::string line;
  {
    std::lock_guard lock(state_->mutex);
    const auto now = dori::clock::steady_now();
    // The first line and the one that reaches the total always get through, so the text doesn't
    // stop short of the end. Others need 250 ms since the last one shown.
    if (state_->last_bytes && done < total) {
      if (now < *state_->last_bytes) return;
      const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - *state_->last_bytes).count();
      if (since < kThrottleMs) return;
    }
    state_->last_bytes = now;
    double elapsed = now > state_->phase_start ? std::chrono::duration<double>(now - state_->phase_start).count() : 0;
    if (elapsed <= 0.001) elapsed = 0.001;
    line = transfer_line(state_->phase, done, total, elapsed);
  }
  post({[bar = bar_, shown = std::move(line)](dori_ui::ui::Ui& ui) { ui.set_text(bar.status, shown); },
        "dori_launcher::launch::Progress::bytes::{{closure}}"});
}

}  // namespace dori_launcher::launch
