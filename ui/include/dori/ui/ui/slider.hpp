#pragma once
// Slider values: the value under the pointer, the key step and snapping to
// the tick marks.

#include <optional>

#include "dori/ui/node/kind.hpp"

namespace dori_ui::ui {

// Where the last layout put a slider's track: its start and length along the
// slider and the thumb's position across it.
struct SliderTrack {
  double start = 0;
  double length = 0;
  double cross = 0;

  friend bool operator==(const SliderTrack&, const SliderTrack&) = default;
};

// The value at a pointer position along the slider (x for a horizontal,
// y for a vertical slider, whose top is the maximum).
double slider_value_at(const node::SliderData& slider, const SliderTrack& track, double position);

// The step of an arrow key: the block increment, or with snapping at least
// the distance between two ticks.
double slider_key_step(const node::SliderData& slider);

// The value limited to the range and, with snapping, moved to the nearer
// tick (a tie goes to the upper one); nothing when min is not below max.
std::optional<double> snapped_slider_value(const node::SliderData& slider, double value);

// The value limited to [smaller, larger] of min and max.
double limited_slider_value(const node::SliderData& slider, double value);

}  // namespace dori_ui::ui
