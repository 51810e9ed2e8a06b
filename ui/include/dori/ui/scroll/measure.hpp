#pragma once
// The room scroll bars take, for the sizes of scroll panes and bars.

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::scroll {

// A bar's thickness: its larger button across the bar plus its insets
// across. Expects a live ScrollBar.
double bar_thickness(ui::Ui& ui, node::NodeId bar);
// The height a ScrollPane keeps for its horizontal bar, and the width for
// its vertical one (0 when the bar's policy and viewport sizes need none).
double hbar_height(ui::Ui& ui, node::NodeId pane);
double vbar_width(ui::Ui& ui, node::NodeId pane);

}  // namespace dori_ui::scroll
