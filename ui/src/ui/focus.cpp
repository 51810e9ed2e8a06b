// Keyboard focus: moving a window's focus node and the Tab order.

#include "dori/clock.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/focus.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

// Sets or clears a built-in pseudo-class bit; true when it changed.
bool switch_bit(node::Node& n, std::uint32_t bit, bool on) {
  const std::uint32_t state = on ? (n.state | bit) : (n.state & ~bit);
  if (state == n.state) return false;
  n.state = state;
  return true;
}

}  // namespace

// Restyles only on a real change, so setting the same state twice costs nothing.
void Ui::set_focused_bit(NodeId id, bool on) {
  node::Node* n = node(id);
  if (n && switch_bit(*n, node::kFocused, on)) mark_restyle_in_place(id);
}

// The old node is fully let go before the new one is recorded, and listeners run in between. That
// is why nodes and the window are looked up again after each fire.
void Ui::focus(NodeId id) {
  const std::optional<std::size_t> w = window_of(id);
  if (!w) return;
  // Focus given by a click or by code shows no ring: only Tab marks its
  // node :focus-visible (event::move_focus), until the focus moves on.
  if (node::Node* n = node(id); n && switch_bit(*n, node::kFocusVisible, false)) mark_restyle_in_place(id);
  const std::optional<NodeId> old = windows_[*w].focused;
  // Focusing the current node again still clears its ring above, but fires nothing.
  if (old == id) return;
  if (old && live(*old)) {
    if (node::Node* o = node(*old); o && switch_bit(*o, node::kFocusVisible, false)) mark_restyle_in_place(*old);
    set_focused_bit(*old, false);
    fire(*old, event::kFocusChanged);
    set_contains_focus(*old, false);
    // The listeners just fired may have freed the old node. Text still being composed in an input
    // is dropped when it loses focus.
    if (node::Node* o = node(*old)) {
      if (auto* input = o->kind.get<node::TextInputData>()) {
        input->preedit.clear();
        caret_blink_start_ = dori::clock::steady_now();
        request_paint(*old);
      }
    }
  }
  // A listener may have closed windows, so the index is checked again.
  if (*w >= windows_.size()) return;
  windows_[*w].focused = id;
  // In a window without system focus the node becomes the focus owner but does not get the focused
  // bit.
  set_focused_bit(id, windows_[*w].system_focus);
  fire(id, event::kFocusChanged);
  set_contains_focus(id, true);
  fire_with(*w, event::kWindowFocusOwnerChanged);
  if (const node::Node* n = node(id); n && n->kind.tag() == node::KindTag::TextInput) {
    caret_blink_start_ = dori::clock::steady_now();
    request_paint(id);
  }
}

}  // namespace dori_ui::ui

namespace dori_ui::event {

namespace {

// Starts at the parent; the node's own flag is left to collect_focusable.
bool disabled_above(const ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  for (std::optional<node::NodeId> up = n ? n->parent : std::nullopt; up;) {
    const node::Node* a = ui.node(*up);
    if (!a) break;
    if (a->disabled) return true;
    up = a->parent;
  }
  return false;
}

// Collects parents before children, in child order. An invisible node cuts off its whole subtree,
// while a disabled one is still walked through, with its flag passed down so that nothing below it
// is taken.
void collect_focusable(const ui::Ui& ui, node::NodeId id, bool disabled_ancestor, std::vector<node::NodeId>& out) {
  const node::Node* n = ui.node(id);
  if (!n || !n->visible) return;
  if (n->focus_traversable && !n->disabled && !disabled_ancestor) out.push_back(id);
  const std::vector<node::NodeId> children = n->children;
  for (node::NodeId child : children) collect_focusable(ui, child, disabled_ancestor || n->disabled, out);
}

}  // namespace

std::vector<node::NodeId> focus_traversal_order(const ui::Ui& ui, node::NodeId root) {
  std::vector<node::NodeId> out;
  // The root may sit inside a disabled ancestor that the walk down would not see, so that state is
  // worked out first.
  collect_focusable(ui, root, disabled_above(ui, root), out);
  return out;
}

}  // namespace dori_ui::event
