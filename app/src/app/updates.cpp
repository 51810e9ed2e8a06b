#include "dori/launcher/app/updates.hpp"

namespace dori_launcher::app {

void check_for_updates(const AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::app
