#include "dori/core/installed_assets.hpp"

#include <mutex>

#include "dori/core/env.hpp"
#include "dori/core/files.hpp"
#include "dori/core/gson.hpp"
#include "record_io.hpp"

namespace dori_core::instance {
namespace {

// One lock for every read-modify-write of the record files, all profiles
// and kinds.
std::mutex g_records_mutex;

using Field = record_io::Field<InstalledAsset, std::optional<std::string>>;
const Field kFields[] = {
    {"projectId", &InstalledAsset::project_id},   {"versionId", &InstalledAsset::version_id},
    {"filename", &InstalledAsset::filename},      {"title", &InstalledAsset::title},
    {"description", &InstalledAsset::description}, {"iconUrl", &InstalledAsset::icon_url},
    {"versionNumber", &InstalledAsset::version_number}, {"projectType", &InstalledAsset::project_type},
};

const char* record_file_name(ContentKind kind) {
  switch (kind) {
    case ContentKind::Mod: return "installed-mods.json";
    case ContentKind::ResourcePack: return "installed-resourcepacks.json";
    case ContentKind::ShaderPack: return "installed-shaderpacks.json";
  }
  return "installed-mods.json";
}

bool read_assets(Json v, std::vector<InstalledAsset>& out) {
  if (!v.is_array()) return false;
  record_io::drop_null_members(v);
  for (const auto& e : v) {
    if (e.is_null()) continue;
    InstalledAsset a;
    if (!record_io::read_object(e, a, kFields)) return false;
    out.push_back(std::move(a));
  }
  return true;
}

// The record's file is in the folder as named, switched off (".disabled"
// added) or switched back on. Only plain file names are looked up, so a
// record never probes outside its folder.
bool file_present(const std::filesystem::path& folder, const std::optional<std::string>& filename) {
  if (!filename) return false;
  static const std::string kDisabled = ".disabled";
  std::vector<std::string> names = {*filename, *filename + kDisabled};
  if (filename->size() >= kDisabled.size() && filename->ends_with(kDisabled))
    names.push_back(filename->substr(0, filename->size() - kDisabled.size()));
  std::error_code ec;
  for (const auto& name : names)
    if (is_valid_id(name) && std::filesystem::exists(folder / name, ec)) return true;
  return false;
}

}  // namespace

std::filesystem::path installed_assets_path(const std::filesystem::path& data_dir, const std::string& profile_id,
                                            ContentKind kind) {
  return dir(data_dir, profile_id) / record_file_name(kind);
}

std::vector<InstalledAsset> read_installed_assets(const std::filesystem::path& data_dir, const std::string& profile_id,
                                                  ContentKind kind) {
  if (!is_valid_id(profile_id)) return {};
  auto bytes = files::read_file(installed_assets_path(data_dir, profile_id, kind));
  if (!bytes) return {};
  Json v;
  std::vector<InstalledAsset> assets;
  if (!gson::parse_strict(*bytes, v) || !read_assets(std::move(v), assets)) return {};
  auto folder = content_dir(kind, data_dir, profile_id);
  std::erase_if(assets, [&](const InstalledAsset& a) { return !file_present(folder, a.filename); });
  return assets;
}

dori::Status write_installed_assets(const std::filesystem::path& data_dir, const std::string& profile_id,
                                    ContentKind kind, const std::vector<InstalledAsset>& assets) {
  if (!is_valid_id(profile_id)) return dori::Error("\"" + profile_id + "\" is not a usable profile id");
  return gson::write_json_file(installed_assets_path(data_dir, profile_id, kind),
                               record_io::write_array(assets, kFields));
}

dori::Status record_installed_asset(const std::filesystem::path& data_dir, const std::string& profile_id,
                                    ContentKind kind, InstalledAsset asset) {
  std::lock_guard lock(g_records_mutex);
  auto assets = read_installed_assets(data_dir, profile_id, kind);
  std::erase_if(assets, [&](const InstalledAsset& a) { return a.filename == asset.filename; });
  assets.push_back(std::move(asset));
  return write_installed_assets(data_dir, profile_id, kind, assets);
}

dori::Status forget_installed_asset(const std::filesystem::path& data_dir, const std::string& profile_id,
                                    ContentKind kind, const std::string& file_name) {
  std::lock_guard lock(g_records_mutex);
  auto assets = read_installed_assets(data_dir, profile_id, kind);
  auto removed = std::erase_if(assets, [&](const InstalledAsset& a) { return a.filename == file_name; });
  if (removed == 0) return dori::ok();
  return write_installed_assets(data_dir, profile_id, kind, assets);
}

dori::Status record_installed_asset(const Env& env, const std::string& profile_id, ContentKind kind,
                                    InstalledAsset asset) {
  return record_installed_asset(env.data_dir, profile_id, kind, std::move(asset));
}

dori::Status forget_installed_asset(const Env& env, const std::string& profile_id, ContentKind kind,
                                    const std::string& file_name) {
  return forget_installed_asset(env.data_dir, profile_id, kind, file_name);
}

}  // namespace dori_core::instance
