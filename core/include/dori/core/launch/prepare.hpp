#pragma once
// Launch preparation: from a stored profile to verified game files and the
// Java command that starts the game.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/core/launch/game_command.hpp"
#include "dori/core/launch/java_choice.hpp"
#include "dori/result.hpp"

namespace dori_core::launch {

class Listener;

// What the preparation reaches outside itself, replaceable for tests.
struct PrepareHooks {
  RuntimeDownload java_runtime = download_java_runtime;
  std::function<bool(const std::filesystem::path& mods_dir, std::string_view dependency, std::string_view version)>
      mods_accept;  // empty: the mods folder's own metadata decides
};

// Checks the profile, fetches (or reads from the metadata cache) the version
// JSON and loader profile, brings the profile's mods into shape, downloads
// libraries, client jar, assets, the logger configuration and natives,
// chooses Java and builds the command. Reports each step to the listener.
// Nothing is rolled back on failure; the verified-download list is saved
// only on success.
dori::Result<GameCommand> prepare(const Env& env, const instance::Instance& profile, const GameSession& session,
                                  const settings::Settings& settings, const LaunchOptions& options,
                                  Listener& listener, const PrepareHooks& hooks = {});

// The bytes a game installation needs free: 1.5 GiB.
inline constexpr std::uint64_t kNeededDiskBytes = 1'610'612'736;
// "Not enough space left on the disk: ..." when `available` is below it.
dori::Status check_disk_space(std::uint64_t available);

// "Minecraft version "{version}" not found in Mojang's version manifest."
dori::Error not_in_manifest(std::string_view version);

// A JSON value kept in {data_dir}/cache/meta/{name}.json: read when the file
// parses (a broken file is deleted), else fetched and written back through a
// temporary file; a failed write only costs the cache entry.
dori::Result<Json> cached_json(const std::filesystem::path& data_dir, std::string_view name,
                               const std::function<dori::Result<Json>()>& fetch);

}  // namespace dori_core::launch
