#include "dori/core/data/badges.hpp"

#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/json.hpp"

namespace dori_core::data::badges {

namespace fs = std::filesystem;

namespace {

fs::path og_path(const fs::path& data_dir) { return data_dir / "config" / "og-badge.json"; }

Json read_og(const fs::path& data_dir) {
  auto bytes = files::read_file(og_path(data_dir));
  if (!bytes) return Json::object();
  auto parsed = parse_json(*bytes);
  return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

bool member_true(const fs::path& data_dir, const char* key) {
  const Json og = read_og(data_dir);
  auto it = og.find(key);
  return it != og.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

bool og_eligible(const fs::path& data_dir) { return member_true(data_dir, "eligible"); }

bool og_thanked(const fs::path& data_dir) { return member_true(data_dir, "thanked"); }

dori::Status save_og(const fs::path& data_dir, const std::string& key, bool value) {
  files::PathLock lock(og_path(data_dir));
  Json og = read_og(data_dir);
  og[key] = value;
  return gson::write_json_file(og_path(data_dir), og);
}

}  // namespace dori_core::data::badges
