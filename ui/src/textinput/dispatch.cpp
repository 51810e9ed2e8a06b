// Dispatching one input event along the node chain of its target.

#include "dori/ui/textinput/dispatch.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::textinput {

namespace {

using node::NodeId;

// A button-like label activates when the primary button is released inside it.
void activate_on_release(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  node::Node* n = ui.node(id);
  auto* label = n ? n->kind.get<node::LabelData>() : nullptr;
  if (!label || label->flavour == node::kLabel || e.type != event::EventType::Released ||
      e.button != event::MouseButton::Primary) {
    return;
  }
  if (e.x < 0 || e.y < 0 || e.x > n->width || e.y > n->height) return;
  if (label->flavour == node::kToggleButton || label->flavour == node::kCheckBox) {
    label->selected = !label->selected;
    ui.set_pseudo_class(id, "selected", label->selected);
  } else if (label->flavour == node::kRadioButton) {
    label->selected = true;
    ui.set_pseudo_class(id, "selected", true);
  } else if (label->flavour == node::kHyperlink) {
    label->visited = true;
    ui.set_pseudo_class(id, "visited", true);
  }
  event::InputEvent action;
  action.type = event::EventType::Action;
  action.window = e.window;
  action.modifiers = e.modifiers;
  handle_input(ui, id, std::move(action));
}

// Runs the node's callbacks of the event's type on one side (filters or handlers).
void run_handlers(ui::Ui& ui, NodeId id, event::InputEvent& e, bool filters) {
  const node::Node* n = ui.node(id);
  if (!n) return;
  std::vector<std::shared_ptr<const node::InputCallback>> calls;
  for (const node::InputHandler& h : n->input_handlers) {
    if (h.code == static_cast<std::uint8_t>(e.type) && h.capture == filters) calls.push_back(h.callback);
  }
  if (calls.empty()) return;
  e.source = id;
  const dori_canvas::gfx::Point local = ui.scene_to_local(id, e.scene_x, e.scene_y);
  e.x = local.x;
  e.y = local.y;
  for (const auto& call : calls) {
    (*call)(ui, e);
    if (e.consumed) return;
  }
}

}  // namespace

event::InputEvent handle_input(ui::Ui& ui, NodeId target, event::InputEvent e) {
  e.target = target;
  std::vector<NodeId> chain;  // target first
  for (std::optional<NodeId> at = target; at && ui.live(*at); at = ui.node(*at)->parent) chain.push_back(*at);
  for (auto it = chain.rbegin(); it != chain.rend() && !e.consumed; ++it) run_handlers(ui, *it, e, true);
  for (NodeId id : chain) {
    if (e.consumed) break;
    run_handlers(ui, id, e, false);
    if (e.consumed) break;
    e.source = id;
    const dori_canvas::gfx::Point local = ui.scene_to_local(id, e.scene_x, e.scene_y);
    e.x = local.x;
    e.y = local.y;
    activate_on_release(ui, id, e);
  }
  return e;
}

}  // namespace dori_ui::textinput
