#pragma once
// The first-run offer to import from other launchers.

#include <string_view>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::onboarding {

// Scans for other launchers and starts the first-run look step (with the
// import page).
void offer(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::onboarding
