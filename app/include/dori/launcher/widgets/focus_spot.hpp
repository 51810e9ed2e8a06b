#pragma once
// The keyboard focus across a tree built again: where the focused node sits
// under the old root, so that the node in the same place of the new tree,
// when it is the same kind of node with the same text, takes the focus
// back. UI thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

struct FocusSpot {
  std::vector<std::size_t> path;  // child indices from the root down, inner parts counted
  std::string type_name;
  std::string text;
};

// The spot of the root's window's focus node; none when the focus is not
// the root or under it.
std::optional<FocusSpot> focus_spot(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId root);
// Focuses the node at the spot under the new root when its window has no
// focus node left and the node there matches; whether it did.
bool refocus(dori_ui::ui::Ui& ui, dori_ui::node::NodeId root, const FocusSpot& spot);

}  // namespace dori_launcher::widgets
