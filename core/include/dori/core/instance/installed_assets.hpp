#pragma once
// The installed-content records of a profile: where each installed mod,
// resource pack or shader pack came from in the mod catalogue.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::instance {

struct InstalledAsset {
  std::optional<std::string> project_id;
  std::optional<std::string> version_id;
  // The file's name in the content folder; records are replaced and removed by it.
  std::optional<std::string> filename;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> icon_url;
  std::optional<std::string> version_number;
  std::optional<std::string> project_type;
  // Every other member with its value, in file order.
  Json extra = Json::object();
};

// {data}/instances/{id}/installed-mods.json, installed-resourcepacks.json or
// installed-shaderpacks.json.
std::filesystem::path installed_assets_file(const std::filesystem::path& data_dir, const std::string& profile_id,
                                            ContentKind kind);

// The records whose file is in `content_folder`: as named, with ".disabled"
// appended, or without a ".disabled" the name ends with. Only plain file
// names are looked up, a file or a folder of that name counts, and a link,
// in its place or in the folder's, is never followed, so a record never
// probes outside the folder.
std::vector<InstalledAsset> keep_present_assets(std::vector<InstalledAsset> assets,
                                                const std::filesystem::path& content_folder);

// The records in file order whose file is still in the content folder
// (enabled or switched off). Never fails: any problem gives an empty list.
std::vector<InstalledAsset> read_installed_assets(const std::filesystem::path& data_dir, const std::string& profile_id,
                                                  ContentKind kind);

// Saves the kind's record file with exactly this list through
// trusted_files, under the file's lock; a file the reader cannot use is kept
// aside first. Callers that read
// the list before hold files::PathLock on installed_assets_file across both
// (record_installed_asset and forget_installed_asset do).
dori::Status write_installed_assets(const std::filesystem::path& data_dir, const std::string& profile_id,
                                    ContentKind kind, const std::vector<InstalledAsset>& assets);

// Replaces the records with the same file name by `asset`, appended last.
dori::Status record_installed_asset(const std::filesystem::path& data_dir, const std::string& profile_id,
                                    ContentKind kind, InstalledAsset asset);

// Drops the records naming `file_name`; the file is only written when one was.
dori::Status forget_installed_asset(const std::filesystem::path& data_dir, const std::string& profile_id,
                                    ContentKind kind, const std::string& file_name);

// The same two, in the launcher's data folder (the one holding instances).
dori::Status record_installed_asset(const Env& env, const std::string& profile_id, ContentKind kind,
                                    InstalledAsset asset);
dori::Status forget_installed_asset(const Env& env, const std::string& profile_id, ContentKind kind,
                                    const std::string& file_name);

}  // namespace dori_core::instance
