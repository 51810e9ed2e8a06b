#include "dori/ui/css/cascade.hpp"

#include <algorithm>
#include <array>

#include "dori/ui/css/declared.hpp"
#include "dori/ui/style/compute.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_ui::css {

namespace {

using node::NodeId;

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 21> kPseudoBits{{
    {"hover", node::kHover},
    {"pressed", node::kPressed},
    {"focused", node::kFocused},
    {"disabled", node::kDisabled},
    {"selected", node::kSelected},
    {"showing", node::kShowing},
    {"default", node::kDefault},
    {"filled", node::kFilled},
    {"empty", node::kEmpty},
    {"vertical", node::kVertical},
    {"horizontal", node::kHorizontal},
    {"armed", node::kArmed},
    {"contains-focus", node::kContainsFocus},
    {"focus-visible", node::kFocusVisible},
    {"indeterminate", node::kIndeterminate},
    {"cancel", node::kCancel},
    {"editable", node::kEditable},
    {"odd", node::kOdd},
    {"even", node::kEven},
    {"readonly", node::kReadonly},
    {"openvertically", node::kOpenVertically},
}};

// The node's parent, else its popup owner.
std::optional<NodeId> style_parent(const ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) return std::nullopt;
  return n->parent ? n->parent : n->anchor;
}

bool match_steps(const std::vector<AncestorStep>& steps, std::size_t i, const ui::Ui& ui, NodeId id) {
  if (i == steps.size()) return true;
  const AncestorStep& step = steps[i];
  for (std::optional<NodeId> x = style_parent(ui, id); x && ui.live(*x); x = style_parent(ui, *x)) {
    if (match_compound(step.compound, ui, *x) && match_steps(steps, i + 1, ui, *x)) return true;
    if (step.child) return false;
  }
  return false;
}

template <class Found>
void for_each_match(const Stylesheet& sheet, std::string_view key, const ui::Ui& ui, NodeId id, Found&& found) {
  auto it = sheet.class_index.find(key);
  if (it == sheet.class_index.end()) return;
  for (std::uint32_t index : it->second) {
    const Rule& rule = sheet.rules[index];
    if (match_compound(rule.subject, ui, id) && match_ancestors(rule.ancestors, ui, id)) found(rule);
  }
}

// Puts the declarations of every matching rule of the sheet, the less
// specific first, then the earlier first.
void cascade(const Stylesheet& sheet, const ui::Ui& ui, NodeId id, const node::Node& n, Origin origin,
             DeclaredMap& map, std::vector<const Rule*>& matches) {
  matches.clear();
  auto keep = [&](const Rule& r) { matches.push_back(&r); };
  for (const std::string& cls : n.classes) for_each_match(sheet, cls, ui, id, keep);
  for_each_match(sheet, std::string_view(), ui, id, keep);
  std::sort(matches.begin(), matches.end(), [](const Rule* a, const Rule* b) {
    if (a->specificity != b->specificity) return a->specificity < b->specificity;
    return a->index < b->index;
  });
  // A node that carries a class twice finds its rules twice.
  matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
  for (const Rule* rule : matches) {
    for (const Declaration& d : sheet.blocks[rule->block]) put_declaration(map, d.name, d.value, origin);
  }
}

bool same_text(const std::shared_ptr<const std::string>& a, const std::shared_ptr<const std::string>& b) {
  if (!a || !b) return a == b;
  return *a == *b;
}

bool same_optional(const std::optional<double>& a, const std::optional<double>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

// Whether the new style moves or sizes anything.
bool layout_changed(const style::Style& a, const style::Style& b) {
  return a.font_size != b.font_size || a.font_weight != b.font_weight || a.italic != b.italic ||
         !same_text(a.font_family, b.font_family) || !(a.padding == b.padding) ||
         !(ui::Ui::border_insets(a.borders) == ui::Ui::border_insets(b.borders)) || a.spacing != b.spacing ||
         a.hgap != b.hgap || a.vgap != b.vgap || a.alignment != b.alignment || a.wrap_text != b.wrap_text ||
         a.content_display != b.content_display || a.graphic_text_gap != b.graphic_text_gap ||
         !(a.label_padding == b.label_padding) || !same_text(a.shape, b.shape) || a.line_spacing != b.line_spacing ||
         a.stroke_width != b.stroke_width || sizes_differ(a, b) || a.fit_to_width != b.fit_to_width ||
         a.fit_to_height != b.fit_to_height || a.hbar_policy != b.hbar_policy || a.vbar_policy != b.vbar_policy;
}

}  // namespace

std::optional<std::uint32_t> pseudo_class_bit(std::string_view name) {
  for (const auto& [n, bit] : kPseudoBits) {
    if (n == name) return bit;
  }
  return std::nullopt;
}

bool match_compound(const Compound& compound, const ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) return false;
  if (compound.type_name && *compound.type_name != n->type_name) return false;
  if (compound.id && (!n->id || *n->id != *compound.id)) return false;
  if ((compound.pseudo_bits & ~n->state) != 0) return false;
  for (const std::string& cls : compound.classes) {
    if (std::find(n->classes.begin(), n->classes.end(), cls) == n->classes.end()) return false;
  }
  for (const std::string& name : compound.custom_pseudo_classes) {
    if (std::find(n->pseudo_names.begin(), n->pseudo_names.end(), name) == n->pseudo_names.end()) return false;
  }
  return true;
}

bool match_ancestors(const std::vector<AncestorStep>& steps, const ui::Ui& ui, NodeId id) {
  return match_steps(steps, 0, ui, id);
}

void rules_for_key(const Stylesheet& sheet, std::string_view key, const ui::Ui& ui, NodeId id,
                   const std::function<void(const Rule&)>& found) {
  for_each_match(sheet, key, ui, id, found);
}

bool sizes_differ(const style::Style& a, const style::Style& b) {
  return !same_optional(a.min_width, b.min_width) || !same_optional(a.min_height, b.min_height) ||
         !same_optional(a.pref_width, b.pref_width) || !same_optional(a.pref_height, b.pref_height) ||
         !same_optional(a.max_width, b.max_width) || !same_optional(a.max_height, b.max_height);
}

void match_rules(ui::Ui& ui, NodeId id) {
  node::Node* n = ui.node(id);
  if (!n) return;
  // Ancestors are restyled first, so a disabled node's whole subtree
  // matches :disabled. Only the parent link counts here.
  bool disabled = n->disabled;
  if (!disabled && n->parent) {
    const node::Node* parent = ui.node(*n->parent);
    disabled = parent && (parent->state & node::kDisabled) != 0;
  }
  n->state = disabled ? (n->state | node::kDisabled) : (n->state & ~node::kDisabled);

  // The sheets this restyle started with.
  const std::shared_ptr<const Stylesheet> base = ui.base_sheet();
  const std::shared_ptr<const Stylesheet> author = ui.author_sheet();
  DeclaredMap map;
  map.keep(base);
  map.keep(author);
  thread_local std::vector<const Rule*> matches;
  cascade(*base, ui, id, *n, Origin::Base, map, matches);
  cascade(*author, ui, id, *n, Origin::Author, map, matches);
  if (n->inline_decls) {
    map.keep(n->inline_decls);
    for (const Declaration& d : *n->inline_decls) put_declaration(map, d.name, d.value, Origin::Inline);
  }

  auto computed = std::make_shared<const style::Style>(style::compute_style(ui, id, std::move(map)));
  bool layout = layout_changed(*n->computed, *computed);
  if (auto* shape = n->kind.get<node::Shape>()) {
    if (auto* rect = std::get_if<node::Rectangle>(&shape->geometry)) {
      if (computed->arc_width && *computed->arc_width != rect->arc_width) {
        rect->arc_width = *computed->arc_width;
        layout = true;
      }
      if (computed->arc_height && *computed->arc_height != rect->arc_height) {
        rect->arc_height = *computed->arc_height;
        layout = true;
      }
    }
  }
  n->computed = std::move(computed);
  n->css_dirty = false;
  if (layout) ui.request_layout(id);
}

void apply_declarations(ui::Ui& ui, NodeId id, bool force) {
  node::Node* n = ui.node(id);
  if (!n) return;
  bool children_forced = false;
  if (force || n->css_dirty) {
    match_rules(ui, id);
    children_forced = true;
    n = ui.node(id);
  } else if (!n->css_subtree_dirty) {
    return;
  }
  n->css_subtree_dirty = false;
  std::vector<NodeId> below = n->children;
  if (n->clip) below.push_back(*n->clip);
  for (NodeId child : below) apply_declarations(ui, child, children_forced);
}

std::optional<std::string_view> lookup_value(const ui::Ui& ui, std::optional<NodeId> start, const DeclaredMap* own,
                                             std::string_view name) {
  if (own) {
    if (const DeclaredMap::Entry* e = own->find(name)) return e->value;
  }
  for (std::optional<NodeId> at = start; at;) {
    const node::Node* n = ui.node(*at);
    if (!n) break;
    if (const DeclaredMap::Entry* e = n->computed->declared->find(name)) return e->value;
    at = n->parent ? n->parent : n->anchor;
  }
  return std::nullopt;
}

std::string_view resolve_lookup(const ui::Ui& ui, std::optional<NodeId> start, const DeclaredMap* own,
                                std::string_view text) {
  const std::string_view t = dori::unicode_space::trim(text);
  if (t.starts_with('-')) {
    if (std::optional<std::string_view> found = lookup_value(ui, start, own, t)) return *found;
  }
  return t;
}

}  // namespace dori_ui::css
