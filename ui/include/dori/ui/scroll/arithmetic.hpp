#pragma once
// The arithmetic of scrolling: the smooth glide, the wheel rules of scroll
// panes and list views, and scroll-bar presses, drags and thumb sizes.
// Pure functions over the payload records; the node operations apply them.

#include <cstddef>
#include <optional>

#include "dori/ui/node/kind.hpp"

namespace dori_ui::scroll {

// Off when DORI_UI_HEADLESS or DORI_NO_SMOOTH_SCROLL is set (read once).
bool smooth_scroll_enabled();
// Replaces the switch while set (for tests); none goes back to the
// environment's answer.
void override_smooth_scroll(std::optional<bool> on);

// One wheel line is 40 logical pixels; a wheel that is not precise moves
// twice its delta.
inline constexpr double kWheelLine = 40.0;

// The share of the remaining distance one glide frame covers: frames longer
// than 50 ms count as 50, the time constant is 32 ms.
double glide_fraction(double dt_ms);

struct Values {
  double h = 0;
  double v = 0;

  friend bool operator==(const Values&, const Values&) = default;
};

struct GlideStep {
  Values values;
  bool finished = false;
};

// One glide frame from `current` towards `target`; `scale` turns value
// differences into pixels. Ends on the target within half a pixel.
GlideStep glide_step(Values current, Values target, Values scale, double dt_ms);

// Pixels per unit of value: max(content - viewport, 0) / (max - min), 0 for
// an empty range.
double pixel_scale(double content, double viewport, double min, double max);

// The values a wheel turn moves a scroll pane to from `base`; nothing when
// neither axis can move that way (the wheel then passes to an outer pane).
std::optional<Values> pane_wheel_target(const node::ScrollPaneData& pane, Values base, double dx, double dy,
                                        bool precise);

// The vertical value after moving the content by `pixels`; nothing when
// the content fits.
std::optional<double> pane_value_after_pixels(const node::ScrollPaneData& pane, double pixels);

// The values a pan that started at the pane's pan record reaches at the
// scene point; an axis whose content fits keeps its value.
Values pan_values(const node::ScrollPaneData& pane, double x, double y);

// A list row's height: its own entry when above 0, else the cell size when
// above 0, else 24.
double list_row_height(const node::ListViewData& list, std::size_t row);
double list_content_height(const node::ListViewData& list);
// How far a list of that height (insets included) can scroll.
double list_max_offset(const node::ListViewData& list, double height, double inset_top, double inset_bottom);
// The offset a wheel turn moves a list to from `base`; nothing when it
// cannot move.
std::optional<double> list_wheel_target(double base, double max_offset, double dy, bool precise);

// Where a press on a scroll bar lands.
enum class BarPart { Decrement, Increment, Track };
// The value after a press on an arrow button, or on the track before
// (towards the minimum) or after the thumb.
double bar_press_value(const node::ScrollBarData& bar, BarPart part, bool before_thumb);
// The value while the thumb is dragged to `coordinate`; nothing when no
// drag runs or the thumb cannot move.
std::optional<double> bar_drag_value(const node::ScrollBarData& bar, double coordinate);
// The thumb's length on a track of `track` pixels: the visible share, at
// least 1.5 bar breadths, at most the track.
double thumb_length(const node::ScrollBarData& bar, double track, double breadth);
// The thumb's distance from the track's start for the bar's value.
double thumb_offset(const node::ScrollBarData& bar);

}  // namespace dori_ui::scroll
