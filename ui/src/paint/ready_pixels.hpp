#pragma once
// The pixels of a large picture the next paint is to make, made ready
// before it: made after the frames' buffers went back, such a picture takes
// thousands of fresh pages, each a fault on the painting thread in the
// middle of its paint. Readied in the pulse, a few milliseconds before the
// paint, its pages are mapped at once and a worker thread makes them
// resident on the other core while the painting thread lays the frame out;
// the paint then draws into pages already there (any the worker has not
// reached yet fault as before). One picture at a time, on the painting
// thread; one its window's next paint did not take is let go of at the end
// of that paint.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "dori/canvas/gfx/image.hpp"

namespace dori_ui::paint {

// Pictures of fewer bytes fault too few pages to be worth a worker.
inline constexpr std::size_t kReadyFromBytes = std::size_t{1} << 20;

// Readies a transparent picture of the size (device pixels; none under
// `kReadyFromBytes`) for the window's next paint, in place of one readied
// before.
void ready_pixels(int width, int height, std::size_t window);
// The readied picture when it has that size (it is then no longer readied),
// else an empty image.
dori_canvas::gfx::Image take_ready_pixels(int width, int height);
// At the end of a window's paint: a picture readied for it that the paint
// did not take goes.
void end_ready_pixels_paint(std::size_t window);

// The size of the picture readied now (0 x 0 for none), where its pixels
// lie (none) and whether every page of them is resident.
std::pair<int, int> ready_pixels_size();
const std::uint8_t* ready_pixels_data();
bool ready_pixels_resident();

}  // namespace dori_ui::paint
