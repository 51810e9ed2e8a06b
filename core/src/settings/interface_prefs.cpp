/*
 * Loads and saves the interface switches as a small JSON record, and reads the choice of
 * screenshots folder from a second file. One field table serves both reading and writing, so a key
 * can't differ between the two.
 */
#include "dori/core/settings/interface_prefs.hpp"

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::settings {
namespace {

namespace fs = std::filesystem;

using PrefsField = record_io::Field<InterfacePrefs, bool>;
const PrefsField kPrefsFields[] = {
    {"sounds", &InterfacePrefs::sounds},
    {"titleMusic", &InterfacePrefs::title_music},
    {"guides", &InterfacePrefs::guides},
};

bool read_prefs(const Json& v, InterfacePrefs& out) { return record_io::read_object(v, out, kPrefsFields); }

fs::path prefs_path(const fs::path& data_dir) { return data_dir / "config" / "interface.json"; }

}  // namespace

InterfacePrefs InterfacePrefs::load(const fs::path& data_dir) {
  // When no record can be loaded, the caller gets the defaults and isn't told.
  return record_io::load_record<InterfacePrefs>(prefs_path(data_dir), read_prefs).value_or(InterfacePrefs{});
}

void InterfacePrefs::save(const fs::path& data_dir, const InterfacePrefs& prefs) {
  (void)record_io::save_record<InterfacePrefs>(prefs_path(data_dir), record_io::write_object(prefs, kPrefsFields), 0666,
                                               read_prefs);
}

bool uses_minecraft_screenshots_folder(const fs::path& data_dir) {
  Json v = read_json_file(data_dir / "config" / "screenshots.json");
  auto it = v.find("folder");
  if (it == v.end()) return true;
  auto text = modinfo::value_to_text(*it);
  // Only the text "instance" turns this off; a missing file, a missing key or another value gives
  // true.
  return !text || *text != "instance";
}

}  // namespace dori_core::settings
