#pragma once
// Finding the launcher's client mod jar for a Minecraft version: the
// downloaded copy in the game-jar cache when it is current, else the copy
// built into the launcher's resources.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::mods {

namespace fs = std::filesystem;

// Jars are read whole into memory; anything larger is refused.
inline constexpr std::size_t kMaxJarBytes = 256ull * 1024 * 1024;

// How the jars the launcher puts into a mods folder itself are named: its
// client mod and the Fabric API.
inline constexpr std::string_view kClientJarPrefix = "dado-divovu-";
inline constexpr std::string_view kFabricApiJarPrefix = "fabric-api-";

// Whether a mods folder's file name is one of those two jars.
inline bool is_launcher_jar_name(std::string_view name) {
  return name.starts_with(kClientJarPrefix) || name.starts_with(kFabricApiJarPrefix);
}

// Whether a file of a mods folder is one of the player's mods: a ".jar",
// switched on or off ("x.jar.disabled"), other than the launcher's two jars.
bool is_player_mod_name(std::string_view name);

// The player's mods in a profile's mods folder, opened never through a
// link: its regular files (links are none) with a mod's name; 0 for a
// folder that cannot be opened. What Home and the Mods tab count.
std::size_t player_mod_count(const fs::path& mods_dir);

// "dado-divovu-{mc}.jar", the client jar's name in a mods folder.
std::string client_jar_file_name(std::string_view mc_version);

// The client jars ("dado-divovu-*.jar") of the opened folder, sorted by
// name.
std::vector<std::string> client_jar_names(int folder);

// {data folder}/updates/gamejars
fs::path gamejars_dir(const Env& env);
// {resource folder}/gamejars
fs::path builtin_jars_dir(const Env& env);

// The cached jar when it counts as current for this launcher (its
// "jar.{name}.launcher" mark names this launcher version, or its recorded
// release is not older), else the built-in jar when there is one. The dev
// flag leaves the cache out. A name that is not one plain file name finds
// nothing.
std::optional<fs::path> find_cached_client_jar(const Env& env, std::string_view name);
// The bytes of the jar `find_cached_client_jar` finds; nothing when there is
// none or it vanished meanwhile.
dori::Result<std::optional<std::string>> cached_client_jar(const Env& env, std::string_view name);
// The cached jar whatever its version, unless the dev flag is set.
std::optional<fs::path> client_jar_path(const Env& env, std::string_view name);

// Reads a whole jar, refusing files above kMaxJarBytes and anything that is
// not a regular file (a FIFO never blocks the read).
dori::Result<std::string> read_jar(const fs::path& path);

// Writes the jar to {mods}/dado-divovu-{mc}.jar through a new temporary
// sibling and a rename; the mods folder itself is never a link followed. A
// failure leaves no temporary file behind and is returned.
dori::Status write_client_jar(const fs::path& mods_dir, std::string_view mc_version, const std::string& bytes);

// One entry of a folder: its file name (invalid UTF-8 replaced) and its path.
struct FolderEntry {
  std::string name;
  fs::path path;
};
// Every entry of the folder, files and folders alike, sorted by name, then by
// path bytes. Entries that cannot be read are skipped; a folder that cannot
// be read gives nothing.
std::vector<FolderEntry> list_folder(const fs::path& folder);

// Removes the regular file or symbolic link `name` in `dir` (the link
// itself, never what it points to). Folders and special files are left and
// reported.
dori::Status remove_file_or_link(int dir, const std::string& name);

}  // namespace dori_core::mods
