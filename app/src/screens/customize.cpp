/*
 * Reports both the look and the menu theme as already chosen; the remaining functions ignore their
 * arguments and do nothing.
 */
#include "dori/launcher/screens/customize.hpp"

namespace dori_launcher::screens::customize {

bool screens_look_chosen() { return true; }

bool menu_theme_chosen() { return true; }

void set_menu_look(int) {}

void offer_menu_look(dori_ui::ui::Ui&) {}

void migrate_settings(const app::AppPtr&) {}

}  // namespace dori_launcher::screens::customize

namespace dori_launcher::screens::customize_file {

void save_menu_theme(int) {}

}  // namespace dori_launcher::screens::customize_file
