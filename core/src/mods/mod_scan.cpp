/*
 * Reads the mods of a folder and answers whether a given version of one mod id suits them.
 * scan_regular_mods turns the jars into records, and version_suits then puts each switched-on
 * mod's depends and breaks entries, nested jars included, to the version. open_content_file is
 * separate from that path: it opens a single file and hands it out together with its folder's
 * descriptor.
 */
#include "dori/core/mods/mod_scan.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "dori/core/folder_io.hpp"
#include "dori/core/mods/version_compare.hpp"

namespace dori_core::mods {

namespace fs = std::filesystem;

namespace {

// The value stored under `id` in a map of the record; null when absent.
const Json* entry(const Json& map, std::string_view id) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(std::string(id));
  return it == map.end() ? nullptr : &*it;
}

// The strings of a list are alternatives, so one match is enough. Elements that are not strings
// are passed over, and an empty list matches nothing, which is why the callers settle the empty
// case themselves.
bool any_string_matches(const Json& list, std::string_view version) {
  return std::any_of(list.begin(), list.end(), [&](const Json& element) {
    return element.is_string() && version_matches(element.get_ref<const std::string&>(), version);
  });
}

// A `breaks` value: an empty list and any value other than a string or a
// list break every version.
bool breaks_entry(const Json& value, std::string_view version) {
  if (value.is_string()) return version_matches(value.get_ref<const std::string&>(), version);
  if (value.is_array()) return value.empty() || any_string_matches(value, version);
  return true;
}

bool is_jar_name(const std::string& name) { return name.ends_with(".jar") || name.ends_with(".jar.disabled"); }

}  // namespace

// The mirror image of breaks_entry: where no usable condition is given, every version is accepted.
// So [] and an object accept all versions, while [5], a list that is not empty but holds no
// string, accepts none.
bool dependency_accepts(const Json& value, std::string_view version) {
  if (value.is_string()) return version_matches(value.get_ref<const std::string&>(), version);
  if (value.is_array() && !value.empty()) return any_string_matches(value, version);
  return true;
}

std::filesystem::path ContentFile::path() const { return folder_io::path_of(file.get()); }

std::optional<ContentFile> open_content_file(const fs::path& path) {
  auto folder = folder_io::open_last_step(path.parent_path(), false);
  if (!folder) return std::nullopt;
  std::string name = path.filename().native();
  // Opening a FIFO for reading would otherwise wait for a writer. With O_NONBLOCK the open returns
  // at once, and the fstat below turns away whatever is not a regular file.
  auto file = folder_io::open_beneath(folder->get(), name, O_RDONLY | O_NONBLOCK);
  struct stat st{};
  if (!file || ::fstat(file->get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return ContentFile{std::move(*folder), std::move(*file), std::move(name)};
}

std::vector<modinfo::ModInfoPtr> scan_regular_mods(const fs::path& folder) {
  // The folder may be the game's: it is opened once, never through a link,
  // and each jar is opened beneath it.
  auto opened = folder_io::open_last_step(folder, false);
  if (!opened) return {};
  std::vector<std::string> names = folder_io::names(opened->get());
  // Directory order is arbitrary; sorting gives the same list of mods for the same folder content.
  std::sort(names.begin(), names.end());
  std::vector<modinfo::ModInfoPtr> mods;
  for (const std::string& name : names) {
    if (!is_jar_name(name)) continue;
    if (auto mod = modinfo::read_regular_jar_at(opened->get(), name, folder / name, name.ends_with(".jar"))) {
      mods.push_back(std::move(mod));
    }
  }
  return mods;
}

// Appends without clearing `out`, so values from the mod and from its nested jars, at any depth,
// end up side by side. A caller that reuses the vector clears it first.
void depends_on(const modinfo::ModInfo& mod, std::string_view id, std::vector<Json>& out) {
  if (const Json* value = entry(mod.depends, id)) out.push_back(*value);
  for (const modinfo::ModInfo& nested : mod.nested) depends_on(nested, id, out);
}

bool breaks_version(const modinfo::ModInfo& mod, std::string_view id, std::string_view version) {
  if (const Json* value = entry(mod.breaks, id); value && breaks_entry(*value, version)) return true;
  return std::any_of(mod.nested.begin(), mod.nested.end(),
                     [&](const modinfo::ModInfo& nested) { return breaks_version(nested, id, version); });
}

// Every depends value found for the id must accept the version, and no breaks entry may match it.
// Switched-off mods have no say, and mods that never mention the id do not object, so an empty
// list suits any version.
bool version_suits(const std::vector<modinfo::ModInfoPtr>& mods, std::string_view id, std::string_view version) {
  std::vector<Json> depends;
  for (const modinfo::ModInfoPtr& mod : mods) {
    if (!mod->enabled) continue;
    depends.clear();
    depends_on(*mod, id, depends);
    for (const Json& value : depends) {
      if (!dependency_accepts(value, version)) return false;
    }
    if (breaks_version(*mod, id, version)) return false;
  }
  return true;
}

// A folder that cannot be opened scans as empty and therefore suits every version.
bool version_suits_mods(const fs::path& folder, std::string_view id, std::string_view version) {
  return version_suits(scan_regular_mods(folder), id, version);
}

}  // namespace dori_core::mods
