#include "dori/core/data/server_profiles.hpp"

#include <algorithm>

#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/json.hpp"
#include "dori/core/log.hpp"

namespace dori_core::data::server_profiles {
namespace {

std::filesystem::path hidden_path(const std::filesystem::path& data_dir) {
  return data_dir / "config" / "server-warnings-hidden.json";
}

std::vector<std::string> hidden_names(const std::filesystem::path& data_dir) {
  std::vector<std::string> names;
  auto text = files::read_file(hidden_path(data_dir));
  if (!text) return names;
  auto parsed = parse_json(*text);
  if (!parsed || !parsed->is_array()) return names;
  for (const Json& entry : *parsed) {
    if (entry.is_string()) names.push_back(entry.get<std::string>());
  }
  return names;
}

}  // namespace

std::optional<ServerProfile> load(const std::filesystem::path&, const std::string&) { return std::nullopt; }

bool evaluate(const Rule&, const std::filesystem::path&, const dori_core::instance::InstalledAsset*,
              const std::optional<std::string>&, const std::optional<std::string>&) {
  return false;
}

bool hidden_warnings(const std::filesystem::path& data_dir, const std::string& name) {
  const std::vector<std::string> names = hidden_names(data_dir);
  return std::find(names.begin(), names.end(), name) != names.end();
}

void hide_warnings(const std::filesystem::path& data_dir, const std::string& name) {
  std::vector<std::string> names = hidden_names(data_dir);
  if (std::find(names.begin(), names.end(), name) != names.end()) return;
  names.push_back(name);
  if (auto st = gson::write_json_file(hidden_path(data_dir), Json(names)); !st) {
    log_info("Server warnings: couldn't save: " + st.error().full());
  }
}

}  // namespace dori_core::data::server_profiles
