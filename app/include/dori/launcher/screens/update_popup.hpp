#pragma once
// The popup that offers a downloaded launcher update.

#include "dori/system/update_service/update_service.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::update_popup {

// Whether the popup is on screen.
bool showing();
// Shows the popup for the downloaded release.
void show_ready(dori_ui::ui::Ui& ui, const dori_system::update_service::Release& release);

}  // namespace dori_launcher::screens::update_popup
