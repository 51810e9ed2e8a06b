#pragma once
// Ready-made motions: the lift and press feedback of buttons and cards under
// the pointer, and the clean-up play of composites. Every animation made here
// is removed when it finishes.

#include <cstddef>
#include <optional>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::ui_motion {

// Plays the composite; when it finishes its children (in order), then the
// composite itself, are removed.
void play_and_clean_up(ui::Ui& ui, std::size_t composite, std::vector<std::size_t> children);
// Scales the node to `scale` on both axes from where it is, taking over from
// the node's running pointer motion.
void scale_motion(ui::Ui& ui, node::NodeId node, double scale, double duration_ms);
// The node that reacts to pointer motion for this one: the nearest
// button-like label, combo box, menu button, "dori.comboBase" or
// "motion-card" node at or above it; none past a single-line text input or a
// "no-motion" node, or when it or an ancestor is disabled.
std::optional<node::NodeId> motion_target(const ui::Ui& ui, node::NodeId node);
// The hover scale of a target: by its class or the width of its bounds.
double lift_scale(const ui::Ui& ui, node::NodeId target);
// Registers the entered, exited, pressed and released handlers on the root.
void install_pointer_motion(ui::Ui& ui, node::NodeId root);
// True when a running animation with an end (an entrance, an exit), past
// its delay, moves, turns, grows or fades the node or one of its ancestors:
// what is added below it now is painted live through that motion.
bool motion_at_or_above(const ui::Ui& ui, node::NodeId node);

}  // namespace dori_ui::ui_motion
