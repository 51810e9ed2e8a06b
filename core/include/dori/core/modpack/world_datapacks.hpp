#pragma once
// The catalogue data packs the launcher installed into one world, kept in
// ".dori-datapacks.json" inside the world's "datapacks" folder.
//
// Every call takes that folder, `{profile}/saves/{world}/datapacks`. The
// game owns the saves and world folders, so no link from the profile folder
// down to the list is followed, for reading or writing; a folder of another
// shape is reached as its caller names it and only the list itself is
// never a link.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::modpack {

// The list's file name inside a world's datapacks folder.
inline constexpr const char* kWorldDatapacksFile = ".dori-datapacks.json";

struct DatapackAsset {
  std::optional<std::string> project_id;
  std::optional<std::string> version_id;
  // The pack's file name in the world's data pack folder.
  std::optional<std::string> filename;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> icon_url;
  std::optional<std::string> version_number;
  // Every other member with its value, in file order; written back as read.
  Json extra = Json::object();
};

// Opens the datapacks folder as described above; with `create` the missing
// folders are made.
dori::Result<dori::UniqueFd> open_world_datapacks(const std::filesystem::path& datapacks_dir, bool create);

// The folder's records in file order. Never fails: a missing or damaged
// list gives an empty one. The data pack files themselves are not looked at.
std::vector<DatapackAsset> read_world_datapacks(const std::filesystem::path& datapacks_dir);

// Replaces the list with exactly `assets`, creating the folder when missing,
// through a temporary file renamed over the list under the file's lock. A
// list the reader cannot use is moved aside first.
dori::Status write_world_datapacks(const std::filesystem::path& datapacks_dir, const std::vector<DatapackAsset>& assets);

// Under the list's lock, so that two changes never undo each other: drops
// the records of the asset's file name (an asset without one drops none) and
// appends the asset.
dori::Status record_world_datapack(const std::filesystem::path& datapacks_dir, DatapackAsset asset);

// Under the list's lock: drops every record of that file name (records
// without a file name stay) and writes the list only when one went.
dori::Status forget_world_datapack(const std::filesystem::path& datapacks_dir, const std::string& filename);

}  // namespace dori_core::modpack
