#pragma once

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// Fades the node out over 160 ms from its current opacity, then detaches it
// and destroys it with its subtree. A stale node is left alone.
void fade_out_and_destroy(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node);

}  // namespace dori_launcher::widgets
