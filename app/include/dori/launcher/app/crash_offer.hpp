#pragma once
// The offer to report the previous run's native crash.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// Offers the report when the previous run crashed (with the crash report).
void offer_previous_crash(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
