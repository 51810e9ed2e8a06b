#pragma once
// A still picture drawn over all of a window at another size than its own
// (a scene, the player's own backdrop picture, blurred or not), kept as a
// whole paint of the window draws it: on a surface of the window's pixels,
// placed as there, and copied by whole pixels into every paint. Pixman
// picks the picture pixel of each window pixel through a fixed-point
// matrix fitted to the middle of the box a draw covers; a repaint of a few
// boxes, or of a part on a surface of its own, would pick the neighbouring
// one where a pixel centre falls on an edge between two and leave seams no
// whole paint shows; a blur over it would be worked out again at every
// repaint. The last two such pictures are kept (a scene and the one it
// fades from), on the painting thread; a picture drawn nearest keeps only
// which picture pixel each window row and column takes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/clock.hpp"
#include "dori/canvas/gfx/geometry.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::paint {

// What the kept pixels show besides where they lie: the picture, its
// sampling and the effect drawn over it (none: the picture alone).
struct WindowPictureLook {
  std::uint64_t image = 0;
  bool smooth = false;
  css::EffectPtr effect;
};

// Draws `picture` (as the canvas's own units: the node's box) onto the
// canvas as a whole paint of the window draws it.
using DrawPicture = std::function<void(dori_canvas::gfx::Canvas&, const dori_canvas::gfx::Image&)>;

// Draws the node (an image view whose box `dst`, in its units, shows
// `picture`, each pixel of it standing for a `side` x `side` square) as a
// whole paint of the window draws it, at `alpha`; false (nothing drawn)
// where that does not apply: the canvas is not the window's pixels moved
// by whole ones; a picture under an effect lies within the window (the
// layer cache keeps it); one without lies at its own pixels, or does not
// cover all that the window shows of it inside the window's frame (its
// clips and the ones above cut it to that box only, as in a whole paint).
// `make` draws a picture of the whole size over the node's box onto a
// canvas placed as the window's pixels, as a whole paint draws it. A
// picture drawn smooth or under an effect is kept at the window's pixels
// (except while none are kept, the paint before did not draw it so, and
// this paint draws all they would hold at full opacity on the window's own
// pixels: drawing it as it is then shows their pixels, and a page opened
// after the frames' buffers went back takes no window's worth of fresh
// memory for them in its opening frame; the paint after keeps them); one
// drawn nearest is worked out pixel by pixel for each part painted,
// each window pixel taking the picture pixel that a whole paint takes
// (found once a window size by drawing a picture of pixel indices as the
// picture is drawn), with nothing as large as the window kept.
bool draw_as_window_paints(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId id,
                           const WindowPictureLook& look, const dori_canvas::gfx::Rect& dst,
                           const dori_canvas::gfx::Image& picture, int side, double alpha, const DrawPicture& make);

// The picture a kept one stands for, each pixel a `side` x `side` square
// (the picture itself for side 1; empty when it cannot be made), on pages
// of its own that go back to the system with it: only the pixels within
// `part` (in its own pixels: what a draw can sample) are worked out, and
// the pages of the rest are never touched.
dori_canvas::gfx::Image whole_picture(const dori_canvas::gfx::Image& kept, int side,
                                      const dori_canvas::gfx::Rect& part);

// The pixels made since the thread began (a test's count of the pictures
// worked out again).
std::uint64_t window_pictures_made();

// The bytes of pixels the thread keeps, and letting them go: each is as
// large as the window, and once the window's still part is kept round what
// moves (a figure turning on its stage) no repaint reads it; the next paint
// that draws the picture makes it again.
std::size_t window_picture_bytes();
void let_go_of_window_pictures();
// Lets them go once no paint has drawn one for `kWindowPictureIdle` (a
// repaint that needed one while no input came, as a figure's stage drawn
// whole again after a pause): true when it did.
inline constexpr std::chrono::seconds kWindowPictureIdle{5};
bool let_go_of_idle_window_pictures(dori::clock::SteadyTime now);

}  // namespace dori_ui::paint
