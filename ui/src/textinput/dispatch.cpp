// Dispatching one input event along the node chain of its target.

#include "dori/ui/textinput/dispatch.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "dori/guards.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/ui/ui.hpp"
#include "textinput/builtin.hpp"

namespace dori_ui::textinput {

namespace {

using node::NodeId;

// Runs the node's callbacks of the event's type on one side (filters or handlers).
void run_handlers(ui::Ui& ui, NodeId id, event::InputEvent& e, bool filters) {
  const node::Node* n = ui.node(id);
  if (!n) return;
  // The callbacks are gathered first and held by shared pointers. A callback may then change the
  // node's handlers, or remove the node, without disturbing the loop below.
  std::vector<std::shared_ptr<const node::InputCallback>> calls;
  for (const node::InputHandler& h : n->input_handlers) {
    if (h.code == static_cast<std::uint8_t>(e.type) && h.capture == filters) calls.push_back(h.callback);
  }
  if (calls.empty()) return;
  e.source = id;
  const dori_canvas::gfx::Point local = ui.scene_to_local(id, e.scene_x, e.scene_y);
  e.x = local.x;
  e.y = local.y;
  const auto on_ui = dori::thread::mark_ui_thread();
  for (const auto& call : calls) {
    (*call)(ui, e);
    // Consuming also stops the remaining callbacks of the same node.
    if (e.consumed) return;
  }
}

}  // namespace

event::InputEvent handle_input(ui::Ui& ui, NodeId target, event::InputEvent e) {
  if (!ui.live(target)) return e;
  e.target = target;
  std::vector<NodeId> chain;  // target first
  for (std::optional<NodeId> at = target; at && ui.live(*at); at = ui.node(*at)->parent) chain.push_back(*at);
  // Filters run from the root down to the target, handlers then from the target up. The chain is
  // fixed beforehand; a node removed on the way is skipped by run_handlers.
  for (auto it = chain.rbegin(); it != chain.rend() && !e.consumed; ++it) run_handlers(ui, *it, e, true);
  for (NodeId id : chain) {
    if (e.consumed) break;
    run_handlers(ui, id, e, false);
    if (e.consumed) break;
    // Set again here because run_handlers leaves source and position untouched when the node has
    // no matching callback, and builtin_input needs them relative to this node.
    e.source = id;
    const dori_canvas::gfx::Point local = ui.scene_to_local(id, e.scene_x, e.scene_y);
    e.x = local.x;
    e.y = local.y;
    builtin_input(ui, id, e);
  }
  return e;
}

}  // namespace dori_ui::textinput
