#pragma once
// The catalogue data packs the launcher installed into one world, kept in
// ".dori-datapacks.json" in the world folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::modpack {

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

// The records of the world `world` (a folder in the profile's saves) in
// file order. Never fails: a missing or damaged list gives an empty one. The
// data pack files themselves are not looked at. No link in the profile
// folder is followed, here or when writing.
std::vector<DatapackAsset> read_world_datapacks(const std::filesystem::path& profile_dir, const std::string& world);

// Replaces the world's list with exactly `assets`, creating the world folder
// when missing, through a temporary file renamed over the list under the
// file's lock. A list the reader cannot use is moved aside first.
dori::Status write_world_datapacks(const std::filesystem::path& profile_dir, const std::string& world,
                                   const std::vector<DatapackAsset>& assets);

}  // namespace dori_core::modpack
