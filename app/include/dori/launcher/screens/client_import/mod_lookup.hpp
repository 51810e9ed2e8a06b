#pragma once
// The mods of an import source as the detail lists them, and their lookup
// in the catalogue by SHA-1. Both block: background tasks only.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dori/core/modrinth/records.hpp"

namespace dori_launcher::screens::client_import {

// At most this many mods get a chip and a lookup.
inline constexpr std::size_t kShownMods = 60;

struct ModInfo {
  std::filesystem::path path;
  std::string name;  // fabric.mod.json's "name", else the file name without ".jar"
};

std::vector<ModInfo> read_mods(const std::filesystem::path& data_dir, const std::filesystem::path& mods_dir);

// The catalogue projects of the files it knows: by the files' SHA-1 in one
// request, else by their own mod ids matched against project ids and slugs.
// Any failed request gives nothing (one INFO line).
std::map<std::filesystem::path, dori_core::modrinth::Project> look_up_mods(
    const std::vector<std::filesystem::path>& paths);

}  // namespace dori_launcher::screens::client_import
