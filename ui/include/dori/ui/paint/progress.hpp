#pragma once
// What progress controls draw over their background: the moving bar of
// an indeterminate bar, the pie of an indicator, the turning spinner.
// Animated states ask for the next paint after 16 ms.

#include "dori/canvas/gfx/canvas.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::paint {

// "-fx-progress-color" as the node sees it, else #0096C9.
color::Color progress_color(const ui::Ui& ui, node::NodeId node);

// The content of a progress node (kind Progress).
void paint_progress(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId node);

// The spinner of an indeterminate indicator, drawn by its child `node` in
// the child's coordinates; nothing when the parent is not one.
void paint_spinner(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId node);

}  // namespace dori_ui::paint
