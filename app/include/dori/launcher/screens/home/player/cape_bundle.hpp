#pragma once
// Finding a cape bundle (a ".rozedodi" file) in a folder.

#include <filesystem>
#include <optional>

namespace dori_launcher::screens::home_player {

// The full path of the folder's first entry, in listing order, whose name
// (undecodable bytes replaced) ends with ".rozedodi"; entries that can't be
// read are skipped. None without one or when the folder can't be listed.
// Reads the folder: not on the UI thread.
std::optional<std::filesystem::path> find_cape_bundle(const std::filesystem::path& folder);

}  // namespace dori_launcher::screens::home_player
