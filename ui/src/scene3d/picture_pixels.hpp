#pragma once
// The pixels of the 3-D frames' pictures, handed back when a picture goes
// and given to the next picture of the same size. A frame writes every
// pixel of its picture, so the picture needs no clearing; and a figure
// drawn 30 times a second does not take (clear) and free a buffer as large
// as itself each frame: the picture shown holds one, the next frame takes
// the one shown before. At most two buffers wait, of at most 16 MB in
// all; the render worker lets go of those that waited while it stood idle
// (a window drawing its figures with OpenGL still takes the newer ones).

#include <cstddef>

#include "dori/canvas/gfx/image.hpp"
#include "dori/clock.hpp"

namespace dori_ui::scene3d {

// A picture of the size whose pixels are left as they are: the caller
// writes every one of them. Empty when no picture can be made.
dori_canvas::gfx::Image picture_to_overwrite(int width, int height);
// Frees the buffers that have waited for a picture at least `waited_at_least`,
// by default all of them.
void let_go_of_spare_pictures(dori::clock::Duration waited_at_least = {});
// The bytes of the buffers waiting.
std::size_t spare_picture_bytes();

}  // namespace dori_ui::scene3d
