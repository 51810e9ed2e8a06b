#include "dori/launcher/app/crash_offer.hpp"

namespace dori_launcher::app {

void offer_previous_crash(const AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::app
