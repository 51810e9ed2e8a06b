/*
 * Reads the mod id out of a Fabric jar, on disk or held in memory, and turns relative text paths
 * into paths under a base folder. Both jar readers end in the same check, so a missing id and one
 * that is not text both come back as no id. Joining splits the text first and gives up if any part
 * is refused, so the base is never extended halfway.
 */
#include <zip.h>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modpack/modpack.hpp"
#include "modinfo/mod_jar.hpp"
#include "zip_reader.hpp"

namespace dori_core::modpack {

namespace {

std::optional<std::string> id_in(const std::optional<Json>& mod_json) {
  if (!mod_json || !mod_json->is_object()) return std::nullopt;
  const auto id = mod_json->find("id");
  if (id == mod_json->end() || !id->is_string()) return std::nullopt;
  return id->get<std::string>();
}

}  // namespace

std::optional<std::string> jar_mod_id(const fs::path& jar) { return id_in(modinfo::read_fabric_mod_value(jar)); }

std::optional<std::string> jar_mod_id(std::string_view jar_bytes) {
  const auto archive = zip_reader::open_bytes(jar_bytes);
  if (!archive) return std::nullopt;
  const auto text = modinfo::jar::read_utf8_entry(archive->get(), "fabric.mod.json");
  if (!text) return std::nullopt;
  return id_in(modinfo::parse_json_lenient(*text));
}

std::optional<std::vector<std::string>> plain_parts(std::string_view relative) {
  if (relative.empty() || zip_reader::is_foreign_name(relative)) return std::nullopt;
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t slash = relative.find('/');
    const std::string_view part = relative.substr(0, slash);
    // An empty part comes from a leading, doubled or trailing slash, so "a//b" and "mods/" are
    // refused while "mods/a.jar" gives "mods" and "a.jar".
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    parts.emplace_back(part);
    if (slash == std::string_view::npos) return parts;
    relative.remove_prefix(slash + 1);
  }
}

std::optional<fs::path> safe_join(const fs::path& base, std::string_view relative) {
  const auto parts = plain_parts(relative);
  if (!parts) return std::nullopt;
  fs::path out = base;
  for (const std::string& part : *parts) out /= part;
  return out;
}

// The suffix goes after the whole native path, so "a.jar" becomes "a.jar.disabled" and keeps its
// old extension inside the name.
fs::path disabled_path(const fs::path& path) { return fs::path(path.native() + ".disabled"); }

}  // namespace dori_core::modpack
