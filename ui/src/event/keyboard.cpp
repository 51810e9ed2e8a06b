#include "dori/ui/event/keyboard.hpp"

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
      ui.close_popup(it->handle);
      return true;
    }
  }
  return false;
}

void run_shortcuts(ui::Ui& ui, std::size_t window, Key key, Modifiers held) {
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
  const ui::Window& w = ui.windows()[window];
  const std::vector<NodeId> order = focus_traversal_order(ui, w.layers.empty() ? w.root : w.layers.back());
  if (order.empty()) return;
  const std::size_t n = order.size();
  std::size_t next = backwards ? n - 1 : 0;
  if (const std::optional<NodeId> focused = ui.focused_node(window)) {
    for (std::size_t i = 0; i < n; ++i) {
      if (order[i] == *focused) next = backwards ? (i + n - 1) % n : (i + 1) % n;
    }
  }
  ui.focus(order[next]);
}

}  // namespace

NodeId key_target(const ui::Ui& ui, std::size_t window) {
  const ui::Window& w = ui.windows()[window];
  const NodeId target = focus_or_root(ui, window);
  if (!w.layers.empty() && !is_ancestor_or_self(ui, w.layers.back(), target)) return w.layers.back();
  return target;
}

void handle_key_event(ui::Ui& ui, std::size_t window, Key key, bool pressed, Modifiers modifiers) {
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
  if (key != key::kTab || modifiers.alt) {
    run_shortcuts(ui, window, key, modifiers);
  } else {
    move_focus(ui, window, modifiers.shift);
  }
}

void handle_typed_text(ui::Ui& ui, std::size_t window, std::string_view text) {
  if (window >= ui.windows().size() || text.empty()) return;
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
