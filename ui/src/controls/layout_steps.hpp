#pragma once
// The control layouts behind Ui::layout_control.

#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::controls {

// The node's content box: x, y, width and height inside its insets.
layout::Area content_box(ui::Ui& ui, node::NodeId id);
// The size a control's part prefers along the axis (0 width, 1 height),
// snapped up as the control snaps.
double pref(ui::Ui& ui, node::NodeId control, node::NodeId part, int axis);
// Clips the node to a rectangle of that size at its origin (made once).
void clip_to(ui::Ui& ui, node::NodeId id, double width, double height);

void layout_titled_pane(ui::Ui& ui, node::NodeId pane);
void layout_tab_pane(ui::Ui& ui, node::NodeId pane);
void layout_list_view(ui::Ui& ui, node::NodeId list);
void layout_scroll_pane(ui::Ui& ui, node::NodeId pane);
// Moves a ScrollPane's content holder by the scroll values and copies the
// values into its bars.
void apply_scroll(ui::Ui& ui, node::NodeId pane);

// A scroll bar's range; when it changed the bar is laid out again and repainted.
void set_bar_range(ui::Ui& ui, node::NodeId bar, double min, double max, double visible_amount);
// A scroll bar's value set by its owner's layout: the thumb moves and value
// changed fires when it changed.
void set_bar_value(ui::Ui& ui, node::NodeId bar, double value);

}  // namespace dori_ui::controls
