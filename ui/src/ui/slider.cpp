/*
 * Turns pointer positions and raw numbers into slider values, reading the slider's record and
 * changing nothing. Positions map linearly onto the range, and values are then limited or snapped
 * to ticks.
 */
#include "dori/ui/ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace dori_ui::ui {

double slider_value_at(const node::SliderData& slider, const SliderTrack& track, double position) {
  double ratio = track.length > 0 ? std::clamp((position - track.start) / track.length, 0.0, 1.0) : 0.0;
  // Positions grow downwards, so a vertical slider has its maximum at the start of the track.
  if (slider.vertical) ratio = 1 - ratio;
  return slider.min + ratio * (slider.max - slider.min);
}

double slider_key_step(const node::SliderData& slider) {
  if (slider.block_increment > 0 && slider.snap_to_ticks) {
    // At least one tick, as a smaller step could snap straight back.
    return std::max(slider.block_increment, slider.major_tick_unit / (slider.minor_tick_count + 1.0));
  }
  return slider.block_increment;
}

std::optional<double> snapped_slider_value(const node::SliderData& slider, double value) {
  if (!(slider.min < slider.max)) return std::nullopt;
  double x = std::clamp(value, slider.min, slider.max);
  if (slider.major_tick_unit > 0 && slider.snap_to_ticks) {
    const double tick = slider.major_tick_unit / (slider.minor_tick_count + 1.0);
    const double lower = slider.min + std::trunc((x - slider.min) / tick) * tick;
    // Halves go up: with ticks of 1 from 0, 3.5 becomes 4.
    x = x - lower < lower + tick - x ? lower : lower + tick;
  }
  return std::clamp(x, slider.min, slider.max);
}

double limited_slider_value(const node::SliderData& slider, double value) {
  return std::clamp(value, std::min(slider.min, slider.max), std::max(slider.min, slider.max));
}

}  // namespace dori_ui::ui
