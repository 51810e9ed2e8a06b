/*
 * Keeps three yes/no flags in config/og-badge.json: the readers load the file for each question,
 * and save_og rewrites it with one flag changed.
 */
#include "dori/core/data/badges.hpp"

#include "dori/core/data/json.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/json_file.hpp"

namespace dori_core::data::badges {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeys[] = {"use", "eligible", "thanked"};

fs::path og_path(const fs::path& data_dir) { return data_dir / "config" / "og-badge.json"; }

// A missing key counts as false, as does a value that json::is_true turns down.
bool flag(const Json& og, const char* key) {
  auto it = og.find(key);
  return it != og.end() && json::is_true(*it);
}

}  // namespace

bool og_in_use(const fs::path& data_dir) { return flag(settings::read_json_file(og_path(data_dir)), "use"); }

bool og_eligible(const fs::path& data_dir) { return flag(settings::read_json_file(og_path(data_dir)), "eligible"); }

bool og_thanked(const fs::path& data_dir) { return flag(settings::read_json_file(og_path(data_dir)), "thanked"); }

bool og_worn(const fs::path& data_dir) {
  // Loaded once, so both flags come from the same state of the file.
  const Json og = settings::read_json_file(og_path(data_dir));
  return flag(og, "eligible") && flag(og, "use");
}

dori::Status save_og(const fs::path& data_dir, const std::string& key, bool value) {
  const fs::path path = og_path(data_dir);
  // Held from the read to the write, so that two saves of different flags do not undo each other.
  files::PathLock lock(path);
  const Json old = settings::read_json_file(path);
  Json og = Json::object();
  // Keys outside kKeys are not carried over. The new value is set after this copy and so replaces
  // the old one.
  for (const char* k : kKeys) og[k] = flag(old, k);
  og[key] = value;
  return settings::write_json_file(path, gson::to_json_string(og));
}

}  // namespace dori_core::data::badges
