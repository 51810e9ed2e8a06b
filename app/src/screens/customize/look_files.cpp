#include "dori/launcher/screens/customize/look_files.hpp"

#include <string_view>

#include "dori/ascii.hpp"
#include "dori/core/files/text.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/customize/file/look_files.hpp"

namespace dori_launcher::screens::customize {

namespace fs = std::filesystem;
using dori_core::Json;

namespace {

const fs::path kMenuTheme = fs::path("config") / "menu-theme.json";
const fs::path kScreensLook = fs::path("config") / "dori-screens.json";

bool stored_true(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

fs::path menu_theme_path() { return app::data_root() / kMenuTheme; }

Json load_menu_theme() { return customize_file::read_object(app::data_root(), kMenuTheme); }

bool menu_theme_chosen() { return stored_true(load_menu_theme(), "chosen"); }

bool menu_theme_is_classic() {
  const Json object = load_menu_theme();
  const auto it = object.find("theme");
  return it != object.end() && it->is_string() &&
         dori::ascii::equal_ignoring_case(dori_core::files::trim_java(it->get_ref<const std::string&>()), "classic");
}

fs::path screens_look_path() { return app::data_root() / kScreensLook; }

Json load_screens_look() { return customize_file::read_object(app::data_root(), kScreensLook); }

dori::Status save_screens_look(const Json& object) {
  return customize_file::write_through_temp(screens_look_path(), "dori-screens.json.tmp",
                                            customize_file::pretty_text(object));
}

void set_menu_look(bool dori_look) {
  Json object = load_screens_look();
  for (const char* key :
       {"advancements", "controls", "statistics", "resourcePacks", "title", "pause", "servers", "worlds", "dialogs"}) {
    object[key] = dori_look;
  }
  object["chosen"] = true;
  if (auto saved = save_screens_look(object); !saved) log_info("Couldn't save the menu style: " + saved.error().text());
}

void mark_screens_look_chosen() {
  Json object = load_screens_look();
  object["chosen"] = true;
  (void)save_screens_look(object);
}

bool screens_look_chosen() { return stored_true(load_screens_look(), "chosen"); }

std::optional<bool> stored_screens_look() {
  const Json object = load_screens_look();
  const auto it = object.find("servers");
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

bool screens_look_is_dori() { return stored_screens_look().value_or(true); }

}  // namespace dori_launcher::screens::customize
