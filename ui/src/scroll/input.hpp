#pragma once
// The built-in input of scroll panes, scroll bars, and the wheel of list
// views and text areas, run by the control input of the bubble phase.

#include "dori/ui/event/event.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::scroll {

// `e` is in the coordinates of the node; each may consume it.
// Panning, the wheel and, while the pane has focus, the keys.
void pane_input(ui::Ui& ui, node::NodeId pane, event::InputEvent& e);
// Arrow-button and track presses, thumb drags; the owner follows the bar.
void bar_input(ui::Ui& ui, node::NodeId bar, event::InputEvent& e);
void list_wheel(ui::Ui& ui, node::NodeId list, event::InputEvent& e);
// Multi-line inputs only, by the wheel's pixels: no doubling, no glide.
void text_area_wheel(ui::Ui& ui, node::NodeId input, event::InputEvent& e);

// Pushes a scroll bar's value into the pane, list view or text area it
// scrolls.
void sync_scroll_bar_owner(ui::Ui& ui, node::NodeId bar);

// Stores a list view's scroll offset when it differs and requests layout.
void set_list_offset(ui::Ui& ui, node::NodeId list, double offset);

}  // namespace dori_ui::scroll
