#pragma once
// Pieces shared by the performance-mod installer, the experimental mods and
// the pass.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/mods/performance_mods.hpp"

namespace dori_core::mods::detail {

// <mods>/<name> when the name is one plain file name; names read from the
// state file never reach outside the mods folder.
std::optional<fs::path> mod_path(const fs::path& mods_dir, const std::string& name);
// Whether `name` is a regular file in the mods folder: neither the folder
// nor the file is a link followed, a FIFO or device is no jar.
bool is_jar_in(const fs::path& mods_dir, const std::string& name);

// The version a jar's fabric.mod.json gives, when it gives one.
std::optional<std::string> jar_version(const fs::path& jar);

// Whether a switched-on mod of the list other than the file `except_file`
// ("" for none) declares a dependency on the mod id.
bool has_dependent(const std::vector<modinfo::ModInfoPtr>& mods, std::string_view id, const std::string& except_file);

// PerformanceMods::update; `warn` says whether a damaged file is reported,
// so that a caller that has read (and reported) it already stays quiet.
void update_state(const fs::path& data_dir, const std::string& profile_id,
                  const std::function<void(State&)>& change, bool warn);

// A mod the user switches on or off, and the jar the launcher recorded for it.
struct SwitchedMod {
  std::string_view slug;
  std::string_view id;
  std::string_view name;
};

// Removes the recorded jar when the mod is off or the game version changed,
// and installs a build when the mod is on and its jar is not there. The new
// recorded jar, or nothing when the record stays. `off_reason` ends the
// removal line of a switched-off mod.
std::optional<RecordedJar> apply_switched_mod(const Env& env, const SwitchedMod& mod, bool on,
                                              std::string_view off_reason, const fs::path& mods_dir,
                                              const launch::SupportedVersion& row, const RecordedJar& recorded);

}  // namespace dori_core::mods::detail
