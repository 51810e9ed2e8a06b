#pragma once
// Matching rules against nodes and restyling them: the cascade of the base
// sheet, the author sheets and a node's inline style, the restyle walk of a
// subtree, and the look-up of names declared on a node or its ancestors.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/css/stylesheet.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::style {
struct Style;
}

namespace dori_ui::css {

class DeclaredMap;

// The state bit of a built-in pseudo-class name (exact bytes), or nothing.
std::optional<std::uint32_t> pseudo_class_bit(std::string_view name);

bool match_compound(const Compound& compound, const ui::Ui& ui, node::NodeId node);
// Whether the node's ancestors (parent, or popup owner where there is no
// parent) satisfy the steps, nearest first, backtracking over descendant
// steps.
bool match_ancestors(const std::vector<AncestorStep>& steps, const ui::Ui& ui, node::NodeId node);

// Calls `found` for each rule filed under `key` that matches the node, in
// index order.
void rules_for_key(const Stylesheet& sheet, std::string_view key, const ui::Ui& ui, node::NodeId node,
                   const std::function<void(const Rule&)>& found);

// Restyles exactly one live node.
void match_rules(ui::Ui& ui, node::NodeId node);

// Restyles the dirty part of the subtree; with `force` the node and its
// whole subtree. With `changed_names`, the names whose declarations
// changed above the node in this pass (a popup looks names up through its
// anchor, outside the walk of its window's root): the nodes that looked one
// up restyle too; the names the walk changes are added to them.
void apply_declarations(ui::Ui& ui, node::NodeId node, bool force,
                        std::vector<std::string>* changed_names = nullptr);

// Restyles the node's dirty ancestors top-down (parent links only), each
// alone, marking its children; whether there was any.
bool restyle_dirty_ancestors(ui::Ui& ui, node::NodeId node);

// Restyles nodes one after another as a layout makes them, each as
// `Ui::apply_css` would (its dirty ancestors first, then its dirty
// subtree), working out once what the walk knows of the ancestors of nodes
// under one parent (a list's cells), and sharing the styles of those that
// are sure to compute the same one.
class ChildRestyles {
 public:
  explicit ChildRestyles(ui::Ui& ui);
  ~ChildRestyles();
  ChildRestyles(const ChildRestyles&) = delete;
  ChildRestyles& operator=(const ChildRestyles&) = delete;

  void apply(node::NodeId node);

 private:
  struct Kept;
  ui::Ui& ui_;
  std::unique_ptr<Kept> kept_;
};

// Whether two computed styles draw and place a node alike (they may differ
// in the declarations they came from and in the pointer shown).
bool draws_alike(const style::Style& a, const style::Style& b);

// Whether any of the six size overrides differ (present against absent,
// or different numbers; a NaN never equals).
bool sizes_differ(const style::Style& a, const style::Style& b);

// The value of a declared name as the node sees it: its own map first,
// then the computed maps from `start` (the node's parent, or its popup
// owner) upwards. The text stays valid while those maps live.
std::optional<std::string_view> lookup_value(const ui::Ui& ui, std::optional<node::NodeId> start,
                                             const DeclaredMap* own, std::string_view name);

// While one lives, the names the lookups of its thread read from the
// ancestors' declarations (looked-up values and "inherit"), each once:
// what computing one style read from above.
class AncestorReads {
 public:
  AncestorReads();
  ~AncestorReads();
  AncestorReads(const AncestorReads&) = delete;
  AncestorReads& operator=(const AncestorReads&) = delete;

  std::vector<std::string> take() { return std::move(names_); }

 private:
  friend void note_ancestor_read(std::string_view name);
  std::vector<std::string> names_;
  AncestorReads* outer_;
};

// Adds the name to the thread's living AncestorReads, if there is one.
void note_ancestor_read(std::string_view name);

// The trimmed text, or the value of the name it starts with "-" for.
std::string_view resolve_lookup(const ui::Ui& ui, std::optional<node::NodeId> start, const DeclaredMap* own,
                                std::string_view text);

}  // namespace dori_ui::css
