#pragma once
// The performance mods the launcher manages in a profile's mods folder.

#include <filesystem>
#include <string>

#include "dori/core/supported_versions.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::mods {

// Installs the recommended performance mods that fit the profile.
dori::Status tidy_profile_mods(const Env& env, const std::string& profile_id, const std::filesystem::path& mods_dir,
                               const launch::SupportedVersion& row);

}  // namespace dori_core::mods
