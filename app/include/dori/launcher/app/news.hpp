#pragma once
// The news feed: its refresh and the News dot.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// Fetches the news feed on a background task (with the News page).
void refresh_news(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
