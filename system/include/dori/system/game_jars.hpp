#pragma once
// The game-jar cache folder and the asset list its `cache.properties` records.

#include <filesystem>
#include <string>
#include <vector>

namespace dori_core {
struct Env;
}

namespace dori_system::game_jars {

// {data folder}/updates/gamejars
std::filesystem::path cache_dir(const dori_core::Env& env);

// The names under `assets` of the cache's `cache.properties`: split at ",",
// trimmed, empty pieces and repeats dropped, in order of first appearance.
// A missing or unreadable file gives an empty list.
std::vector<std::string> read_cache_properties(const dori_core::Env& env);

}  // namespace dori_system::game_jars
