/*
 * Switches off jars in a mods folder that hold classes of other clients and returns the names of
 * those it switched off. A folder that cannot be opened gives an empty list, and a jar whose
 * rename fails is left out of the list.
 */
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/json.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/utf8.hpp"

namespace dori_core::mods {
namespace {

// ["a.jar", "b.jar"]
std::string quoted_list(const std::vector<std::string>& names) {
  std::string out = "[";
  for (const std::string& name : names) {
    // The bracket alone has size 1, so a larger size means a name is already there and needs a
    // separator.
    if (out.size() > 1) out += ", ";
    out += Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return out + "]";
}

}  // namespace

std::vector<std::string> disable_other_clients_mods(const fs::path& mods_dir) {
  std::vector<std::string> disabled;
  auto mods = folder_io::open_last_step(mods_dir, false);
  if (!mods) return disabled;
  files::DirEntries entries(folder_io::path_of(mods->get()));
  while (auto entry = entries.next()) {
    const std::string& raw = entry->file_name;
    // The converted name serves the suffix test, the log and the result; file access keeps the raw
    // name, which may hold invalid UTF-8.
    const std::string name = dori::utf8::lossy(raw);
    if (!name.ends_with(".jar")) continue;
    // Only regular files are opened; a link is left as it is.
    const auto st = folder_io::stat_at(mods->get(), raw, false);
    if (!st || !S_ISREG(st->st_mode) || !modinfo::has_other_client_classes(folder_io::path_of(mods->get()) / raw)) continue;
    if (switch_file(mods_dir, raw, false)) disabled.push_back(name);
  }
  if (!disabled.empty()) {
    log_info("Turned off other clients' internal mods (they crash outside their own launcher): " +
             quoted_list(disabled));
  }
  return disabled;
}

}  // namespace dori_core::mods
