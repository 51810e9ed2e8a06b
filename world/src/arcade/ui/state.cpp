/*
 * Computes eased fades from stored start times and picks a text colour that stands out against an
 * accent; nothing here keeps state.
 */
#include "dori/world/arcade/ui/state.hpp"

#include <algorithm>
#include <cmath>

namespace dori_world::arcade::ui {
namespace {

double linear(float channel) {
  const double c = channel;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double tween_at(double from, double to, std::uint64_t start, double ms, std::uint64_t now) {
  const double elapsed = (static_cast<double>(now) - static_cast<double>(start)) / 1e6;
  const double t = ms > 0 ? std::clamp(elapsed / ms, 0.0, 1.0) : 1.0;
  // Curved ends join a straight middle: both sides give 0.125 at t = 0.2 and 0.875 at t = 0.8, so
  // the value does not jump.
  double eased = 1.25 * t - 0.125;
  if (t < 0.2) eased = 3.125 * t * t;
  if (t > 0.8) eased = -3.125 * t * t + 6.25 * t - 2.125;
  return from + eased * (to - from);
}

bool tween_moving(std::uint64_t start, double ms, std::uint64_t now) {
  return now < start || static_cast<double>(now - start) / 1e6 < ms;
}

double tween_value(const UiState& ui, std::uint64_t now) {
  return tween_at(ui.fade, ui.fade_to, ui.fade_start, ui.fade_ms, now);
}

bool tween_running(const UiState& ui, std::uint64_t now) { return tween_moving(ui.fade_start, ui.fade_ms, now); }

Colour accent_text(const Colour& accent) {
  const double luminance = 0.2126 * linear(accent.red) + 0.7152 * linear(accent.green) + 0.0722 * linear(accent.blue);
  // White is used while its contrast with the accent is at least 3: luminance 0.2 gives 1.05 /
  // 0.25 = 4.2, but 0.5 gives about 1.9 and takes the dark colour.
  if (1.05 / (luminance + 0.05) >= 3) return {1, 1, 1, 1};
  return {21 / 255.0F, 23 / 255.0F, 28 / 255.0F, 1};
}

}  // namespace dori_world::arcade::ui
