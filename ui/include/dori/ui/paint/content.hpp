#pragma once
// A node's own content (not its children) in its own coordinates, by kind:
// backgrounds and borders, pictures, shapes, canvases, progress visuals
// and custom painting.

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::paint {

void paint_content(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId node);

}  // namespace dori_ui::paint
