// Style classes, ids and inline styles.

#include <algorithm>

#include "dori/ui/ui/ui.hpp"
#include "ui/names.hpp"

namespace dori_ui::ui {

namespace {

// Whether a rule of the base or the author sheet asks the class of an
// ancestor (`ids`: the id).
bool asked_of_ancestors(const Ui& ui, std::string_view name, bool ids = false) {
  // Either sheet may be absent; a name asked for in one of them is enough.
  for (const std::shared_ptr<const css::Stylesheet>* sheet : {&ui.base_sheet(), &ui.author_sheet()}) {
    if (!*sheet) continue;
    const auto& names = ids ? (*sheet)->ancestor_ids : (*sheet)->ancestor_classes;
    if (names.find(name) != names.end()) return true;
  }
  return false;
}

}  // namespace

// A rule that asks for the name on an ancestor can start or stop matching nodes below this one, so
// such a change goes through restyle. Other changes are marked in place on the node and followed
// by a paint.
void Ui::restyle_for_names(NodeId id, bool asked_of_ancestors) {
  if (!live(id)) return;
  if (asked_of_ancestors) {
    restyle(id);
    return;
  }
  mark_restyle_in_place(id);
  request_paint(id);
}

void Ui::add_class(NodeId id, std::string_view cls) {
  node::Node* n = node(id);
  if (!n) return;
  // Appended without a check for duplicates: a class added twice is listed twice, and remove_class
  // takes away one of them.
  n->classes.emplace_back(cls);
  ++tree_edits_;
  restyle_for_names(id, asked_of_ancestors(*this, cls));
}

void Ui::remove_class(NodeId id, std::string_view cls) {
  node::Node* n = node(id);
  if (!n) return;
  auto it = std::find(n->classes.begin(), n->classes.end(), cls);
  if (it == n->classes.end()) return;
  n->classes.erase(it);
  ++tree_edits_;
  restyle_for_names(id, asked_of_ancestors(*this, cls));
}

void Ui::toggle_class(NodeId id, std::string_view cls, bool on) {
  node::Node* n = node(id);
  // When switch_name reports no change, no edit is counted and nothing is restyled.
  if (!n || !switch_name(n->classes, cls, on)) return;
  ++tree_edits_;
  restyle_for_names(id, asked_of_ancestors(*this, cls));
}

void Ui::set_classes(NodeId id, std::vector<std::string> classes) {
  node::Node* n = node(id);
  if (!n) return;
  // The classes gained or lost, each side against the other.
  const auto changed = [&](const std::vector<std::string>& from, const std::vector<std::string>& to) {
    // From {a, b} to {b, c}, the first call looks at a and the second at c; b stays and is not
    // looked up.
    return std::any_of(from.begin(), from.end(), [&](const std::string& c) {
      return std::find(to.begin(), to.end(), c) == to.end() && asked_of_ancestors(*this, c);
    });
  };
  // Needs both lists, so it has to run before the new one is moved in.
  const bool asked = changed(n->classes, classes) || changed(classes, n->classes);
  n->classes = std::move(classes);
  ++tree_edits_;
  restyle_for_names(id, asked);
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
  // Losing the old id can unmatch rules just as the new one can match them, so both are looked up,
  // before the old one is overwritten.
  const bool asked = (n->id && asked_of_ancestors(*this, *n->id, true)) || asked_of_ancestors(*this, text, true);
  n->id = std::string(text);
  restyle_for_names(id, asked);
}

void Ui::set_style(NodeId id, std::string_view text) {
  node::Node* n = node(id);
  if (!n) return;
  const std::string_view current = n->inline_style ? std::string_view(*n->inline_style) : std::string_view();
  // A node without an inline style compares as empty text, so clearing it again does nothing.
  if (current == text) return;
  n->inline_style = std::make_shared<const std::string>(text);
  // Replaced together with the text, so that the parsed declarations match it.
  n->inline_decls = std::make_shared<const std::vector<css::Declaration>>(css::parse_declarations(text));
  mark_restyle_in_place(id);
}

}  // namespace dori_ui::ui
