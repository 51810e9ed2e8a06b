#pragma once
// The dialog that installs a launcher update.

#include <optional>
#include <string>

#include "dori/system/update_service/update_service.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::update_dialog {

// Opens the dialog for the release; `message` is the service's word on a
// required update.
void show(dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release,
          std::optional<std::string> message = std::nullopt);

// The dialog that repairs the launcher's mods or the whole launcher.
void repair(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::update_dialog
