#pragma once
// One pass that copies a picture into the canvas's surface and draws a
// second one over it at an alpha, for a fade over pixels kept from before.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/image.hpp"

namespace dori_canvas::gfx {

// Where an image's pixel (0, 0) lies on the device, whole pixels.
struct PixelsAt {
  const Image* image = nullptr;
  int x = 0;
  int y = 0;
};

// What copying `below` into the device box `box` (BlendMode::Src, nearest)
// and then drawing `above` over it at `alpha` (nearest, at its own pixels)
// leave there, in one pass straight into the canvas's surface: the same
// pixels, written once. With `above_within` (device boxes of whole
// pixels), `above` is drawn only inside them, as a clip would cut it, and
// the copy alone shows elsewhere. False, with nothing drawn, where that
// one pass could show other pixels than the two drawings: a layer open, a
// surface not in memory, a box or clip that is not whole pixels, a picture
// that does not reach over all of the box it is drawn in, an alpha not
// between 0 and 1.
bool draw_over_copy(Canvas& canvas, const Rect& box, const PixelsAt& below, const PixelsAt& above, double alpha,
                    const std::vector<Rect>* above_within = nullptr);

// The canvas's clip as device boxes, when it is a region of whole pixels
// (none for any other clip, or an empty one).
std::optional<std::vector<Rect>> whole_pixel_clip(const Canvas& canvas);

// The parts of `outer` outside `inner`, which it covers: up to four boxes.
std::vector<Rect> outside_of(const Rect& outer, const Rect& inner);

// How many such passes this thread has drawn.
std::uint64_t over_copies_drawn();

// The mask an image drawn at `alpha` goes through (what each of its
// channels is scaled by, out of 255), as the canvas draws it.
std::uint8_t mask_of_alpha(double alpha);

// `above` scaled by `mask` over `below` into `out`, `count` premultiplied
// words, rounding as an OVER through a constant mask does.
void over_through_mask(const std::uint32_t* above, const std::uint32_t* below, std::uint32_t* out, std::size_t count,
                       std::uint8_t mask);

}  // namespace dori_canvas::gfx
