#include "dori/launcher/app/coins.hpp"

namespace dori_launcher::app {

void refresh_coins(const AppPtr&, dori_ui::ui::Ui&) {}

}  // namespace dori_launcher::app
