#pragma once

#include <optional>
#include <string>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

// How the performance trace names a node: its classes joined with "." and
// a "/", then the same for up to `count - 1` ancestors through parent
// links ("card.hoverable/grid/").
inline std::string trace_key(const Ui& ui, NodeId id, int count) {
  std::string key;
  std::optional<NodeId> at = id;
  for (int i = 0; i < count && at; ++i) {
    const node::Node* n = ui.node(*at);
    if (!n) break;
    for (std::size_t c = 0; c < n->classes.size(); ++c) {
      if (c > 0) key += '.';
      key += n->classes[c];
    }
    key += '/';
    at = n->parent;
  }
  return key;
}

}  // namespace dori_ui::ui
