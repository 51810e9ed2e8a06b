#pragma once
// Keeps a profile's settings pointing at a resource or shader pack after its
// file was replaced by one with another name.

#include <filesystem>
#include <string>

#include "dori/core/instance/paths.hpp"

namespace dori_core::pack_refs {

// Rewrites the references to `old_name` in the profile folder to `new_name`:
// the resource pack lists of options.txt for a resource pack; for a shader
// pack config/dori-shaderpack.json, config/iris.properties and the pack's
// settings file in shaderpacks (never overwriting one of the new name).
// Mods, equal names, empty names and names that are not one plain file name
// change nothing. Failures are logged, never returned.
void carry_over(const std::filesystem::path& profile_dir, instance::ContentKind kind, const std::string& old_name,
                const std::string& new_name);

}  // namespace dori_core::pack_refs
