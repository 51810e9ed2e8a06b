#pragma once
// Social notices shown in the window: the data folder and the listener on
// the social client's state.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::social_events {

// Keeps the data folder and registers the listener (with the friends screens).
void install(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::social_events
