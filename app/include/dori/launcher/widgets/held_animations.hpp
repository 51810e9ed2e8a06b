#pragma once
// Endless animations that belong to a node: the Ui keeps their slots until
// they are removed, so each is freed once its node is gone.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// An animation's index; empty once freed or while none runs.
using AnimationSlot = std::shared_ptr<std::optional<std::size_t>>;

// Removes the slot's animation (when there is one) and empties the slot.
void free_slot(dori_ui::ui::Ui& ui, std::optional<std::size_t>& slot);
// Frees the animations held for nodes that are gone.
void free_gone(dori_ui::ui::Ui& ui);
// Holds the animations for the node until it is gone (freeing those of
// nodes already gone first).
void hold_for(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, std::vector<AnimationSlot> slots);
// Runs `free_gone` as a posted task: after a detach, once a destroy has
// also removed the nodes.
void free_gone_later(dori_ui::ui::Ui& ui);
// How many animations are held for nodes not yet found gone.
std::size_t held_count();
// Drops every record without touching an animation: for a thread whose Ui
// is gone (the records' node and animation handles meant that Ui, and a new
// Ui's own would be freed by mistake).
void forget_held();

}  // namespace dori_launcher::widgets
