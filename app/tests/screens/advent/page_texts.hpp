#pragma once
// The texts under a node of the calendar's tree, for the advent tests.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::advent::page_texts {

// Every non-empty text under the node, the node's own first, depth first.
inline std::vector<std::string> texts_under(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId root) {
  std::vector<std::string> out;
  const dori_ui::node::Node* n = ui.node(root);
  if (!n) return out;
  if (std::string t = ui.text(root); !t.empty()) out.push_back(t);
  for (const auto child : n->children) {
    for (std::string& t : texts_under(ui, child)) out.push_back(std::move(t));
  }
  return out;
}

inline bool has(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace dori_launcher::screens::advent::page_texts
