#pragma once
// Small actions that release animation state.

#include <cstddef>
#include <memory>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::anim {

// The finish action of a snapshot overlay's animation: hides the overlay
// and drops its picture, then frees the animation's slot, but only while the
// slot still holds that animation (a later one that took the slot stays).
Action release_snapshot_overlay(ui::Ui& ui, node::NodeId overlay, std::size_t animation);
// Frees the animation's slot, but only while the slot still holds that
// animation.
Action remove_animation_action(ui::Ui& ui, std::size_t animation);
// Frees the record and, first, every record it drives.
void remove_animation_tree(ui::Ui& ui, std::size_t animation);

}  // namespace dori_ui::anim

namespace dori_ui::ui_motion {

// Removes the node's "dori.motion" entry.
void clear_motion(ui::Ui& ui, node::NodeId node);

}  // namespace dori_ui::ui_motion
