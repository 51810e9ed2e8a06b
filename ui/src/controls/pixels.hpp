#pragma once
// Device-pixel rounding of the control layouts, at the scale of the node's
// window (1 in none), only for nodes that snap to pixels: the layout pass's
// own rules under the names the control layouts use.

#include "dori/ui/ui/ui.hpp"
#include "layout/rounding.hpp"

namespace dori_ui::controls {

// A size rounded up to whole device pixels; a product one unit in the last
// place above a whole number does not round up.
inline double snap_up(const ui::Ui& ui, node::NodeId id, double v) { return ui.snap_to_pixels(id, v); }

// A position rounded to the nearest device pixel.
inline double snap_position(const ui::Ui& ui, node::NodeId id, double v) { return layout::snap_spacing(ui, id, v); }

}  // namespace dori_ui::controls
