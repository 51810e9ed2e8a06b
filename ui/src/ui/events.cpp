// Change listeners, window handlers and data attached to nodes.

#include "dori/ui/ui/ui.hpp"

#include "dori/guards.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"

namespace dori_ui::ui {

// An id is handed out even when the node is gone; nothing is stored then, and removing by that id
// finds nothing. The callback is held by a shared pointer so that fire can keep it alive while the
// list changes.
std::uint64_t Ui::on(NodeId id, std::uint8_t kind, node::ChangeCallback callback) {
  const std::uint64_t handler_id = next_handler_id_++;
  if (node::Node* n = node(id)) {
    n->handlers.push_back({handler_id, kind, std::make_shared<const node::ChangeCallback>(std::move(callback))});
  }
  return handler_id;
}

std::uint64_t Ui::add_event_handler(NodeId id, event::EventType type, node::InputCallback callback, bool filter) {
  const std::uint64_t handler_id = next_handler_id_++;
  if (node::Node* n = node(id)) {
    n->input_handlers.push_back({std::make_shared<const node::InputCallback>(std::move(callback)), handler_id,
                                 static_cast<std::uint8_t>(type), filter});
  }
  return handler_id;
}

// The key is fixed for each event type, so a second call replaces the first callback instead of
// adding one. Handlers from add_event_handler have keys of their own and stay. The new callback
// goes to the end of the list, even when it replaces an earlier entry.
void Ui::set_event_handler(NodeId id, event::EventType type, node::InputCallback callback) {
  node::Node* n = node(id);
  if (!n) return;
  const std::uint64_t key = kHandlerSlot + static_cast<std::uint8_t>(type);
  std::erase_if(n->input_handlers, [&](const node::InputHandler& h) { return h.key == key; });
  n->input_handlers.push_back(
      {std::make_shared<const node::InputCallback>(std::move(callback)), key, static_cast<std::uint8_t>(type), false});
}

void Ui::fire_action_event(NodeId id, const event::InputEvent& e) {
  // A copy, so the caller's event keeps its type and consumed flag. The action starts unconsumed
  // even if the event that caused it was consumed.
  event::InputEvent action = e;
  action.type = event::EventType::Action;
  action.consumed = false;
  event::deliver_direct(*this, id, action);
}

// Runs the listeners registered when the call began: one added meanwhile waits for the next
// change, and one removed meanwhile still runs. The node pointer is not touched once the first
// listener has started.
void Ui::fire(NodeId id, std::uint8_t kind) {
  const node::Node* n = node(id);
  if (!n) return;
  // Copied first: listeners may register, remove or free anything.
  std::vector<std::shared_ptr<const node::ChangeCallback>> calls;
  calls.reserve(4);
  for (const node::Handler& h : n->handlers) {
    if (h.kind == kind) calls.push_back(h.callback);
  }
  const auto on_ui = dori::thread::mark_ui_thread();
  for (auto& call : calls) {
    (*call)(*this, id);
    // Let go at once: what a listener that removed itself had captured can be freed here, before
    // the next one runs, not after the whole round.
    call.reset();
  }
}

// Looks only at change listeners. Ids from add_event_handler come from the same counter, so they
// cannot match a listener here by accident.
void Ui::remove_handlers(NodeId id, std::uint64_t handler_id) {
  if (node::Node* n = node(id)) {
    std::erase_if(n->handlers, [&](const node::Handler& h) { return h.id == handler_id; });
  }
}

// The target takes the anchor's size when the given change next fires, not at the time of this
// call. It is captured as a handle, so a freed target is simply passed over by set_size. If an
// earlier listener freed the anchor, the size stays 0 by 0.
void Ui::bind_size_to(NodeId anchor, std::uint8_t kind, NodeId target) {
  on(anchor, kind, [target](Ui& ui, NodeId self) {
    double width = 0;
    double height = 0;
    if (const node::Node* a = ui.node(self)) {
      if (const auto* canvas = a->kind.get<node::CanvasData>()) {
        width = canvas->width;
        height = canvas->height;
      } else {
        width = a->width;
        height = a->height;
      }
    }
    ui.set_size(target, width, height);
  });
}

void Ui::fire_with(std::size_t window, std::uint8_t kind) {
  if (window >= windows_.size()) return;
  // Copied for the same reason as in fire: a handler may close the window or change its handlers,
  // and the window is not read again after this.
  std::vector<std::shared_ptr<const std::function<void(Ui&, std::size_t)>>> calls;
  for (const WindowHandler& h : windows_[window].handlers) {
    if (h.kind == kind) calls.push_back(h.callback);
  }
  const auto on_ui = dori::thread::mark_ui_thread();
  for (const auto& call : calls) (*call)(*this, window);
}

// Holds one value per type for each node; storing the same type again replaces it. The map is made
// on first use, so nodes without data carry only a null pointer.
void Ui::store_data(NodeId id, std::type_index type, std::shared_ptr<void> value) {
  node::Node* n = node(id);
  if (!n) return;
  if (!n->user_data) n->user_data = std::make_unique<std::unordered_map<std::type_index, std::shared_ptr<void>>>();
  (*n->user_data)[type] = std::move(value);
}

// The result shares ownership, so the value outlives the node or a later replacement for as long
// as the caller holds it.
std::shared_ptr<void> Ui::find_data(NodeId id, std::type_index type) const {
  const node::Node* n = node(id);
  if (!n || !n->user_data) return nullptr;
  auto it = n->user_data->find(type);
  return it == n->user_data->end() ? nullptr : it->second;
}

void Ui::set_property(NodeId id, std::string name, std::any value) {
  node::Node* n = node(id);
  if (!n) return;
  if (!n->properties) n->properties = std::make_unique<std::unordered_map<std::string, std::any>>();
  (*n->properties)[std::move(name)] = std::move(value);
}

bool Ui::has_property(NodeId id, std::string_view name) const {
  const node::Node* n = node(id);
  // The map's default string hash cannot look up a view, hence the temporary string.
  return n && n->properties && n->properties->contains(std::string(name));
}

void Ui::remove_node_property(NodeId id, std::string_view name) {
  node::Node* n = node(id);
  if (n && n->properties) n->properties->erase(std::string(name));
}

void Ui::set_tooltip(NodeId id, Tooltip tooltip) {
  if (node::Node* n = node(id)) n->tooltip = std::make_shared<const Tooltip>(std::move(tooltip));
}

}  // namespace dori_ui::ui
