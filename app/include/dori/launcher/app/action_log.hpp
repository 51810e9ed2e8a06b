#pragma once
// The detailed action log of tester builds.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// Logs the window's actions in detail (with the tester tools).
void log_window_actions(dori_ui::ui::Ui& ui, std::size_t window);

}  // namespace dori_launcher::app
