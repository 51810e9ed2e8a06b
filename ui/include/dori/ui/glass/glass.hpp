#pragma once
// Glass panels: frosted panels over a blurred copy of what lies behind them.

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::glass {

// Renders the glass layers under `root` again once a layout has moved them.
// The panels come with the glass layers; until then there is nothing to do.
void refresh_glass(ui::Ui& ui, node::NodeId root);

// Makes the node a glass panel of that corner radius. The panels come with
// the glass layers; until then the node keeps its own background.
void glass_panel(ui::Ui& ui, node::NodeId node, double radius);

}  // namespace dori_ui::glass
