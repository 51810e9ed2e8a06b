#pragma once
// The two menu-look files of the game's client mod, read fresh on every
// question: config/menu-theme.json (the look of the mod's own menus, glass
// or classic) and config/dori-screens.json (whether nine of the game's
// standard screens use Dori's look or Minecraft's own). The changes are the
// look writer's: it reads the file, changes it and writes it back, one change
// after another in the order they were asked for.

#include <functional>
#include <optional>

#include "dori/core/json.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

// Told on the UI thread, once a change is written, whether the file holds it.
using Written = std::function<void(dori_ui::ui::Ui&, bool stored)>;

dori_core::Json load_menu_theme();
// True only for a stored truth value true under "chosen".
bool menu_theme_chosen();
// True only for a text "classic" under "theme" (trimmed, any ASCII case).
bool menu_theme_is_classic();
// Stores the look of the mod's own menus: "theme" "classic" or "glass", then
// "chosen" true, compact, other members kept in place. A failure is logged
// ("Couldn't save the menu look: {}").
void save_menu_theme(dori_ui::ui::Ui& ui, bool classic, Written written = {});
// The same with the look the file holds, unless one is chosen there.
void mark_menu_theme_chosen(dori_ui::ui::Ui& ui);

dori_core::Json load_screens_look();
// Sets the nine screen keys to `dori_look`, then "chosen" true, written
// pretty; a failure is logged ("Couldn't save the menu style: {}").
void set_menu_look(dori_ui::ui::Ui& ui, bool dori_look, Written written = {});
// Marks the current look as chosen unless it is; a failure is dropped.
void mark_screens_look_chosen(dori_ui::ui::Ui& ui);
// True only for a stored truth value true under "chosen".
bool screens_look_chosen();
// The truth value stored under "servers", if one is.
std::optional<bool> stored_screens_look();
// The current screens look: the stored one, true for anything else.
bool screens_look_is_dori();

}  // namespace dori_launcher::screens::customize
