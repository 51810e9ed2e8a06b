#pragma once
// What a canvas draws into now, for the few callers that must know.

#include <memory>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/gfx/surface.hpp"

namespace dori_canvas::gfx {

// The device box of the pixels the canvas draws into now (its surface, or
// the layer being drawn), whatever the clip: all that a layer with a filter
// opened now can read.
Rect target_bounds(const Canvas& canvas);

// True when the clip is a union of whole device pixels: every pixel it
// lets through is drawn whole, none in part (no anti-aliased or
// fractional edge).
bool clip_on_whole_pixels(const Canvas& canvas);

// A copy of what the canvas's own surface holds in the device box (whole
// pixels), whatever the clip and the layers open now; none when the box
// does not lie inside it or its pixels are not kept in memory.
Image copy_of_surface(const Canvas& canvas, const Rect& box);

// A surface over the pixels of the device box (whole pixels) of the
// surface the canvas draws straight onto: its own ARGB32 pixels in memory,
// no layer open, a clip that lets all of the box through. What is drawn on
// it lands on those pixels as it would on a picture of the box's size; the
// target is told they changed when it ends, which must be before the
// canvas draws again. None otherwise.
std::unique_ptr<Surface> surface_within(Canvas& canvas, const Rect& box);

}  // namespace dori_canvas::gfx
