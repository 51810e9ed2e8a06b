#pragma once
// Launcher and client-mod updates.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// Checks for a launcher release and client mod builds on a background
// task (the update flow comes with the settings page).
void check_for_updates(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
