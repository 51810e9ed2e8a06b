// Bringing computed styles up to date, and the registered sheets.

#include "dori/ui/css/cascade.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

void Ui::restyle_subtree(NodeId id, bool force) { css::apply_declarations(*this, id, force); }

void Ui::apply_css(NodeId id) {
  // Ancestors first, since a node's style can inherit from theirs.
  css::restyle_dirty_ancestors(*this, id);
  css::apply_declarations(*this, id, false);
}

void Ui::apply_own_css(NodeId id) {
  const node::Node* n = node(id);
  if (!n) return;
  bool stale = n->css_dirty || !n->computed;
  // Climbs until the first stale ancestor, which is reason enough to restyle; a fully fresh chain
  // costs only this walk.
  for (std::optional<NodeId> up = n->parent; !stale && up && live(*up); up = node(*up)->parent) {
    stale = node(*up)->css_dirty;
  }
  if (stale) apply_css(id);
}

void Ui::add_stylesheet(std::string_view name, std::string_view text) {
  // A sheet given again under its name is replaced and goes to the end, so it is parsed after the
  // others.
  std::erase_if(sheet_sources_, [&](const css::SheetSource& s) { return s.name == name; });
  sheet_sources_.push_back({std::string(name), std::string(text)});
  reload_stylesheets();
}

void Ui::reload_stylesheets() {
  auto sheet = std::make_shared<css::Stylesheet>();
  for (const css::SheetSource& source : sheet_sources_) css::parse_stylesheet(*sheet, source.text);
  // Swapped in only once all sources are parsed. Every node is then marked, as a new rule may
  // match any of them.
  author_sheet_ = std::move(sheet);
  for (const std::unique_ptr<node::Node>& n : nodes_) {
    if (!n) continue;
    n->css_dirty = true;
    n->css_style_only = false;
    n->css_subtree_dirty = true;
  }
  needs_restyle_ = true;
}

}  // namespace dori_ui::ui
