#pragma once
// The launcher-managed mods of a profile, as the launch preparation uses
// them: the client mod, the loader API mod, recommended and removed mods,
// and settings of mods that clash with the launcher.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/supported_versions.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::mods {

namespace fs = std::filesystem;

// Puts the launcher's client mod jar for the version into the mods folder.
dori::Status place_client_jar(const Env& env, const fs::path& mods_dir, const launch::SupportedVersion& row);
// Makes sure the loader's API mods for the row are in the mods folder.
dori::Status ensure_loader_api(const Env& env, const fs::path& mods_dir, const launch::SupportedVersion& row);
// Moves every file named in config/dado-divovu/remove-mods.txt (and its
// ".disabled" form) out of the mods folder into backups/mods.
void apply_mod_removals(const fs::path& profile_dir, const fs::path& mods_dir);
// Keeps the launcher's helper mod as the profile's settings ask.
void prepare_helper_mod(const fs::path& resources_dir, const fs::path& profile_dir, const fs::path& mods_dir,
                        std::string_view mc_version);
// Turns off other clients' internal mods; gives the files turned off.
std::vector<std::string> disable_foreign_client_mods(const fs::path& mods_dir);
// Sets ImmediatelyFast's fast_text_lookup to false.
void disable_fast_text_lookup(const fs::path& profile_dir);

}  // namespace dori_core::mods
