#pragma once
// What a canvas draws into now, for the few callers that must know.

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/geometry.hpp"

namespace dori_canvas::gfx {

// The device box of the pixels the canvas draws into now (its surface, or
// the layer being drawn), whatever the clip: all that a layer with a filter
// opened now can read.
Rect target_bounds(const Canvas& canvas);

}  // namespace dori_canvas::gfx
