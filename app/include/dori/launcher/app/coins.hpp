#pragma once
// The top bar's coins pill.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// Refreshes the coin balance shown in the top bar (with the coins pill).
void refresh_coins(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
