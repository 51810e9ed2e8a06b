#pragma once
// DeVovu packs: devovu_modpacks.json in the installation defines packs with
// their mods, exclusions and the pack each builds on; the jars lie in the
// shared mod cache, or, for catalogue mods fetched by an import, in the
// launcher's cache/devovu-import/{version id} folder.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dori_core::data::devovu {

// The jars the pack `pack_id` contributes for that game version and loader,
// one per mod, in the pack's order (its own mods before and over those it
// builds on). Mods in `disabled` are left out; the catalogue version ids of
// pack mods that are not downloaded yet go to `missing` when it is given.
std::vector<std::filesystem::path> pack_mods(const std::filesystem::path& data_dir, const std::filesystem::path& root,
                                             const std::filesystem::path& mod_cache, std::string_view pack_id,
                                             const std::optional<std::string>& game_version, std::string_view loader,
                                             const std::set<std::string>* disabled, std::vector<std::string>* missing);

}  // namespace dori_core::data::devovu
