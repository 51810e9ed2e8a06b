#include "dori/launcher/app/setup.hpp"

namespace dori_launcher::app {

void install_listeners(const AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::app
