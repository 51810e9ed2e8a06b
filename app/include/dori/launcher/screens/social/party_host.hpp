#pragma once
// Party hosting's UI-thread state and its listeners on the social client.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::social::party_host {

// Creates the state and registers the listeners (with the party screens).
void install(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::social::party_host
