#pragma once
// What a profile's folder says about its modpacks: the one it was made from
// (applied-modpack.json, only its title) and the names of those added to it
// since (dori-modpacks.json, a JSON array of texts in the order of adding).
// Files are read below the profile folder without following links.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/result.hpp"

namespace dori_core::modpack {

// The title in applied-modpack.json; none when the file is missing or
// unreadable, is not an object or has no text "title".
std::optional<std::string> applied_title(const std::filesystem::path& profile_dir);

// The names in dori-modpacks.json, in file order; an empty list when the file
// is missing or is not a JSON array of texts.
std::vector<std::string> added_modpacks(const std::filesystem::path& profile_dir);

// Appends the name to dori-modpacks.json unless an entry equals it: the list
// is read, changed and written under the file's lock, through a temporary
// file renamed over it, without white space. A file that could not be read
// as a list is moved aside first.
dori::Status record_added_modpack(const std::filesystem::path& profile_dir, const std::string& name);

}  // namespace dori_core::modpack
