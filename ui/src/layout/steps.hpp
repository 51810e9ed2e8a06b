#pragma once
// The container steps of layout_node that have no operation of their own
// on the Ui.

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::layout {

void layout_stack_pane(ui::Ui& ui, node::NodeId pane);
void layout_flow_pane(ui::Ui& ui, node::NodeId pane);
void layout_grid_pane(ui::Ui& ui, node::NodeId grid);
void layout_border_pane(ui::Ui& ui, node::NodeId pane);
void layout_text_flow_children(ui::Ui& ui, node::NodeId flow);

}  // namespace dori_ui::layout
