// Bringing computed styles up to date, and the registered sheets.

#include "dori/ui/css/cascade.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

void Ui::restyle_subtree(NodeId id, bool force) { css::apply_declarations(*this, id, force); }

void Ui::apply_css(NodeId id) {
  const node::Node* n = node(id);
  if (n && n->parent) {
    // Parent links only; a stale link ends the chain.
    std::vector<NodeId> ancestors;
    for (std::optional<NodeId> up = n->parent; up && live(*up); up = node(*up)->parent) ancestors.push_back(*up);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      node::Node* a = node(*it);
      if (!a || !a->css_dirty) continue;
      css::match_rules(*this, *it);
      for (NodeId child : node(*it)->children) {
        if (node::Node* c = node(child)) {
          c->css_dirty = true;
          c->css_style_only = false;
          c->css_subtree_dirty = true;
        }
      }
    }
  }
  css::apply_declarations(*this, id, false);
}

void Ui::add_stylesheet(std::string_view name, std::string_view text) {
  std::erase_if(sheet_sources_, [&](const css::SheetSource& s) { return s.name == name; });
  sheet_sources_.push_back({std::string(name), std::string(text)});
  reload_stylesheets();
}

void Ui::reload_stylesheets() {
  auto sheet = std::make_shared<css::Stylesheet>();
  for (const css::SheetSource& source : sheet_sources_) css::parse_stylesheet(*sheet, source.text);
  author_sheet_ = std::move(sheet);
  for (node::Node& n : nodes_) {
    n.css_dirty = true;
    n.css_style_only = false;
    n.css_subtree_dirty = true;
  }
  needs_restyle_ = true;
}

}  // namespace dori_ui::ui
