/*
 * Keeps a JSON list of installed content for each profile and content kind, in the profile's own
 * folder. Normal reads load the list and then drop the records whose file is no longer in the
 * content folder. Changes hold a lock on the list's path while they read the list, edit it in
 * memory and write it back whole. Recording starts from the filtered list, so it also clears out
 * stale records, while forgetting works on the full one.
 */
#include "dori/core/instance/installed_assets.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/trusted_files.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::instance {
namespace {

// A list far above any real profile's; larger files are not read.
constexpr std::size_t kMaxListBytes = 32u << 20;

using AssetField = record_io::Field<InstalledAsset, std::optional<std::string>>;
// Reading and writing share this table, so a field added here is handled in both directions.
const AssetField kAssetFields[] = {
    {"projectId", &InstalledAsset::project_id},   {"versionId", &InstalledAsset::version_id},
    {"filename", &InstalledAsset::filename},      {"title", &InstalledAsset::title},
    {"description", &InstalledAsset::description}, {"iconUrl", &InstalledAsset::icon_url},
    {"versionNumber", &InstalledAsset::version_number}, {"projectType", &InstalledAsset::project_type},
};

// These names are what is looked up on disk; with one changed, lists already written under the old
// name would no longer be found. A value outside the enum gets the mods list.
const char* list_file_name(ContentKind kind) {
  switch (kind) {
    case ContentKind::Mod: return "installed-mods.json";
    case ContentKind::ResourcePack: return "installed-resourcepacks.json";
    case ContentKind::ShaderPack: return "installed-shaderpacks.json";
  }
  return "installed-mods.json";
}

// Null members count as missing at any depth, so none is kept or written back.
bool read_assets(Json& v, std::vector<InstalledAsset>& out) {
  record_io::drop_null_members(v);
  return record_io::read_array_dropping_nulls(v, out, kAssetFields);
}

// The game's folder: a file or a folder (a pack may be one) counts, a link
// in its place is never followed.
bool entry_exists(int folder, const std::string& name) {
  if (!is_valid_id(name)) return false;
  const std::optional<struct stat> st = folder_io::stat_at(folder, name, false);
  return st && (S_ISREG(st->st_mode) || S_ISDIR(st->st_mode));
}

// A record counts as present under its name with or without the suffix. "a.jar" is found as
// "a.jar" or "a.jar.disabled", and a record of "a.jar.disabled" is also found as "a.jar". A record
// with no filename is never present.
bool file_present(int folder, const std::optional<std::string>& filename) {
  if (!filename) return false;
  static constexpr std::string_view kDisabled = ".disabled";
  if (entry_exists(folder, *filename) || entry_exists(folder, *filename + std::string(kDisabled))) return true;
  return filename->ends_with(kDisabled) &&
         entry_exists(folder, filename->substr(0, filename->size() - kDisabled.size()));
}

// Every record of the file, present or not; empty when it can't be read.
std::vector<InstalledAsset> read_all_assets(const std::filesystem::path& data_dir, const std::string& profile_id,
                                            ContentKind kind) {
  if (!is_valid_id(profile_id)) return {};
  auto bytes = trusted_files::read(dir(data_dir, profile_id), list_file_name(kind), kMaxListBytes);
  if (!bytes) return {};
  auto assets = record_io::parse_record<std::vector<InstalledAsset>>(*bytes, read_assets);
  if (!assets) return {};
  return std::move(*assets);
}

// The functions that change a list report a bad id through this, while reading answers it with an
// empty list. It has to run before the id becomes part of a path.
dori::Status usable_profile_id(const std::string& id) {
  if (is_valid_id(id)) return dori::ok();
  return dori::Error("\"" + id + "\" is not a usable profile id");
}

}  // namespace

std::filesystem::path installed_assets_file(const std::filesystem::path& data_dir, const std::string& profile_id,
                                            ContentKind kind) {
  return dir(data_dir, profile_id) / list_file_name(kind);
}

// The folder is opened once and each name is looked up in that handle, so all checks see the same
// folder. A folder that cannot be opened gives an empty list, not an error.
std::vector<InstalledAsset> keep_present_assets(std::vector<InstalledAsset> assets,
                                                const std::filesystem::path& content_folder) {
  // A link in the folder's place counts as no folder: nothing outside it is looked at.
  auto folder = folder_io::open_last_step(content_folder, false);
  if (!folder) return {};
  std::erase_if(assets, [&](const InstalledAsset& a) { return !file_present(folder->get(), a.filename); });
  return assets;
}

std::vector<InstalledAsset> read_installed_assets(const std::filesystem::path& data_dir, const std::string& profile_id,
                                                  ContentKind kind) {
  return keep_present_assets(read_all_assets(data_dir, profile_id, kind), content_dir(kind, data_dir, profile_id));
}

// Replaces the whole list and takes no lock itself; the two functions below hold the lock around
// both their read and this write.
dori::Status write_installed_assets(const std::filesystem::path& data_dir, const std::string& profile_id,
                                    ContentKind kind, const std::vector<InstalledAsset>& assets) {
  if (auto st = usable_profile_id(profile_id); !st) return st;
  return record_io::save_trusted_record<std::vector<InstalledAsset>>(
      dir(data_dir, profile_id), list_file_name(kind), record_io::write_array(assets, kAssetFields), read_assets, kMaxListBytes);
}

// Any record with the same filename is replaced and the new one goes to the end. Names are
// compared exactly, so "a.jar" and "a.jar.disabled" are separate records here. The new record is
// added after the filtering, so its file need not exist yet, but later reads leave it out until it
// does.
dori::Status record_installed_asset(const std::filesystem::path& data_dir, const std::string& profile_id,
                                    ContentKind kind, InstalledAsset asset) {
  if (auto st = usable_profile_id(profile_id); !st) return st;
  // Taken before the read: two recordings that both started from the same old list would otherwise
  // lose one of the assets.
  files::PathLock lock(installed_assets_file(data_dir, profile_id, kind));
  auto assets = read_installed_assets(data_dir, profile_id, kind);
  std::erase_if(assets, [&](const InstalledAsset& a) { return a.filename == asset.filename; });
  assets.push_back(std::move(asset));
  return write_installed_assets(data_dir, profile_id, kind, assets);
}

dori::Status forget_installed_asset(const std::filesystem::path& data_dir, const std::string& profile_id,
                                    ContentKind kind, const std::string& file_name) {
  if (auto st = usable_profile_id(profile_id); !st) return st;
  files::PathLock lock(installed_assets_file(data_dir, profile_id, kind));
  // The file itself is usually gone already.
  auto assets = read_all_assets(data_dir, profile_id, kind);
  // A record without a filename matches no name and stays.
  auto removed = std::erase_if(assets, [&](const InstalledAsset& a) { return a.filename == file_name; });
  // With nothing removed the file is not touched. A list that could not be read is empty here and
  // ends the same way, so it is not overwritten.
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
