// File drops and the end of file drags.

#include "dori/ui/event/file_drag.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::event {

namespace {

using node::NodeId;

// Looks at the node's own handlers, not its ancestors'; a node that no longer exists takes
// nothing.
bool takes(const ui::Ui& ui, NodeId id, EventType type) {
  const node::Node* n = ui.node(id);
  return n && std::any_of(n->input_handlers.begin(), n->input_handlers.end(), [&](const node::InputHandler& h) {
           return h.code == static_cast<std::uint8_t>(type);
         });
}

// The shown nodes of the window's root tree with a handler of the type, in
// tree order; hidden subtrees are left out.
std::vector<NodeId> shown_takers(const ui::Ui& ui, std::size_t window, EventType type) {
  std::vector<NodeId> found;
  std::vector<NodeId> stack{ui.windows()[window].root};
  while (!stack.empty()) {
    const NodeId at = stack.back();
    stack.pop_back();
    const node::Node* n = ui.node(at);
    if (!n || !n->visible) continue;
    if (takes(ui, at, type)) found.push_back(at);
    // Pushed in reverse so that the first child is popped first, with its whole subtree before its
    // next sibling.
    stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
  }
  return found;
}

// A window without a recorded pointer position counts as pointed at (0, 0), so a drop there still
// gets coordinates.
std::pair<double, double> pointer_of(const ui::Ui& ui, std::size_t window) {
  const auto& positions = ui.pointer().positions;
  const auto it = positions.find(window);
  return it == positions.end() ? std::pair<double, double>{0, 0} : it->second;
}

InputEvent file_event(const ui::Ui& ui, std::size_t window, EventType type) {
  const auto [x, y] = pointer_of(ui, window);
  return pointer_event(ui, window, type, x, y, MouseButton::None, ui.modifiers());
}

// The nearest taker from the hit node upwards wins. If there is none, the last shown taker gets
// the files wherever the pointer is: with a taking panel and a taking list inside it, the list.
std::optional<NodeId> drop_target(const ui::Ui& ui, std::size_t window) {
  const auto [x, y] = pointer_of(ui, window);
  for (std::optional<NodeId> at = hit_test(ui, window, x, y); at && ui.live(*at); at = ui.node(*at)->parent) {
    if (takes(ui, *at, EventType::FilesDropped)) return at;
  }
  const std::vector<NodeId> shown = shown_takers(ui, window, EventType::FilesDropped);
  if (shown.empty()) return std::nullopt;
  return shown.back();
}

}  // namespace

void drop_files(ui::Ui& ui, std::size_t window, std::vector<std::filesystem::path> paths) {
  if (window >= ui.windows().size()) return;
  // Without a target the paths are discarded, yet the drag is still ended below.
  if (const std::optional<NodeId> target = drop_target(ui, window)) {
    InputEvent e = file_event(ui, window, EventType::FilesDropped);
    e.paths = std::move(paths);
    textinput::handle_input(ui, *target, std::move(e));
  }
  end_file_drag(ui, window);
}

void end_file_drag(ui::Ui& ui, std::size_t window) {
  if (window >= ui.windows().size()) return;
  // The takers are collected before the first event goes out, so a handler that changes the tree
  // does not disturb this loop. A parent and its child that both have the handler are each
  // addressed in turn.
  for (NodeId node : shown_takers(ui, window, EventType::FileDragCancelled)) {
    textinput::handle_input(ui, node, file_event(ui, window, EventType::FileDragCancelled));
  }
}

}  // namespace dori_ui::event
