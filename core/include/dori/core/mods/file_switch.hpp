#pragma once
// Turning a content file of a profile (a mod, resource pack or shader pack)
// on or off: off adds ".disabled" to its name, on takes it away. Every place
// that switches a file uses this one rule: an entry already holding the new
// name is first moved into the profile's backups/{folder} under a free name
// ("{stem} (2){ext}", ...), then the file is renamed. Nothing is ever
// replaced, and links are moved themselves, never followed.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "dori/result.hpp"

namespace dori_core::mods {

inline constexpr std::string_view kDisabledSuffix = ".disabled";

// The name a file has once switched on or off ("x.jar" <-> "x.jar.disabled").
std::string switched_name(std::string_view name, bool on);

// "{stem}{ext}" of a name as the backups number it: "x.jar.disabled" is
// "x" and ".jar.disabled", "x" is "x" and "".
std::pair<std::string_view, std::string_view> backup_name_parts(std::string_view name);

// Switches `name` in `folder` on or off and gives its new name (its name
// when it already is in that state). `folder` is the opened folder named
// `folder_name` inside the opened profile folder `profile`; an entry in the
// way goes to the profile's backups/{folder_name}, made when missing.
dori::Result<std::string> switch_file(int profile, int folder, const std::string& folder_name, const std::string& name,
                                      bool on);
// The same for `name` in the content folder `folder` (such as
// "{profile}/mods"), whose parent is the profile folder: the profile's path
// is opened as the caller names it, the content folder never through a link.
dori::Result<std::string> switch_file(const std::filesystem::path& folder, const std::string& name, bool on);

// Moves `name` out of the content folder `folder` into the profile's
// backups/{folder name} (made when missing) and gives the name it got there:
// its own, or "{stem} (2){ext}" and so on when an older backup holds it.
dori::Result<std::string> move_to_backups(const std::filesystem::path& folder, const std::string& name);

}  // namespace dori_core::mods
