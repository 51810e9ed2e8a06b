#include "dori/ui/glass/glass.hpp"

namespace dori_ui::glass {

void refresh_glass(ui::Ui&, node::NodeId) {}

void glass_panel(ui::Ui&, node::NodeId, double) {}

}  // namespace dori_ui::glass
