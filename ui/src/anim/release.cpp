/*
 * Builds actions that clean up after an animation, and removes animation trees. An action may run
 * long after it was made, so it identifies its record by run counter as well as by index.
 */
#include "dori/ui/anim/release.hpp"

#include <vector>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::anim {

Action remove_animation_action(ui::Ui& ui, std::size_t animation) {
  // Held weakly: the action does not keep the counter alive, and does nothing if the record is
  // gone or the index holds another.
  std::weak_ptr<std::uint32_t> identity;
  if (const Animation* rec = ui.animation(animation)) identity = rec->run_counter;
  return make_action([animation, identity](ui::Ui& u) {
    const Animation* rec = u.animation(animation);
    const auto cell = identity.lock();
    if (rec && cell && rec->run_counter == cell) u.remove_animation(animation);
  });
}

void remove_animation_tree(ui::Ui& ui, std::size_t animation) {
  const Animation* rec = ui.animation(animation);
  if (!rec) return;
  // Walks a copy, since removals may change the list.
  for (const std::size_t child : std::vector<std::size_t>(rec->children)) remove_animation_tree(ui, child);
  ui.remove_animation(animation);
}

Action release_snapshot_overlay(ui::Ui& ui, node::NodeId overlay, std::size_t animation) {
  // The removal is made now, to capture the record's identity at this moment.
  return make_action([overlay, remove = remove_animation_action(ui, animation)](ui::Ui& u) {
    u.set_image(overlay, std::nullopt);
    if (node::Node* n = u.node(overlay); n && n->visible) {
      n->visible = false;
      u.request_layout(overlay);
      u.clear_pointer_state(overlay);
      u.fire(overlay, event::kVisibilityChanged);
    }
    (*remove)(u);
  });
}

}  // namespace dori_ui::anim

namespace dori_ui::ui_motion {

void clear_motion(ui::Ui& ui, node::NodeId node) { ui.remove_node_property(node, "dori.motion"); }

}  // namespace dori_ui::ui_motion
