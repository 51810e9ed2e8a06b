#pragma once
// The watch on the locker's files: another program changing the equipped
// cosmetics (or the capes folder) shows on Home within a second.

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::home_player {

// Starts the "dori-locker-watch" thread, once per run.
void install_locker_watch(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::home_player
