#pragma once
// The Customize page's settings that the start asks about.

#include <string_view>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::customize {

// Whether a menu look (config/dori-screens.json) and an in-game menu theme
// (config/menu-theme.json) were chosen; until the Customize page exists
// both count as chosen, so the start offers neither.
bool screens_look_chosen();
bool menu_theme_chosen();
// Saves the in-game menu look (1 Dori menus, 0 Minecraft menus); it comes
// with the Customize page.
void set_menu_look(int look);
// "New: Dori menus everywhere": the offer to choose the menu look.
void offer_menu_look(dori_ui::ui::Ui& ui);
// Brings config/screens.json up to the current format (with its reader).
void migrate_settings(const app::AppPtr& app);

}  // namespace dori_launcher::screens::customize

namespace dori_launcher::screens::customize_file {

// Saves the menu theme (0 Glass, 1 Classic); it comes with the Customize
// page.
void save_menu_theme(int theme);

}  // namespace dori_launcher::screens::customize_file
