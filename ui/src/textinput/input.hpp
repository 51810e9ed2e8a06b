#pragma once
// The text input record of a node, or null for a stale handle or another
// kind.

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::textinput {

inline node::TextInputData* input_of(ui::Ui& ui, node::NodeId id) {
  node::Node* n = ui.node(id);
  return n ? n->kind.get<node::TextInputData>() : nullptr;
}

inline const node::TextInputData* input_of(const ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  return n ? n->kind.get<node::TextInputData>() : nullptr;
}

}  // namespace dori_ui::textinput
