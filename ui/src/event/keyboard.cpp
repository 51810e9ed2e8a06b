/*
 * Routes key presses, releases and typed text of a window to a node, and applies the defaults for
 * presses no handler consumed. Such a press may close a popup on Escape, move the focus on Tab or
 * run shortcuts, and at most one of these happens. The front-most layer that takes the pointer
 * holds keys and Tab within itself.
 */
#include "dori/ui/event/keyboard.hpp"

#include <optional>
#include <vector>

#include "dori/ui/event/focus.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::event {

namespace {

using node::NodeId;

NodeId focus_or_root(const ui::Ui& ui, std::size_t window) {
  return ui.focused_node(window).value_or(ui.windows()[window].root);
}

// Closes the last opened popup of the window that hides on Escape.
bool close_popup_on_escape(ui::Ui& ui, std::size_t window) {
  const std::vector<popup::Popup>& popups = ui.popups();
  for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
    if (it->window == window && it->options.close_on_escape) {
      // Returns right after closing, as the close may change the list that the iterator walks.
      ui.close_popup(it->handle);
      return true;
    }
  }
  return false;
}

void run_shortcuts(ui::Ui& ui, std::size_t window, Key key, Modifiers held) {
  // Matches are copied before any runs, because an action gets the Ui and may change the shortcut
  // list. Shift, alt and command must match exactly: a shortcut with command alone stays silent
  // while shift is held too.
  std::vector<ui::Shortcut> matched;
  for (const ui::Shortcut& s : ui.shortcuts()) {
    if (s.window == window && s.key == key && s.modifiers.shift == held.shift && s.modifiers.alt == held.alt &&
        s.modifiers.command == held.command && s.action) {
      matched.push_back(s);
    }
  }
  for (const ui::Shortcut& s : matched) (*s.action)(ui);
}

void move_focus(ui::Ui& ui, std::size_t window, bool backwards) {
  move_focus_within(ui, window, key_layer(ui, window).value_or(ui.windows()[window].root), backwards);
}

}  // namespace

// One that lets the pointer through (a tooltip) takes no keys.
std::optional<NodeId> key_layer(const ui::Ui& ui, std::size_t window) {
  // The window index is not checked here; callers must have done so.
  const std::vector<NodeId>& layers = ui.windows()[window].layers;
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const node::Node* n = ui.node(*it);
    if (n && !n->mouse_transparent) return *it;
  }
  return std::nullopt;
}

// A focus inside the layer keeps its keys; one on the page beneath loses them to the layer itself.
NodeId key_target(const ui::Ui& ui, std::size_t window) {
  const NodeId target = focus_or_root(ui, window);
  const std::optional<NodeId> layer = key_layer(ui, window);
  if (layer && !is_ancestor_or_self(ui, *layer, target)) return *layer;
  return target;
}

void handle_key_event(ui::Ui& ui, std::size_t window, Key key, bool pressed, Modifiers modifiers) {
  // Stored before the window check, since later pointer events and typed text read the modifiers
  // from here.
  ui.modifiers() = modifiers;
  if (window >= ui.windows().size()) return;
  InputEvent e;
  e.type = pressed ? EventType::KeyPressed : EventType::KeyReleased;
  e.window = window;
  e.key = key;
  e.modifiers = modifiers;
  const bool consumed = textinput::handle_input(ui, key_target(ui, window), std::move(e)).consumed;
  if (!pressed || consumed) return;
  if (key == key::kEscape && close_popup_on_escape(ui, window)) return;
  // Escape without a popup to close also ends up here. Tab with alt counts as a shortcut; any
  // other Tab moves the focus, so shortcuts on it do not run.
  if (key != key::kTab || modifiers.alt) {
    run_shortcuts(ui, window, key, modifiers);
  } else {
    move_focus(ui, window, modifiers.shift);
  }
}

void move_focus_within(ui::Ui& ui, std::size_t window, NodeId root, bool backwards) {
  const std::vector<NodeId> order = focus_traversal_order(ui, root);
  if (order.empty()) return;
  const std::size_t count = order.size();
  // Used when the focus is empty or outside this order: the first node, or the last when going
  // backwards.
  std::size_t next = backwards ? count - 1 : 0;
  if (const std::optional<NodeId> focused = ui.focused_node(window)) {
    for (std::size_t i = 0; i < count; ++i) {
      // Wraps at both ends. Adding count - 1 avoids going below zero: of 3 nodes, backwards from 0
      // gives (0 + 2) % 3 = 2.
      if (order[i] == *focused) next = backwards ? (i + count - 1) % count : (i + 1) % count;
    }
  }
  ui.focus(order[next]);
  // Moved by the keyboard: the node shows its focus ring.
  if (node::Node* n = ui.node(order[next]); n && ui.focused_node(window) == order[next]) {
    // Set only where the focus really ended up on the requested node.
    n->state |= node::kFocusVisible;
    ui.restyle(order[next]);
  }
}

void handle_typed_text(ui::Ui& ui, std::size_t window, std::string_view text) {
  if (window >= ui.windows().size() || text.empty()) return;
  // Text goes to the focus or the root without asking key_layer.
  const NodeId target = focus_or_root(ui, window);
  if (!ui.live(target)) return;
  InputEvent e;
  e.type = EventType::KeyTyped;
  e.window = window;
  e.text = std::string(text);
  e.modifiers = ui.modifiers();
  textinput::handle_input(ui, target, std::move(e));
}

}  // namespace dori_ui::event
