#include "dori/ui/glass/glass.hpp"

namespace dori_ui::glass {

void refresh_glass(ui::Ui&, node::NodeId) {}

}  // namespace dori_ui::glass
