#pragma once
// The layer the tester popups show in over the main window, and their
// "Open Testing" action.

#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::tester::popups {

using dori_ui::node::NodeId;

// Shows the card, at most `max_width` wide, on a dimmed layer that is the
// main window root's last child; the layer (removing it closes the popup).
NodeId show_popup(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId card, double max_width);
// Closes the popup of `layer`, opens the tester window and brings it forward.
void open_testing(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId layer);

}  // namespace dori_launcher::screens::tester::popups
