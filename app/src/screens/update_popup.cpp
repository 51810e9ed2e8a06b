#include "dori/launcher/screens/update_popup.hpp"

namespace dori_launcher::screens::update_popup {

bool showing() { return false; }

void show_ready(dori_ui::ui::Ui&, const dori_system::update_service::Release&) {}

}  // namespace dori_launcher::screens::update_popup
