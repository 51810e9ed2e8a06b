/*
 * Prints node ids and builds occupied nodes whose `computed` starts as the initial style, since
 * layout and paint read through that pointer without a null check.
 */
#include "dori/ui/node/node.hpp"

#include <ostream>

namespace dori_ui::node {

std::ostream& operator<<(std::ostream& out, const NodeId& id) {
  return out << "NodeId { index: " << id.index << ", generation: " << id.generation << " }";
}

Node Node::make(std::uint32_t generation, Kind kind, std::string_view type_name) {
  Node n;
  n.generation = generation;
  n.occupied = true;
  n.kind = std::move(kind);
  n.type_name = type_name;
  n.computed = style::Style::initial();
  return n;
}

}  // namespace dori_ui::node
