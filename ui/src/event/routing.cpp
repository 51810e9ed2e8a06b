// Pointer routing: hover chain, press and release, clicks, drags, the wheel.

#include "dori/ui/event/routing.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "dori/clock.hpp"
#include "dori/guards.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::event {

// The window index must be valid. Screen coordinates are the scene ones shifted by the window's
// position: (10, 20) in a window at (100, 50) gives (110, 70).
InputEvent pointer_event(const ui::Ui& ui, std::size_t window, EventType type, double x, double y,
                         MouseButton button, Modifiers modifiers) {
  InputEvent e;
  e.type = type;
  e.button = button;
  e.modifiers = modifiers;
  e.window = window;
  e.scene_x = x;
  e.scene_y = y;
  const ui::Window& w = ui.windows()[window];
  e.screen_x = x + w.x;
  e.screen_y = y + w.y;
  return e;
}

namespace {

using node::NodeId;

// Entered and exited carry no button and the modifiers held now.
InputEvent hover_event(const ui::Ui& ui, std::size_t window, EventType type, double x, double y) {
  return pointer_event(ui, window, type, x, y, MouseButton::None, ui.modifiers());
}

// Marks the ancestors too, so a button shows as pressed when the press lands on its label.
void set_pressed_chain(ui::Ui& ui, NodeId node, bool on) {
  for (std::optional<NodeId> at = node; at && ui.live(*at); at = ui.node(*at)->parent) {
    ui.set_pseudo_class(*at, "pressed", on);
  }
}

void close_shown_tooltip(ui::Ui& ui) {
  // The record is cleared before the popup closes, so code run by the close finds no tooltip
  // shown.
  if (const auto shown = std::exchange(ui.pointer().shown_tooltip, std::nullopt)) ui.close_popup(shown->first);
}

// The nearest node with a tooltip wins, so a child's own tooltip hides its parent's.
std::optional<NodeId> tooltip_owner(const ui::Ui& ui, std::optional<NodeId> hit) {
  for (std::optional<NodeId> at = hit; at && ui.live(*at); at = ui.node(*at)->parent) {
    if (ui.node(*at)->tooltip) return at;
  }
  return std::nullopt;
}

void close_auto_hide_popups(ui::Ui& ui, std::size_t window, std::optional<NodeId> hit) {
  // Closing changes the popup list, so the candidates are copied first. They close from last to
  // first; a popup that contains the hit stays, and a press on nothing closes them all.
  std::vector<popup::Popup> candidates;
  for (const popup::Popup& p : ui.popups()) {
    if (p.window == window && p.options.close_on_outside_press) candidates.push_back(p);
  }
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (hit && is_ancestor_or_self(ui, it->content, *hit)) continue;
    ui.close_popup(it->handle);
  }
}

void press(ui::Ui& ui, std::size_t window, MouseButton button, Modifiers modifiers, double x, double y) {
  ui::PointerState& ps = ui.pointer();
  // Found before tooltips and popups close, so the press belongs to what was under the pointer
  // when it came, not to what the closing uncovers.
  const std::optional<NodeId> hit = hit_test(ui, window, x, y);
  ps.hover_since.reset();
  close_shown_tooltip(ui);
  close_auto_hide_popups(ui, window, hit);
  // Popups have been dismissed by now, but a press on nothing or on a disabled node starts no
  // press and leaves the click count alone.
  if (!hit || disabled_in_chain(ui, *hit)) return;
  ps.pressed = hit;
  ps.press_held = true;
  ps.press_button = static_cast<std::uint8_t>(button);
  ps.press_x = x;
  ps.press_y = y;
  ps.dragging = false;
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  std::uint32_t count = 1;
  if (ps.last_press_time && ps.last_press_node == hit) {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - *ps.last_press_time).count();
    // Compared with the previous press, not the first of the series, so each press in time and
    // close by adds one: 1, 2, 3. A clock that went backwards counts as in time.
    if ((since < kMultiClickMs || now < *ps.last_press_time) && std::abs(x - ps.last_press_x) < kMultiClickDistance &&
        std::abs(y - ps.last_press_y) < kMultiClickDistance) {
      count = ps.last_click_count + 1;
    }
  }
  set_pressed_chain(ui, *hit, true);
  InputEvent e = pointer_event(ui, window, EventType::Pressed, x, y, button, modifiers);
  e.click_count = count;
  const InputEvent done = textinput::handle_input(ui, *hit, std::move(e));
  ps.last_press_time = now;
  ps.last_press_x = x;
  ps.last_press_y = y;
  ps.last_press_node = hit;
  ps.last_click_count = count;
  // A handler that consumes the press keeps the focus where it is. Otherwise the nearest enabled
  // focusable node takes it, so pressing a label focuses the button around it.
  if (!done.consumed) {
    for (std::optional<NodeId> at = hit; at && ui.live(*at); at = ui.node(*at)->parent) {
      if (ui.node(*at)->focus_traversable && !disabled_in_chain(ui, *at)) {
        ui.focus(*at);
        break;
      }
    }
  }
  // Sent on the press rather than the release, after the focus has moved, and even when the press
  // was consumed.
  if (button == MouseButton::Secondary) {
    InputEvent menu = pointer_event(ui, window, EventType::ContextMenuRequested, x, y, button, modifiers);
    textinput::handle_input(ui, *hit, std::move(menu));
  }
}

// Released to the pressed node, then clicked to the click target.
void released(ui::Ui& ui, std::size_t window, NodeId pressed, std::optional<NodeId> hit, MouseButton button,
              Modifiers modifiers, double x, double y) {
  const ui::PointerState& ps = ui.pointer();
  set_pressed_chain(ui, pressed, false);
  // A click count of zero is reported as 1.
  const std::uint32_t count = ps.last_click_count == 0 ? 1 : ps.last_click_count;
  if (ui.live(pressed)) {
    InputEvent e = pointer_event(ui, window, EventType::Released, x, y, button, modifiers);
    e.click_count = count;
    e.still_since_press = !ps.dragging;
    textinput::handle_input(ui, pressed, std::move(e));
  }
  std::optional<NodeId> click;
  // Where press and release differ, one must contain the other, and the outer node is clicked.
  // Pressing a button's label and releasing on the button's bare area clicks the button; releasing
  // on an icon beside the label clicks nothing.
  if (hit && is_ancestor_or_self(ui, pressed, *hit)) {
    click = pressed;
  } else if (hit && is_ancestor_or_self(ui, *hit, pressed)) {
    click = hit;
  }
  // Checked anew because the Released handlers may have removed or disabled the node. A press that
  // became a drag never clicks.
  if (click && ui.live(*click) && !disabled_in_chain(ui, *click) && !ps.dragging) {
    InputEvent e = pointer_event(ui, window, EventType::Clicked, x, y, button, modifiers);
    e.click_count = count;
    e.still_since_press = true;
    textinput::handle_input(ui, *click, std::move(e));
  }
}

void release(ui::Ui& ui, std::size_t window, MouseButton button, Modifiers modifiers, double x, double y) {
  ui::PointerState& ps = ui.pointer();
  const std::optional<NodeId> hit = hit_test(ui, window, x, y);
  // Without a press in progress, because it was refused or cancelled, the release has no effect.
  if (!std::exchange(ps.press_held, false)) return;
  // Removing the pressed node forgets it; the press still ends here.
  if (const std::optional<NodeId> pressed = std::exchange(ps.pressed, std::nullopt)) {
    released(ui, window, *pressed, hit, button, modifiers, x, y);
  }
  // Reset only now, since released reads the flag to tell a click from a drag.
  ps.dragging = false;
  update_hover(ui, window, hit, x, y);
}

}  // namespace

// A node that no longer exists has no ancestors here, not even itself.
bool is_ancestor_or_self(const ui::Ui& ui, NodeId ancestor, NodeId node) {
  for (std::optional<NodeId> at = node; at && ui.live(*at); at = ui.node(*at)->parent) {
    if (*at == ancestor) return true;
  }
  return false;
}

// Being disabled is inherited: one disabled ancestor is enough.
bool disabled_in_chain(const ui::Ui& ui, NodeId node) {
  for (std::optional<NodeId> at = node; at && ui.live(*at); at = ui.node(*at)->parent) {
    if (ui.node(*at)->disabled) return true;
  }
  return false;
}

void deliver_direct(ui::Ui& ui, NodeId id, InputEvent& e) {
  const node::Node* n = ui.node(id);
  if (!n) return;
  // Shared copies of the callbacks are taken first, so a handler may change the node's handlers or
  // remove the node while they run. The node pointer is not used after that.
  std::vector<std::shared_ptr<const node::InputCallback>> calls;
  for (const node::InputHandler& h : n->input_handlers) {
    if (h.code == static_cast<std::uint8_t>(e.type)) calls.push_back(h.callback);
  }
  // The caller's event is filled in, with x and y in the node's own coordinates. Ancestors are not
  // visited, and one callback consuming the event does not stop the next.
  e.target = e.source = id;
  const dori_canvas::gfx::Point local = ui.scene_to_local(id, e.scene_x, e.scene_y);
  e.x = local.x;
  e.y = local.y;
  const auto on_ui = dori::thread::mark_ui_thread();
  for (const auto& call : calls) (*call)(ui, e);
}

namespace {

// The hit and its ancestors, root first.
std::vector<NodeId> hover_chain(const ui::Ui& ui, std::optional<NodeId> hit) {
  std::vector<NodeId> chain;
  for (std::optional<NodeId> at = hit; at && ui.live(*at); at = ui.node(*at)->parent) chain.push_back(*at);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

// Compares the old and new chains from the root down and notifies only the nodes that differ.
// Going from root, A, B to root, A, C leaves B and enters C, while root and A hear nothing.
void update_hover(ui::Ui& ui, std::size_t window, std::optional<NodeId> hit, double x, double y) {
  ui::PointerState& ps = ui.pointer();
  ps.hover_window = window;
  std::vector<NodeId> chain = hover_chain(ui, hit);
  std::vector<NodeId> old = std::exchange(ps.under_pointer, {});
  std::size_t common = 0;
  while (common < old.size() && common < chain.size() && old[common] == chain[common]) ++common;
  // Left from the deepest node outwards; entering below runs the other way, so a parent is entered
  // before its child.
  for (std::size_t i = old.size(); i-- > common;) {
    const NodeId gone = old[i];
    if (!ui.live(gone)) continue;
    ui.set_pseudo_class(gone, "hover", false);
    ui.fire(gone, kHoverChanged);
    // The Target events go through the general dispatch, while Exited and Entered reach just the
    // node itself.
    textinput::handle_input(ui, gone, hover_event(ui, window, EventType::ExitedTarget, x, y));
    InputEvent exited = hover_event(ui, window, EventType::Exited, x, y);
    deliver_direct(ui, gone, exited);
  }
  // Stored before the enter handlers run, so they see the new chain.
  ps.under_pointer = chain;
  for (std::size_t i = common; i < chain.size(); ++i) {
    const NodeId added = chain[i];
    // An earlier handler in this loop may have removed the node.
    if (!ui.live(added)) continue;
    // A disabled node gets no hover look but still receives the events.
    if (!disabled_in_chain(ui, added)) ui.set_pseudo_class(added, "hover", true);
    ui.fire(added, kHoverChanged);
    textinput::handle_input(ui, added, hover_event(ui, window, EventType::EnteredTarget, x, y));
    InputEvent entered = hover_event(ui, window, EventType::Entered, x, y);
    deliver_direct(ui, added, entered);
  }
  const std::optional<NodeId> candidate = tooltip_owner(ui, hit);
  if (!candidate || disabled_in_chain(ui, *candidate)) {
    ps.hover_since.reset();
    close_shown_tooltip(ui);
    return;
  }
  // Moving about within the same tooltip's node keeps the running delay; a new node, or a press
  // that cleared hover_since, starts it afresh.
  if (candidate != ps.tooltip_candidate || !ps.hover_since) {
    close_shown_tooltip(ui);
    const dori::clock::SteadyTime now = dori::clock::steady_now();
    ps.tooltip_candidate = candidate;
    ps.tooltip_window = window;
    ps.hover_since = now;
    ps.tooltip_armed = true;
    const auto delay = std::chrono::milliseconds(ui.node(*candidate)->tooltip->show_delay_ms);
    // The wake deadline is brought forward to the moment the delay ends.
    ui.lower_wake_deadline(now + delay);
  }
}

// Catches content that moved, appeared or vanished under a pointer that did not move.
void rehover_at_rest(ui::Ui& ui) {
  ui::PointerState& ps = ui.pointer();
  const std::size_t window = ps.hover_window;
  const auto at = ps.positions.find(window);
  const bool inside = at != ps.positions.end() && window < ui.windows().size();
  std::optional<NodeId> hit;
  if (inside) {
    const auto [x, y] = at->second;
    hit = hit_test_at_rest(ui, window, x, y);
    // An unchanged chain sends no hover events, so calling this repeatedly over a still scene is
    // quiet.
    if (hover_chain(ui, hit) != ps.under_pointer) update_hover(ui, window, hit, x, y);
  }
  // The tooltip's node, shown or waiting for its delay, is still where the
  // pointer rests: the hit above where the tooltip is of the same window.
  const std::optional<NodeId> owner = ps.shown_tooltip  ? std::optional(ps.shown_tooltip->second)
                                      : ps.hover_since ? ps.tooltip_candidate
                                                       : std::nullopt;
  if (!owner) return;
  // The tooltip may belong to another window than the one hovered last; that window is then tested
  // at its own pointer position, and no position means no hit.
  if (!inside || ps.tooltip_window != window) {
    const auto rest = ps.positions.find(ps.tooltip_window);
    hit = rest == ps.positions.end() ? std::nullopt
                                     : hit_test(ui, ps.tooltip_window, rest->second.first, rest->second.second);
  }
  if (tooltip_owner(ui, hit) == owner) return;
  ps.hover_since.reset();
  close_shown_tooltip(ui);
}

// Drops the press without sending Released or Clicked; with press_held cleared, the later button
// release is ignored.
void cancel_press(ui::Ui& ui) {
  ui::PointerState& ps = ui.pointer();
  if (const std::optional<NodeId> pressed = std::exchange(ps.pressed, std::nullopt)) {
    set_pressed_chain(ui, *pressed, false);
  }
  ps.press_held = false;
  ps.dragging = false;
}

void handle_pointer_moved(ui::Ui& ui, std::size_t window, std::optional<std::pair<double, double>> position) {
  if (window >= ui.windows().size()) return;
  ui::PointerState& ps = ui.pointer();
  if (!position) {
    // No position means that the pointer left the window: the whole chain is exited and a waiting
    // or shown tooltip dropped. The coordinates (-1, -1) stand in for a real point.
    update_hover(ui, window, std::nullopt, -1, -1);
    ps.positions.erase(window);
    return;
  }
  const auto [x, y] = *position;
  ps.positions[window] = *position;
  const std::optional<NodeId> hit = hit_test(ui, window, x, y);
  if (ps.pressed && ui.live(*ps.pressed)) {
    // Copied because the handlers below may clear ps.pressed.
    const NodeId pressed = *ps.pressed;
    const MouseButton button = static_cast<MouseButton>(ps.press_button);
    // Sent once per press, ahead of the first Dragged beyond the threshold. Smaller movements
    // still send Dragged, with still_since_press set.
    if (std::hypot(x - ps.press_x, y - ps.press_y) > kDragThreshold && !ps.dragging) {
      ps.dragging = true;
      InputEvent detected = pointer_event(ui, window, EventType::DragDetected, x, y, button);
      textinput::handle_input(ui, pressed, std::move(detected));
    }
    InputEvent dragged = pointer_event(ui, window, EventType::Dragged, x, y, button);
    dragged.still_since_press = !ps.dragging;
    textinput::handle_input(ui, pressed, std::move(dragged));
    // During a press the pressed node gets Dragged wherever the pointer is, and no Moved is sent,
    // but hover still follows the real hit.
    update_hover(ui, window, hit, x, y);
    return;
  }
  update_hover(ui, window, hit, x, y);
  if (hit && !disabled_in_chain(ui, *hit)) {
    textinput::handle_input(ui, *hit, pointer_event(ui, window, EventType::Moved, x, y));
  }
  ps.last_x = x;
  ps.last_y = y;
}

void handle_pointer_button(ui::Ui& ui, std::size_t window, MouseButton button, bool pressed, Modifiers modifiers) {
  ui.modifiers() = modifiers;
  // Buttons carry no coordinates, so the last move's position is used; without one the event is
  // ignored, though the modifiers are kept. The position is copied out, so handlers may change the
  // map.
  const auto it = ui.pointer().positions.find(window);
  if (window >= ui.windows().size() || it == ui.pointer().positions.end()) return;
  const auto [x, y] = it->second;
  if (pressed) {
    press(ui, window, button, modifiers, x, y);
  } else {
    release(ui, window, button, modifiers, x, y);
  }
}

void handle_scroll(ui::Ui& ui, std::size_t window, Modifiers modifiers, bool precise, double delta_x,
                   double delta_y) {
  ui.modifiers() = modifiers;
  const auto it = ui.pointer().positions.find(window);
  if (window >= ui.windows().size() || it == ui.pointer().positions.end()) return;
  const auto [x, y] = it->second;
  const std::optional<NodeId> hit = hit_test(ui, window, x, y);
  if (!hit) return;
  // Shift turns a vertical wheel sideways, so (0, -3) becomes (-3, 0). Input that already has a
  // horizontal part is left as it is.
  if (delta_x == 0 && modifiers.shift) std::swap(delta_x, delta_y);
  InputEvent e = pointer_event(ui, window, EventType::Scroll, x, y, MouseButton::None, modifiers);
  e.precise = precise;
  e.delta_x = delta_x;
  e.delta_y = delta_y;
  textinput::handle_input(ui, *hit, std::move(e));
}

}  // namespace dori_ui::event
