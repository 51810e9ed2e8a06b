#pragma once
// Where a profile's folders live inside a data folder.

#include <filesystem>
#include <string>

#include "dori/core/files/files.hpp"
#include "dori/result.hpp"

namespace dori_core::instance {

namespace fs = std::filesystem;

enum class ContentKind { Mod = 0, ResourcePack = 1, ShaderPack = 2 };

// The folder name of a content kind: mods, resourcepacks or shaderpacks.
const char* folder_name(ContentKind kind);

fs::path dir(const fs::path& root, const std::string& id);
fs::path logs_dir(const fs::path& root, const std::string& id);
fs::path mods_dir(const fs::path& root, const std::string& id);
fs::path content_dir(ContentKind kind, const fs::path& root, const std::string& id);
// The profile's own picture, used for a "CUSTOM" icon.
fs::path icon_path(const fs::path& root, const std::string& id);
fs::path resourcepacks_dir(const fs::path& root, const std::string& id);
fs::path shaderpacks_dir(const fs::path& root, const std::string& id);
// The profile's worlds.
fs::path saves_dir(const fs::path& root, const std::string& id);

// Creates the profile's standard folders: mods, resourcepacks, shaderpacks,
// schematics, config/worldedit/schematics, logs. A link on the way is never
// followed (nothing is made behind it); any other failure ends it.
dori::Status ensure_dirs(const fs::path& root, const std::string& id);

// The process-wide lock of one profile's mods folder, held by every writer
// that puts launcher jars there or takes them away (the loader jars after a
// profile change, the Fabric API install), so two of them never interleave.
// Recursive, like the path lock it is.
class ModsLock {
 public:
  explicit ModsLock(const fs::path& mods_dir) : lock_(mods_dir) {}

 private:
  files::PathLock lock_;
};

// True when `id` is one plain path component: not empty, no separator or
// NUL, not "." or "..". Profile ids from files or the user are checked with
// it before they become folder names.
bool is_valid_id(const std::string& id);

// The failure of an action on a profile whose id is missing or fails
// is_valid_id, worded for the player who reads it.
dori::Error no_usable_id();

}  // namespace dori_core::instance
