#pragma once
// The two menu-look files of the game's client mod, read fresh on every
// question: config/menu-theme.json (the look of the mod's own menus, glass
// or classic) and config/dori-screens.json (whether nine of the game's
// standard screens use Dori's look or Minecraft's own).

#include <filesystem>
#include <optional>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::customize {

std::filesystem::path menu_theme_path();
dori_core::Json load_menu_theme();
// True only for a stored truth value true under "chosen".
bool menu_theme_chosen();
// True only for a text "classic" under "theme" (trimmed, any ASCII case).
bool menu_theme_is_classic();

std::filesystem::path screens_look_path();
dori_core::Json load_screens_look();
// Writes the object pretty through "dori-screens.json.tmp", creating the
// folder first.
dori::Status save_screens_look(const dori_core::Json& object);
// Sets the nine screen keys to `dori_look`, then "chosen" true; a failure
// is logged ("Couldn't save the menu style: {}").
void set_menu_look(bool dori_look);
// Marks the current look as chosen; a failure is dropped.
void mark_screens_look_chosen();
// True only for a stored truth value true under "chosen".
bool screens_look_chosen();
// The truth value stored under "servers", if one is.
std::optional<bool> stored_screens_look();
// The current screens look: the stored one, true for anything else.
bool screens_look_is_dori();

}  // namespace dori_launcher::screens::customize
