#pragma once
// The built-in input of scroll panes, scroll bars and list views' wheel,
// run by the control input of the bubble phase.

#include "dori/ui/event/event.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::scroll {

// `e` is in the coordinates of `pane`; may consume it.
void pane_input(ui::Ui& ui, node::NodeId pane, event::InputEvent& e);
void list_wheel(ui::Ui& ui, node::NodeId list, event::InputEvent& e);

// Stores a list view's scroll offset when it differs and requests layout.
void set_list_offset(ui::Ui& ui, node::NodeId list, double offset);

}  // namespace dori_ui::scroll
