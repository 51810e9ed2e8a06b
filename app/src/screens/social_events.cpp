/*
 * Supplies an install that takes the app and the UI and does nothing.
 */
#include "dori/launcher/screens/social_events.hpp"

namespace dori_launcher::screens::social_events {

void install(const app::AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::social_events
