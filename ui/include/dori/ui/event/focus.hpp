#pragma once
// The order in which Tab moves the keyboard focus.

#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::event {

// The focusable nodes of the subtree, depth first in pre-order: visible,
// focus-traversable, and neither disabled nor under a disabled node (up to
// the real root). A hidden node's subtree is skipped.
std::vector<node::NodeId> focus_traversal_order(const ui::Ui& ui, node::NodeId root);

}  // namespace dori_ui::event
