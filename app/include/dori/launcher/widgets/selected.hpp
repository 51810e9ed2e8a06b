#pragma once
// The selected state of a toggle-like node (check box, toggle button).

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// Whether the node is a labelled node that is selected now; false for any
// other node or one that is gone.
bool is_selected(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId node);

}  // namespace dori_launcher::widgets
