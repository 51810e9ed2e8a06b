#include "dori/launcher/screens/customize.hpp"

namespace dori_launcher::screens::customize {

bool screens_look_chosen() { return true; }

bool menu_theme_chosen() { return true; }

void offer_menu_look(dori_ui::ui::Ui&) {}

void migrate_settings(const app::AppPtr&) {}

}  // namespace dori_launcher::screens::customize
