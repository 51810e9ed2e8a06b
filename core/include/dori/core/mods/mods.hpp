#pragma once
// The launcher-managed mods of a profile, as the launch preparation uses
// them: the client mod, the loader API mod, recommended and removed mods,
// and settings of mods that clash with the launcher.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/launch/supported_versions.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::mods {

namespace fs = std::filesystem;

// Puts the launcher's client mod jar for the version into the mods folder,
// then removes the other versions' copies.
dori::Status place_client_jar(const Env& env, const fs::path& mods_dir, const launch::SupportedVersion& row);
// Makes sure the loader's API mods for the row are in the mods folder.
dori::Status ensure_loader_api(const Env& env, const fs::path& mods_dir, const launch::SupportedVersion& row);
// Moves every jar named in config/dado-divovu/remove-mods.txt (and its
// ".disabled" form) out of the mods folder into backups/mods, then deletes
// the list. Only plain file names count; failures are logged.
void remove_listed_mods(const fs::path& profile_dir, const fs::path& mods_dir);
// Installs, updates, keeps or takes out the VivuRuraze jar the launcher
// carries for the Minecraft version, and writes its configuration. Failures
// are logged; the start goes on.
void ensure_vivururaze(const fs::path& resources_dir, const fs::path& profile_dir, const fs::path& mods_dir,
                        std::string_view mc_version);
// Adds "standbyDisabledMods": false to an existing vivururaze.json that
// lacks the key. Text that is not a JSON object is left as it is.
dori::Status ensure_vivururaze_standby_key(const fs::path& path);
// Turns off the "*.jar" files that hold another game client's classes by
// adding ".disabled" to their names; gives the names turned off.
std::vector<std::string> disable_other_clients_mods(const fs::path& mods_dir);
// Sets "fast_text_lookup" to false in config/immediatelyfast.json, creating
// the file when missing. Failures are logged.
void fix_immediatelyfast_config(const fs::path& profile_dir);

}  // namespace dori_core::mods
