#pragma once
// The popovers the shell's buttons open.

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {

void account_popover(dori_ui::ui::Ui& ui, dori_ui::node::NodeId anchor);
void notifications_popover(dori_ui::ui::Ui& ui, dori_ui::node::NodeId anchor);

}  // namespace dori_launcher::app
