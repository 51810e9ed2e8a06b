/*
 * Computes scroll positions from wheel, pan, press and drag input, and eases towards them. Panes
 * and bars hold values in a min..max range, so pixels are converted through the overflow (content
 * minus viewport) or the thumb's free travel; lists hold plain pixel offsets from 0. Node data is
 * only read: results go back to the caller, and an empty optional means there is nothing to move.
 * The one state kept here is the smooth-scroll switch.
 */
#include "dori/ui/scroll/arithmetic.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dori_ui::scroll {

namespace {

std::optional<bool>& smooth_override() {
  static std::optional<bool> on;
  return on;
}

}  // namespace

bool smooth_scroll_enabled() {
  // The environment is read once, at the first call; later changes have no effect. An override
  // wins while set, and clearing it brings this value back.
  static const bool enabled = std::getenv("DORI_UI_HEADLESS") == nullptr && std::getenv("DORI_NO_SMOOTH_SCROLL") == nullptr;
  return smooth_override().value_or(enabled);
}

void override_smooth_scroll(std::optional<bool> on) { smooth_override() = on; }

// Steps compose: two of 8 ms leave the same remainder as one of 16 ms, which covers about 39 % of
// the way. The cap at 50 ms holds a late frame to about 79 %.
double glide_fraction(double dt_ms) { return 1 - std::exp(-std::min(dt_ms, 50.0) / 32.0); }

GlideStep glide_step(Values current, Values target, Values scale, double dt_ms) {
  // The easing alone only nears the target, so once both axes are under half a pixel away it lands
  // exactly and reports the end. An axis with scale 0 never delays that.
  if (std::abs(scale.h * (target.h - current.h)) < 0.5 && std::abs(scale.v * (target.v - current.v)) < 0.5) {
    return {target, true};
  }
  const double f = glide_fraction(dt_ms);
  return {{current.h + f * (target.h - current.h), current.v + f * (target.v - current.v)}, false};
}

double pixel_scale(double content, double viewport, double min, double max) {
  return max > min ? std::max(content - viewport, 0.0) / (max - min) : 0.0;
}

namespace {

// One axis of the wheel rule; true when the axis takes part and may move.
bool wheel_axis(bool bar_shown, double content, double viewport, double min, double max, double base, double delta,
                bool precise, double& out) {
  if (!bar_shown && !(content > viewport)) return false;
  // Value per pixel: content 1000, viewport 400 and range 0..1 give 1/600, so an imprecise delta
  // of 40 moves 80/600. With a shown bar but no overflow it is 0, and the axis can still take part
  // with its value unchanged.
  double k = content > viewport ? (max - min) / (content - viewport) : 0.0;
  if (!precise) k *= 2;
  if (!((base > min && delta > 0) || (base < max && delta < 0))) return false;
  out = std::clamp(base - k * delta, min, max);
  return true;
}

}  // namespace

std::optional<Values> pane_wheel_target(const node::ScrollPaneData& pane, Values base, double dx, double dy,
                                        bool precise) {
  Values next = base;
  const bool v = wheel_axis(pane.v_bar_shown, pane.content_height, pane.viewport_height, pane.v_min, pane.v_max,
                            base.v, dy, precise, next.v);
  const bool h = wheel_axis(pane.h_bar_shown, pane.content_width, pane.viewport_width, pane.h_min, pane.h_max, base.h,
                            dx, precise, next.h);
  if (!v && !h) return std::nullopt;
  return next;
}

std::optional<double> pane_value_after_pixels(const node::ScrollPaneData& pane, double pixels) {
  if (!(pane.content_height > pane.viewport_height)) return std::nullopt;
  return pane.v_value + pixels / (pane.content_height - pane.viewport_height) * (pane.v_max - pane.v_min);
}

// Measured from the pan's start, not the last value, so steps don't accumulate error. An axis
// without overflow keeps its current value.
Values pan_values(const node::ScrollPaneData& pane, double x, double y) {
  Values next{pane.h_value, pane.v_value};
  if (!pane.pan) return next;
  const node::ScrollPan& pan = *pane.pan;
  if (pane.viewport_width < pane.content_width) {
    next.h = pan.start_h - (x - pan.start_x) / (pane.content_width - pane.viewport_width) * (pane.h_max - pane.h_min);
  }
  if (pane.viewport_height < pane.content_height) {
    next.v = pan.start_v - (y - pan.start_y) / (pane.content_height - pane.viewport_height) * (pane.v_max - pane.v_min);
  }
  return next;
}

double list_row_height(const node::ListViewData& list, std::size_t row) {
  if (row < list.row_heights.size() && list.row_heights[row] > 0) return list.row_heights[row];
  return list.cell_size > 0 ? list.cell_size : 24.0;
}

double list_content_height(const node::ListViewData& list) {
  double total = 0;
  for (std::size_t row = 0; row < list.item_count; ++row) total += list_row_height(list, row);
  return total;
}

double list_max_offset(const node::ListViewData& list, double height, double inset_top, double inset_bottom) {
  return std::max(0.0, list_content_height(list) - height + inset_top + inset_bottom);
}

std::optional<double> list_wheel_target(double base, double max_offset, double dy, bool precise) {
  // The clamp needs max_offset >= 0, which list_max_offset ensures.
  const double next = std::clamp(base - (precise ? dy : 2 * dy), 0.0, max_offset);
  if (next == base) return std::nullopt;
  return next;
}

double bar_press_value(const node::ScrollBarData& bar, BarPart part, bool before_thumb) {
  switch (part) {
    case BarPart::Decrement:
      return std::max(bar.min, bar.value - bar.unit_increment);
    case BarPart::Increment:
      return std::min(bar.max, bar.value + bar.unit_increment);
    case BarPart::Track:
      break;
  }
  const double step = before_thumb ? -bar.block_increment : bar.block_increment;
  return std::clamp(bar.value + step, bar.min, bar.max);
}

std::optional<double> bar_drag_value(const node::ScrollBarData& bar, double coordinate) {
  const double range = bar.track_length - bar.thumb_length;
  if (!bar.drag || !(range > 0)) return std::nullopt;
  // With travel 150 and range 0..100, dragging 30 pixels adds 20; thumb_offset is the inverse
  // mapping.
  return std::clamp(bar.drag->value + (coordinate - bar.drag->press) / range * (bar.max - bar.min), bar.min, bar.max);
}

double thumb_length(const node::ScrollBarData& bar, double track, double breadth) {
  const double ratio = bar.max > bar.min ? bar.visible_amount / (bar.max - bar.min) : 1.0;
  // The track limit is applied last, so it beats the minimum length on a very short track.
  return std::min(std::max(ratio * track, 1.5 * breadth), track);
}

double thumb_offset(const node::ScrollBarData& bar) {
  if (!(bar.max > bar.min)) return 0;
  const double c = std::clamp(bar.value, bar.min, bar.max);
  return (c - bar.min) * (bar.track_length - bar.thumb_length) / (bar.max - bar.min);
}

}  // namespace dori_ui::scroll
