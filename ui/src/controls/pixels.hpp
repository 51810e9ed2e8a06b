#pragma once
// Device-pixel rounding of the control layouts, at the scale of the node's
// window (1 in none), only for nodes that snap to pixels.

#include <cmath>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::controls {

// A size rounded up to whole device pixels; a product one unit in the last
// place above a whole number does not round up.
inline double snap_up(const ui::Ui& ui, node::NodeId id, double v) {
  const node::Node* n = ui.node(id);
  if (!n || !n->snap_to_pixel || !std::isfinite(v) || v >= 1e15) return v;
  const double s = ui.window_scale(id);
  const double p = v * s;
  const double ulp = std::nextafter(std::fabs(p), INFINITY) - std::fabs(p);
  return std::ceil(p - ulp) / s;
}

// A position rounded to the nearest device pixel.
inline double snap_position(const ui::Ui& ui, node::NodeId id, double v) {
  const node::Node* n = ui.node(id);
  if (!n || !n->snap_to_pixel) return v;
  const double s = ui.window_scale(id);
  return std::floor(v * s + 0.5) / s;
}

}  // namespace dori_ui::controls
