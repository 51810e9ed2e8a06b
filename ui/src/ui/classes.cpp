// Style classes, ids and inline styles.

#include <algorithm>

#include "dori/ui/ui/ui.hpp"
#include "ui/names.hpp"

namespace dori_ui::ui {

void Ui::add_class(NodeId id, std::string_view cls) {
  node::Node* n = node(id);
  if (!n) return;
  n->classes.emplace_back(cls);
  ++tree_edits_;
  restyle(id);
}

void Ui::remove_class(NodeId id, std::string_view cls) {
  node::Node* n = node(id);
  if (!n) return;
  auto it = std::find(n->classes.begin(), n->classes.end(), cls);
  if (it == n->classes.end()) return;
  n->classes.erase(it);
  ++tree_edits_;
  restyle(id);
}

void Ui::toggle_class(NodeId id, std::string_view cls, bool on) {
  node::Node* n = node(id);
  if (!n || !switch_name(n->classes, cls, on)) return;
  ++tree_edits_;
  restyle(id);
}

void Ui::set_classes(NodeId id, std::vector<std::string> classes) {
  node::Node* n = node(id);
  if (!n) return;
  n->classes = std::move(classes);
  ++tree_edits_;
  restyle(id);
}

std::vector<std::string> Ui::classes(NodeId id) const {
  const node::Node* n = node(id);
  return n ? n->classes : std::vector<std::string>{};
}

bool Ui::has_class(NodeId id, std::string_view cls) const {
  const node::Node* n = node(id);
  return n && std::find(n->classes.begin(), n->classes.end(), cls) != n->classes.end();
}

void Ui::set_id(NodeId id, std::string_view text) {
  node::Node* n = node(id);
  if (!n) return;
  n->id = std::string(text);
  restyle(id);
}

void Ui::set_style(NodeId id, std::string_view text) {
  node::Node* n = node(id);
  if (!n) return;
  const std::string_view current = n->inline_style ? std::string_view(*n->inline_style) : std::string_view();
  if (current == text) return;
  n->inline_style = std::make_shared<const std::string>(text);
  n->inline_decls = std::make_shared<const std::vector<css::Declaration>>(css::parse_declarations(text));
  mark_restyle_in_place(id);
}

}  // namespace dori_ui::ui
