#include "dori/ui/css/cascade.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "dori/ui/css/declared.hpp"
#include "dori/ui/style/compute.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "shared_styles.hpp"

namespace dori_ui::css {

// What the restyle walk knows of the ancestors of the node it restyles:
// each ancestor's names, the root-most first, and all of them together.
// (This and `Sharing` are held by `ChildRestyles` too, so they stand outside
// the file's anonymous namespace.)
struct Lineage {
  std::vector<NameFilter> own;
  NameFilter all;
};

// What a walk shares: the styles, and the chain id and records id of the
// node's parent.
struct Sharing {
  SharedStyles& styles;
  std::uint32_t parent_chain = 0;
  std::uint32_t parent_records = 0;
};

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

// `known` holds the names of `id`'s first `known.size()` ancestors, the
// nearest last; an ancestor whose names lack the step's is passed over
// without comparing text.
bool match_steps(const std::vector<AncestorStep>& steps, std::size_t i, const ui::Ui& ui, NodeId id,
                 std::span<const NameFilter> known) {
  if (i == steps.size()) return true;
  const AncestorStep& step = steps[i];
  for (std::optional<NodeId> x = style_parent(ui, id); x && ui.live(*x); x = style_parent(ui, *x)) {
    const bool maybe = known.empty() || known.back().may_contain_all(step.names);
    const std::span<const NameFilter> above = known.empty() ? known : known.first(known.size() - 1);
    if (maybe && match_compound(step.compound, ui, *x) && match_steps(steps, i + 1, ui, *x, above)) return true;
    if (step.child) return false;
    known = above;
  }
  return false;
}

// Whether the node matches the compound, checking only its first
// `classes` classes (the rest are known to be there).
bool matches(const Compound& compound, const node::Node& n, std::size_t classes) {
  if (compound.type_name && *compound.type_name != n.type_name) return false;
  if (compound.id && (!n.id || *n.id != *compound.id)) return false;
  if ((compound.pseudo_bits & ~n.state) != 0) return false;
  for (std::size_t i = 0; i < classes; ++i) {
    if (std::find(n.classes.begin(), n.classes.end(), compound.classes[i]) == n.classes.end()) return false;
  }
  for (const std::string& name : compound.custom_pseudo_classes) {
    if (std::find(n.pseudo_names.begin(), n.pseudo_names.end(), name) == n.pseudo_names.end()) return false;
  }
  return true;
}

// The names of a node that ancestor steps can ask for.
void add_names(NameFilter& filter, const node::Node& n) {
  filter.add(n.type_name);
  if (n.id) filter.add(*n.id);
  for (const std::string& cls : n.classes) filter.add(cls);
}

// What a restyle knows of the node and its ancestors ahead of matching.
struct Known {
  NameFilter self;
  const Lineage* lineage = nullptr;
};

template <class Found>
void for_each_match(const Stylesheet& sheet, std::string_view key, const ui::Ui& ui, NodeId id, const Known* known,
                    Found&& found) {
  auto it = sheet.class_index.find(key);
  if (it == sheet.class_index.end()) return;
  const node::Node* n = ui.node(id);
  if (!n) return;
  for (std::uint32_t index : it->second) {
    const Rule& rule = sheet.rules[index];
    if (known && !known->self.may_contain_all(rule.subject_names)) continue;
    // The rule was filed under its last class, which is the node's `key`.
    const std::size_t classes = rule.subject.classes.size() - (key.empty() ? 0 : 1);
    if (!matches(rule.subject, *n, classes)) continue;
    std::span<const NameFilter> lineage;
    if (known) {
      if (!known->lineage->all.may_contain_all(rule.ancestor_names)) continue;
      lineage = known->lineage->own;
    }
    if (match_steps(rule.ancestors, 0, ui, id, lineage)) found(rule);
  }
}

// The rules of the sheet that match the node, the less specific first,
// then the earlier first.
void collect(const Stylesheet& sheet, const ui::Ui& ui, NodeId id, const node::Node& n, const Known* known,
             std::vector<const Rule*>& matches) {
  matches.clear();
  auto keep = [&](const Rule& r) { matches.push_back(&r); };
  for (const std::string& cls : n.classes) for_each_match(sheet, cls, ui, id, known, keep);
  for_each_match(sheet, std::string_view(), ui, id, known, keep);
  std::sort(matches.begin(), matches.end(), [](const Rule* a, const Rule* b) {
    if (a->specificity != b->specificity) return a->specificity < b->specificity;
    return a->index < b->index;
  });
  // A node that carries a class twice finds its rules twice.
  matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
}

std::size_t declarations_of(const Stylesheet& sheet, const std::vector<const Rule*>& matches) {
  std::size_t count = 0;
  for (const Rule* rule : matches) count += sheet.blocks[rule->block].size();
  return count;
}

void put_all(const Stylesheet& sheet, const std::vector<const Rule*>& matches, Origin origin, DeclaredMap& map) {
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
         !same_text(a.font_family, b.font_family) || a.letter_spacing != b.letter_spacing ||
         a.text_overrun != b.text_overrun || !(a.padding == b.padding) ||
         !(ui::Ui::border_insets(a.borders) == ui::Ui::border_insets(b.borders)) || a.spacing != b.spacing ||
         a.hgap != b.hgap || a.vgap != b.vgap || a.alignment != b.alignment || a.wrap_text != b.wrap_text ||
         a.content_display != b.content_display || a.graphic_text_gap != b.graphic_text_gap ||
         !(a.label_padding == b.label_padding) || !same_text(a.shape, b.shape) || a.line_spacing != b.line_spacing ||
         a.stroke_width != b.stroke_width || sizes_differ(a, b) || a.fit_to_width != b.fit_to_width ||
         a.fit_to_height != b.fit_to_height || a.hbar_policy != b.hbar_policy || a.vbar_policy != b.vbar_policy;
}

bool same_optional_paint(const std::optional<Paint>& a, const std::optional<Paint>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || same_paint(*a, *b);
}

// Shadows come from sheets and compare by value; other effects are set
// from code and compare as the same record.
bool same_effect(const EffectPtr& a, const EffectPtr& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const Shadow* x = std::get_if<Shadow>(&a->value);
  const Shadow* y = std::get_if<Shadow>(&b->value);
  return x && y && *x == *y;
}

bool same_backgrounds(const std::vector<style::BackgroundLayer>& a, const std::vector<style::BackgroundLayer>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return same_paint(x.paint, y.paint) && x.insets == y.insets && x.radii == y.radii;
  });
}

bool same_borders(const std::vector<style::BorderLayer>& a, const std::vector<style::BorderLayer>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.widths == y.widths && x.radii == y.radii && x.insets == y.insets && x.dashes == y.dashes &&
           x.round_cap == y.round_cap && x.placement == y.placement &&
           std::equal(x.paints.begin(), x.paints.end(), y.paints.begin(), same_paint);
  });
}

// Whether the new style draws the node differently, beyond what
// layout_changed holds (a new layout repaints the node where it lies). The
// pointer a node shows is no look.
bool look_changed(const style::Style& a, const style::Style& b) {
  return !same_backgrounds(a.backgrounds, b.backgrounds) || !same_borders(a.borders, b.borders) ||
         !same_optional_paint(a.text_fill, b.text_fill) || !same_optional_paint(a.fill, b.fill) ||
         !same_optional_paint(a.stroke, b.stroke) || !same_optional_paint(a.highlight_fill, b.highlight_fill) ||
         !same_optional_paint(a.highlight_text_fill, b.highlight_text_fill) ||
         !same_optional_paint(a.prompt_text_fill, b.prompt_text_fill) || a.opacity != b.opacity ||
         a.translate_x != b.translate_x || a.translate_y != b.translate_y || a.scale_x != b.scale_x ||
         a.scale_y != b.scale_y || a.rotate != b.rotate || a.arc_width != b.arc_width ||
         a.arc_height != b.arc_height || a.scale_shape != b.scale_shape || a.position_shape != b.position_shape ||
         a.dash_array != b.dash_array || a.stroke_line_cap != b.stroke_line_cap ||
         a.stroke_line_join != b.stroke_line_join || a.stroke_type != b.stroke_type ||
         !same_effect(a.effect, b.effect) || a.underline != b.underline || a.strikethrough != b.strikethrough ||
         a.text_alignment != b.text_alignment || a.bounds_type != b.bounds_type ||
         a.visibility_hidden != b.visibility_hidden;
}

// The state bits the node's own drawing reads besides its style: a
// hyperlink underlines itself while hovered (paint/content.cpp), a text
// input draws its caret and selection while focused (paint/text_input.cpp).
std::uint32_t painted_state(const node::Node& n) {
  if (const auto* label = n.kind.get<node::LabelData>(); label && label->flavour == node::kHyperlink) {
    return node::kHover;
  }
  return n.kind.tag() == node::KindTag::TextInput ? node::kFocused : 0;
}

// A progress indicator looks its colour up as it paints, and its spinner
// paints with the indicator's (paint/progress.cpp): no restyle notes what
// they read, so any changed name restyles (and so repaints) them.
bool paints_looked_up_names(const ui::Ui& ui, const node::Node& n) {
  if (n.kind.tag() == node::KindTag::Progress) return true;
  const node::Node* parent = n.parent ? ui.node(*n.parent) : nullptr;
  return parent && parent->kind.tag() == node::KindTag::Progress;
}

// Whether a change of these state bits of a node changes what the nodes
// below it match: some rule asks them of an ancestor, or it is the disabled
// bit, which passes down (restyle_node).
bool reaches_below(const ui::Ui& ui, std::uint32_t bits) {
  return (bits & (node::kDisabled | ui.base_sheet()->ancestor_bits | ui.author_sheet()->ancestor_bits)) != 0;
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
  return n && matches(compound, *n, compound.classes.size());
}

bool match_ancestors(const std::vector<AncestorStep>& steps, const ui::Ui& ui, NodeId id) {
  return match_steps(steps, 0, ui, id, {});
}

void rules_for_key(const Stylesheet& sheet, std::string_view key, const ui::Ui& ui, NodeId id,
                   const std::function<void(const Rule&)>& found) {
  for_each_match(sheet, key, ui, id, nullptr, found);
}

bool draws_alike(const style::Style& a, const style::Style& b) {
  return !look_changed(a, b) && !layout_changed(a, b);
}

bool sizes_differ(const style::Style& a, const style::Style& b) {
  return !same_optional(a.min_width, b.min_width) || !same_optional(a.min_height, b.min_height) ||
         !same_optional(a.pref_width, b.pref_width) || !same_optional(a.pref_height, b.pref_height) ||
         !same_optional(a.max_width, b.max_width) || !same_optional(a.max_height, b.max_height);
}

namespace {

// The style of the node from the matching rules, its inline style and what
// was set from code.
std::shared_ptr<const style::Style> cascade(ui::Ui& ui, NodeId id, const node::Node& n, const Lineage* lineage) {
  // The sheets this restyle started with.
  const std::shared_ptr<const Stylesheet> base = ui.base_sheet();
  const std::shared_ptr<const Stylesheet> author = ui.author_sheet();
  std::optional<Known> known;
  if (lineage) {
    known.emplace();
    add_names(known->self, n);
    known->lineage = lineage;
  }
  const Known* k = known ? &*known : nullptr;
  thread_local std::vector<const Rule*> base_matches;
  thread_local std::vector<const Rule*> author_matches;
  collect(*base, ui, id, n, k, base_matches);
  collect(*author, ui, id, n, k, author_matches);

  // Room for every declaration at once (names repeat seldom).
  DeclaredMap map;
  map.reserve(declarations_of(*base, base_matches) + declarations_of(*author, author_matches) +
                  (n.inline_decls ? n.inline_decls->size() : 0),
              3);
  map.keep(base);
  map.keep(author);
  put_all(*base, base_matches, Origin::Base, map);
  put_all(*author, author_matches, Origin::Author, map);
  if (n.inline_decls) {
    map.keep(n.inline_decls);
    for (const Declaration& d : *n.inline_decls) put_declaration(map, d.name, d.value, Origin::Inline);
  }
  map.compact();
  return std::make_shared<const style::Style>(style::compute_style(ui, id, std::move(map)));
}

// Restyles the node; gives its chain id when it shares.
std::uint32_t restyle_node(ui::Ui& ui, NodeId id, const Lineage* lineage, const Sharing* sharing) {
  node::Node* n = ui.node(id);
  if (!n) return 0;
  // Ancestors are restyled first, so a disabled node's whole subtree
  // matches :disabled. Only the parent link counts here.
  bool disabled = n->disabled;
  if (!disabled && n->parent) {
    const node::Node* parent = ui.node(*n->parent);
    disabled = parent && (parent->state & node::kDisabled) != 0;
  }
  n->state = disabled ? (n->state | node::kDisabled) : (n->state & ~node::kDisabled);

  std::uint32_t chain = 0;
  std::shared_ptr<const style::Style> computed;
  if (sharing) {
    chain = sharing->styles.chain(sharing->parent_chain, *n);
    computed = sharing->styles.find(chain, *n, sharing->parent_records);
  }
  if (!computed) {
    computed = cascade(ui, id, *n, lineage);
    n = ui.node(id);
    if (sharing) sharing->styles.keep(chain, *n, sharing->parent_records, computed);
  }
  bool layout = layout_changed(*n->computed, *computed);
  // A restyle that changes nothing drawn asks for no repaint: the pictures
  // kept of the node and what holds it stay.
  const bool look = look_changed(*n->computed, *computed) ||
                    ((n->state ^ n->styled_state) & painted_state(*n)) != 0 || paints_looked_up_names(ui, *n);
  // Where it drew, and its window marked for a paint: the setters that
  // mark a restyle ask for none themselves.
  if (look) ui.request_paint(id);
  n = ui.node(id);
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
  n->css_style_only = false;
  n->styled_state = n->state;
  // The new look may reach further (a shadow, a wider border).
  if (look) ui.invalidate_bounds(id);
  if (layout) ui.request_layout(id);
  return chain;
}

// The names of the node's ancestors (parent, else popup owner).
Lineage lineage_of(const ui::Ui& ui, NodeId id) {
  Lineage lineage;
  for (std::optional<NodeId> at = style_parent(ui, id); at;) {
    const node::Node* n = ui.node(*at);
    if (!n) break;
    add_names(lineage.own.emplace_back(), *n);
    lineage.all.add(lineage.own.back());
    at = n->parent ? n->parent : n->anchor;
  }
  std::reverse(lineage.own.begin(), lineage.own.end());
  return lineage;
}

// The sharing of a walk from the node: the chain id and records id of its
// ancestors (parent, else popup owner), 0 above a root.
Sharing sharing_above(const ui::Ui& ui, NodeId id, SharedStyles& styles) {
  std::vector<const node::Node*> above;
  for (std::optional<NodeId> at = style_parent(ui, id); at;) {
    const node::Node* n = ui.node(*at);
    if (!n) break;
    above.push_back(n);
    at = n->parent ? n->parent : n->anchor;
  }
  Sharing sharing{styles};
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    sharing.parent_chain = styles.chain(sharing.parent_chain, **it);
    sharing.parent_records = styles.records(sharing.parent_records, (*it)->computed);
  }
  return sharing;
}

// What the restyles above a node changed that it may take: its names
// were matched against those of ancestors that changed names or place
// (`all`: every node below restyles), or its parent's inherited values
// changed (`parent`).
struct Above {
  bool all = false;
  bool parent = false;
};

bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The names whose declarations changed on the node's ancestors in this
// walk (and those the caller says changed above its start): the nodes
// below that looked one of them up restyle. `anywhere`, when given, gathers
// every name the walk changed.
struct ChangedNames {
  std::vector<std::string> names;
  std::vector<std::string>* anywhere = nullptr;

  bool any_of(const std::vector<std::string>& looked_up) const {
    return std::any_of(looked_up.begin(), looked_up.end(), [&](const std::string& name) { return holds(names, name); });
  }
  void add(std::string_view name) {
    if (!holds(names, name)) names.emplace_back(name);
    if (anywhere && !holds(*anywhere, name)) anywhere->emplace_back(name);
  }
};

bool same_font(const style::Style& a, const style::Style& b) {
  return same_text(a.font_family, b.font_family) && a.font_size == b.font_size && a.font_weight == b.font_weight &&
         a.italic == b.italic && a.letter_spacing == b.letter_spacing;
}

// Whether the node must restyle for what changed above it.
bool takes_a_change(const ui::Ui& ui, const node::Node& n, Above above, const ChangedNames& changed) {
  if (above.all || above.parent) return true;
  if (changed.names.empty()) return false;
  return changed.any_of(n.computed->looked_up) || paints_looked_up_names(ui, n);
}

// The walk, carrying the names of the node's ancestors, their chain id and
// what their restyles changed down the tree.
void walk(ui::Ui& ui, NodeId id, Above above, Lineage& lineage, Sharing sharing, ChangedNames& changed) {
  node::Node* n = ui.node(id);
  if (!n) return;
  Above below;
  const std::size_t names_above = changed.names.size();
  std::uint32_t chain = 0;
  if (n->css_dirty || takes_a_change(ui, *n, above, changed)) {
    // Only its own declarations or what it takes from above changed: the
    // nodes below see the same names and places.
    const bool style_only = !above.all && (!n->css_dirty || n->css_style_only);
    const std::shared_ptr<const style::Style> before = n->computed;
    // Bits set without marking, or a disabled parent, change what the
    // nodes below match, where a rule asks them of an ancestor.
    const std::uint32_t state = n->styled_state;
    chain = restyle_node(ui, id, &lineage, &sharing);
    n = ui.node(id);
    if (!style_only || reaches_below(ui, n->state ^ state)) {
      below.all = true;
    } else {
      below.parent = !same_font(*before, *n->computed);
      for_each_difference(*before->declared, *n->computed->declared,
                          [&](std::string_view name) { changed.add(name); });
    }
  } else if (!n->css_subtree_dirty && changed.names.empty()) {
    return;
  } else {
    chain = sharing.styles.chain(sharing.parent_chain, *n);
  }
  n->css_subtree_dirty = false;
  const Sharing next{sharing.styles, chain, sharing.styles.records(sharing.parent_records, n->computed)};
  const std::vector<NodeId> children = n->children;
  const std::optional<NodeId> clip = n->clip;
  const NameFilter all_above = lineage.all;
  add_names(lineage.own.emplace_back(), *n);
  lineage.all.add(lineage.own.back());
  for (NodeId child : children) walk(ui, child, below, lineage, next, changed);
  lineage.own.pop_back();
  lineage.all = all_above;
  // A clip node is no child: its ancestors are its own.
  if (clip) {
    Lineage own = lineage_of(ui, *clip);
    walk(ui, *clip, below, own, sharing_above(ui, *clip, sharing.styles), changed);
  }
  changed.names.resize(names_above);
}

}  // namespace

namespace {
// Nothing of the node or below it waits for a restyle.
bool nothing_to_restyle(const node::Node& n) { return !n.css_dirty && !n.css_subtree_dirty; }
}  // namespace

void match_rules(ui::Ui& ui, NodeId id) { (void)restyle_node(ui, id, nullptr, nullptr); }

void apply_declarations(ui::Ui& ui, NodeId id, bool force, std::vector<std::string>* changed_names) {
  // The walk would leave such a node at once; the names and the sharing of
  // its ancestors cost more than the walk.
  const node::Node* n = ui.node(id);
  if (!n || (!force && nothing_to_restyle(*n) && (!changed_names || changed_names->empty()))) return;
  Lineage lineage = lineage_of(ui, id);
  SharedStyles styles;
  ChangedNames changed;
  if (changed_names) {
    changed.names = *changed_names;
    changed.anywhere = changed_names;
  }
  walk(ui, id, Above{.all = force}, lineage, sharing_above(ui, id, styles), changed);
}

bool restyle_dirty_ancestors(ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n || !n->parent) return false;
  // Parent links only; a stale link ends the chain.
  std::vector<NodeId> ancestors;
  for (std::optional<NodeId> up = n->parent; up && ui.live(*up); up = ui.node(*up)->parent) ancestors.push_back(*up);
  bool any = false;
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    node::Node* a = ui.node(*it);
    if (!a || !a->css_dirty) continue;
    any = true;
    match_rules(ui, *it);
    for (NodeId child : ui.node(*it)->children) {
      if (node::Node* c = ui.node(child)) {
        c->css_dirty = true;
        c->css_style_only = false;
        c->css_subtree_dirty = true;
      }
    }
  }
  return any;
}

// What the walks of nodes under one parent share: their ancestors' names
// and chain, and the styles computed.
struct ChildRestyles::Kept {
  Kept(const ui::Ui& ui, NodeId id)
      : parent(style_parent(ui, id)), lineage(lineage_of(ui, id)), sharing(sharing_above(ui, id, styles)) {}
  std::optional<NodeId> parent;
  Lineage lineage;
  SharedStyles styles;
  Sharing sharing;
};

ChildRestyles::ChildRestyles(ui::Ui& ui) : ui_(ui) {}

ChildRestyles::~ChildRestyles() = default;

void ChildRestyles::apply(NodeId id) {
  // A restyle above changes what the nodes below match and take.
  if (restyle_dirty_ancestors(ui_, id)) kept_.reset();
  const node::Node* n = ui_.node(id);
  if (!n || nothing_to_restyle(*n)) return;
  if (!kept_ || kept_->parent != style_parent(ui_, id)) kept_ = std::make_unique<Kept>(ui_, id);
  ChangedNames changed;
  walk(ui_, id, Above{}, kept_->lineage, kept_->sharing, changed);
}

namespace {
thread_local AncestorReads* reads_now = nullptr;
}  // namespace

AncestorReads::AncestorReads() : outer_(std::exchange(reads_now, this)) {}

AncestorReads::~AncestorReads() { reads_now = outer_; }

void note_ancestor_read(std::string_view name) {
  if (!reads_now) return;
  std::vector<std::string>& names = reads_now->names_;
  if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

std::optional<std::string_view> lookup_value(const ui::Ui& ui, std::optional<NodeId> start, const DeclaredMap* own,
                                             std::string_view name) {
  if (own) {
    if (const DeclaredMap::Entry* e = own->find(name)) return e->value;
  }
  note_ancestor_read(name);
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
