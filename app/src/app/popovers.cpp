#include "dori/launcher/app/popovers.hpp"

namespace dori_launcher::app {

void account_popover(dori_ui::ui::Ui&, dori_ui::node::NodeId) {}

void notifications_popover(dori_ui::ui::Ui&, dori_ui::node::NodeId) {}

}  // namespace dori_launcher::app
