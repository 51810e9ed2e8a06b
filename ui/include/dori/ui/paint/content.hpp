#pragma once
// A node's own content (not its children) in its own coordinates, by kind:
// backgrounds and borders, pictures, shapes, canvases, progress visuals
// and custom painting.

#include <optional>

#include "dori/canvas/gfx/blend.hpp"
#include "dori/canvas/gfx/canvas.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::paint {

// A node's clip in its own coordinates: its outline, and the rounded box
// the outline is, where it is one.
struct NodeClip {
  dori_canvas::gfx::Path outline;
  std::optional<dori_canvas::gfx::RRect> box;
};

// With `clip`, the content is drawn inside that clip, set on the canvas
// here: the fills lying on the clip's rounded box go before it, as it cuts
// nothing of them, and one drawn from a kept picture with its anti-aliased
// edge would have that edge cut a second time.
void paint_content(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId node, const NodeClip* clip = nullptr);

// An image view drawn at the opacity without a layer: the pixels a layer
// of it shows at that opacity inside its box, its edge where it cuts
// through device pixels within two levels (the cover and the opacity
// rounded in another order).
void paint_faded_image(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId node, double opacity);

// The picture of such an image view and where its pixel (0, 0) lands on the
// device under `m` (its node's whole matrix); none where it is not one.
std::optional<dori_canvas::gfx::PixelsAt> own_pixels_of(const ui::Ui& ui, const dori_canvas::gfx::Matrix& m,
                                                       node::NodeId node);

// Whether content painted on this thread since the last exchange draws what
// follows where its node lies in the window (a glass frost): a kept picture
// of it that moves would show the old place, so it is painted live; pixels
// kept where they were painted (a window's still part) stay right. Stores
// `noted` in its place.
bool exchange_placed_picture(bool noted);

}  // namespace dori_ui::paint
