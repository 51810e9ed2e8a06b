#pragma once
// The dialog that installs a launcher update.

#include "dori/system/update_service/update_service.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::update_dialog {

// Opens the dialog for the release.
void show(dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release);

}  // namespace dori_launcher::screens::update_dialog
