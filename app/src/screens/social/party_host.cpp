/*
 * Defines an install with an empty body, so calling it changes nothing.
 */
#include "dori/launcher/screens/social/party_host.hpp"

namespace dori_launcher::screens::social::party_host {

void install(const app::AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::screens::social::party_host
