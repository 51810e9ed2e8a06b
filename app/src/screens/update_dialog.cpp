/*
 * Both entry points have empty bodies, so calling them leaves the UI untouched.
 */
#include "dori/launcher/screens/update_dialog.hpp"

namespace dori_launcher::screens::update_dialog {

void show(dori_ui::ui::Ui&, const dori_system::update_service::Release&, std::optional<std::string>) {}

void repair(dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::update_dialog
