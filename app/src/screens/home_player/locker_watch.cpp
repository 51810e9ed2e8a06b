/*
 * Installs no watch: the call returns without touching its arguments.
 */
#include "dori/launcher/screens/home_player/locker_watch.hpp"

namespace dori_launcher::screens::home_player {

void install_locker_watch(const app::AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::home_player
