#pragma once
// The still part of a window kept as its pixels while one part of it changes
// paint after paint (a dialog entering over a page, a figure turning on its
// stage): everything the window paints before the changing subtree, in
// paint order, over the repainted area. A repaint copies those pixels back
// and paints only the changing subtree and what comes after it, so it shows
// what a whole paint shows.
//
// The changing subtree is found by going down from the window's root while
// a node keeps its own look, place and size and only some of its children
// changed: its children before the first changed one, in paint order, are
// still. A node with an effect or an opacity below 1 is not gone into; a
// clipped one is, its clip over both parts. The pixels are kept once the
// same split held for two paints in a row, or at once where the split lies
// at a node just added or past every child while popups show over the
// root, or where the way down comes back to the split they were kept at
// after their still part changed (over as far as they reached before, when
// that is not much more), and not when something in them
// changes with time; a glass frost among them holds while the published
// glass does. A paint whose split moved past the kept one for that paint
// alone (a node painted after the kept part changed by itself) is painted
// through them along the kept way down. A repaint reaching past them while the still part holds
// grows them to the box around both, painting the still part only where
// they did not reach. When the way down goes one node further (a dialog
// whose fade ended while it still moves), the node's own drawing and its
// still children are painted over them, not the whole still part again.
// Where the last paint showed just the still part of now (a dialog or a
// popup opening over a page standing still), its pixels are taken from the
// window's own canvas before the repaint.

#include <cstddef>

#include <optional>
#include <span>

#include "dori/canvas/gfx/blend.hpp"
#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/paint/content.hpp"

namespace dori_ui::ui {

class Ui;

// The clip node's outline in the clipped node's coordinates.
std::optional<dori_canvas::gfx::Path> clip_outline(const Ui& ui, node::NodeId clip);
// The node's clip, set on the canvas by `paint::paint_content`; none
// without a live clip node.
std::optional<paint::NodeClip> node_clip(const Ui& ui, node::NodeId node);

// The first of the children (in paint order) the canvas shows anything of:
// the last one whose opaque box covers every pixel the canvas can draw
// into now, whole pixels only, hides all before it (0 when none does).
std::size_t first_shown_child(const Ui& ui, const dori_canvas::gfx::Canvas& canvas,
                              std::span<const node::NodeId> children);
// The device pixels an opaque child paints whole over whatever lay there
// (the whole pixels inside its box under the canvas's matrix); none for
// any other child, or when the clip is not on whole pixels.
std::optional<dori_canvas::gfx::Rect> opaque_cover(const Ui& ui, const dori_canvas::gfx::Canvas& canvas,
                                                   node::NodeId child);
// Whether all that the child draws lies inside `cover` (device pixels):
// what its clip lets through, or else its extent.
bool drawn_inside(const Ui& ui, const dori_canvas::gfx::Canvas& canvas, node::NodeId child,
                  const dori_canvas::gfx::Rect& cover);
// The topmost of the children from `from` on (in paint order) with an
// opaque cover, and the pixels it covers.
struct ChildCover {
  std::size_t at = 0;
  dori_canvas::gfx::Rect pixels;
};
std::optional<ChildCover> topmost_cover(const Ui& ui, const dori_canvas::gfx::Canvas& canvas,
                                        std::span<const node::NodeId> children, std::size_t from);
// The children (in paint order) a paint draws: from the first shown one,
// without those whose drawing lies wholly under the opaque box of a later
// one (the backdrop inside the window's frame under the arcade over the
// whole window).
std::vector<node::NodeId> shown_children(const Ui& ui, const dori_canvas::gfx::Canvas& canvas,
                                         std::span<const node::NodeId> children);

// A child drawn as a picture at its own pixels through its opacity (an
// image view fading, as `paint::paint_faded_image` draws it, nearest): its
// pixels where they land on the canvas's device, and the opacity; none for
// any other node.
struct FadedPixels {
  dori_canvas::gfx::PixelsAt pixels;
  double opacity = 1;
};
std::optional<FadedPixels> faded_pixels_of(const Ui& ui, const dori_canvas::gfx::Canvas& canvas, node::NodeId child);

// Paints the window's root for a repaint of `area` (device pixels, whole),
// the canvas clipped to it and scaled to the window: through the kept
// pixels when they still hold, else whole (and kept when the split held).
// What the canvas held there is replaced: cleared first, unless the kept
// pixels are copied over all of it.
void paint_root_through_backdrop(Ui& ui, std::size_t index, dori_canvas::gfx::Canvas& canvas,
                                 const dori_canvas::gfx::Rect& area);
// Kept pixels of a sixteenth of the window or more that a repaint lets go
// of, or replaces, ask for the frames' buffers to go back after it.
inline constexpr double kGiveBackKeptShare = 16;

// Before a repaint of `area` clears it: when everything the window's last
// paint showed there, on this canvas with nothing drawn on it since, is the
// still part of the way down now (what follows it at each node was added
// since, no popup lay over the root, nothing in it draws with time), its
// pixels are kept from the canvas instead of painted again.
void take_still_part_from_last_paint(Ui& ui, std::size_t index, const dori_canvas::gfx::Canvas& canvas,
                                     const dori_canvas::gfx::Rect& area);

// After a repaint of the window on `canvas`: where its pixels now lie.
void note_window_painted(Ui& ui, std::size_t index, const dori_canvas::gfx::Canvas& canvas);

// A picture of the window root's first child (the node), as `Ui::snapshot`
// makes it, is wanted after the window's next paint: where that paint draws
// the root whole and can give it, the node's pixels are copied from the
// window once they are drawn, instead of painted again for the picture.
// `hides_beneath`: the node covers its whole box with opaque pixels before
// it draws anything else, so what the root draws under it never shows in
// its picture.
void want_painted_picture(Ui& ui, node::NodeId id, bool hides_beneath);

// The picture wanted, when the paint gave one and the node still looks as
// it was painted (and, where the root drew under it, still hides what lies
// beneath); none otherwise (a snapshot makes it then). Taken once: taken
// before a paint made it, it is no longer wanted.
std::optional<dori_canvas::gfx::Image> take_painted_picture(Ui& ui, node::NodeId id, bool hides_beneath);
// The picture of the node no longer wanted (what it was for was called
// off): the wish goes, and the picture a paint left of it, as large as
// the window, goes back with the frames' buffers after the next paint.
void let_go_of_painted_picture(Ui& ui, node::NodeId id);

// Whether the window keeps the pixels of a still part now.
bool holds_backdrop(const Ui& ui, std::size_t index);
// Whether the window keeps a picture a paint made for `take_painted_picture`.
bool holds_painted_picture(const Ui& ui, std::size_t index);

}  // namespace dori_ui::ui
