// What the flow card uses of parts not built yet.

#include "dori/launcher/screens/home/flow_card.hpp"

namespace dori_launcher::screens::home {

// The backdrop shows no pictures until the glass scenes come.
void show_backdrop_picture(dori_ui::ui::Ui&, NodeId, NodeId) {}

}  // namespace dori_launcher::screens::home
