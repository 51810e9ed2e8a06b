#pragma once
// A progress fill that covers the same fraction of its track as a progress
// node's value, also while the track is resized.

#include "dori/ui/node/node.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// The track's width (a Canvas's own width, else its laid-out width; 0 when
// gone) times the indicator's progress limited to 0..1 (0 when it is gone or
// not a progress node).
double progress_fill_width(dori_ui::ui::Ui& ui, dori_ui::node::NodeId track, dori_ui::node::NodeId indicator);
// The handler that gives the fill that width as its maximum and preferred
// width, each only when it differs, asking for layout on a change.
dori_ui::node::ChangeCallback progress_fill_follower(dori_ui::node::NodeId track, dori_ui::node::NodeId indicator,
                                                     dori_ui::node::NodeId fill);
// Registers the follower on the track's width and the indicator's value.
void follow_progress(dori_ui::ui::Ui& ui, dori_ui::node::NodeId track, dori_ui::node::NodeId indicator,
                     dori_ui::node::NodeId fill);

}  // namespace dori_launcher::widgets
