/*
 * Records where the focus sits under a root and gives it back after the tree below has been
 * rebuilt. focus_spot stores the child indexes from the root down, with the node's type and text;
 * refocus walks the same indexes and focuses only a node that matches.
 */
#include "dori/launcher/widgets/focus_spot.hpp"

#include <algorithm>

#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

std::string type_of(const Ui& ui, NodeId id) {
  const dori_ui::node::Node* n = ui.node(id);
  return n ? std::string(n->type_name) : std::string();
}

}  // namespace

std::optional<FocusSpot> focus_spot(const Ui& ui, NodeId root) {
  const std::optional<std::size_t> window = ui.window_of(root);
  const std::optional<NodeId> focused = window ? ui.focused_node(*window) : std::nullopt;
  if (!focused) return std::nullopt;
  FocusSpot spot{{}, type_of(ui, *focused), ui.text(*focused)};
  // Climbing yields the indexes from the bottom up, so they are reversed at the end: 0 then 2
  // becomes 2, 0. Running out of parents means the focus lies outside root.
  for (NodeId at = *focused; at != root;) {
    const dori_ui::node::Node* n = ui.node(at);
    if (!n || !n->parent) return std::nullopt;
    const std::optional<std::size_t> index = dori_ui::ui::child_index(ui.slots(), *n->parent, at);
    if (!index) return std::nullopt;
    spot.path.push_back(*index);
    at = *n->parent;
  }
  std::reverse(spot.path.begin(), spot.path.end());
  return spot;
}

bool refocus(Ui& ui, NodeId root, const FocusSpot& spot) {
  const std::optional<std::size_t> window = ui.window_of(root);
  // Focus that another node in the window already has is left there.
  if (!window || ui.focused_node(*window)) return false;
  NodeId at = root;
  for (const std::size_t index : spot.path) {
    const std::vector<NodeId> children = dori_ui::ui::children_in(ui.slots(), at);
    if (index >= children.size()) return false;
    at = children[index];
  }
  const dori_ui::node::Node* n = ui.node(at);
  if (!n || !n->focus_traversable || type_of(ui, at) != spot.type_name || ui.text(at) != spot.text) return false;
  ui.focus(at);
  return ui.focused_node(*window) == at;
}

}  // namespace dori_launcher::widgets
