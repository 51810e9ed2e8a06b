#pragma once
// The launcher's client mod jars: the game-jar cache with its
// `cache.properties`, the download of one Minecraft version's jar, the
// after-start refresh of the profiles' jars, the built-in jars and the jars
// worth taking from a release.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/launch/supported_versions.hpp"
#include "dori/result.hpp"
#include "dori/system/update_service/download.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_core {
struct Env;
}

namespace dori_system::game_jars {

// {data folder}/updates/gamejars
std::filesystem::path cache_dir(const dori_core::Env& env);
// {data folder}/updates
using update_service::updates_dir;

// The names under `assets` of the cache's `cache.properties`: split at ",",
// trimmed, empty pieces and repeats dropped, in order of first appearance.
// A missing or unreadable file gives an empty list.
std::vector<std::string> read_cache_properties(const dori_core::Env& env);

// One cached jar: a Minecraft version, the release version and its asset.
struct CacheEntry {
  std::string mc_version;
  std::string release_version;
  update_service::Asset asset;
};

// "{id}:{update time}", how `assets` records an asset.
std::string asset_record(const update_service::Asset& asset);

inline constexpr const char* kCacheComment = "Dori Client mod jars downloaded by the launcher updater";

// Records the entries in `cache.properties`: "jar.{mc}" (and, with
// `launcher_mark`, "jar.{mc}.launcher" = this launcher's version), the asset
// as "{id}:{update time}" under "assets", and "version" when given. Jars of
// the folder without a key get the file's "version" (or "0").
dori::Status write_cache_properties(const update_service::UpdateService& us, const std::vector<CacheEntry>& entries,
                                    const std::optional<std::string>& global_version, bool launcher_mark);

// Makes `target` hold the asset: kept when it already has the digest, else
// downloaded into "{target}.part" and moved over it.
dori::Status fetch_asset(const update_service::UpdateService& us, const update_service::Asset& asset,
                               const std::filesystem::path& target, const update_service::ProgressFn& progress);

using PhaseFn = std::function<void(std::string_view text)>;

// Downloads the client jar of the row's Minecraft version into the cache
// unless a current one (or a built-in one) is at hand. True when it
// downloaded, false when there was nothing to do. One download at a time in
// the whole process.
dori::Result<bool> download_client_jar(const update_service::UpdateService& us,
                                       const dori_core::launch::SupportedVersion& row, const PhaseFn& phase,
                                       const update_service::ProgressFn& progress);

// The process-wide client mod jar lock: held while the jar cache is cleared
// or filled.
std::mutex& jar_lock();

// Creates the mods folder and puts the cached client jar of the Minecraft
// version into it as "dado-divovu-{mc}.jar", removing other copies. Nothing
// is changed when no jar of that version is at hand.
dori::Status ensure_for_profile(const dori_core::Env& env, const std::filesystem::path& mods_dir,
                                const std::string& mc_version);

// The folder's "dado-divovu-*.jar" files, sorted by path; a link in the
// folder's place is not followed.
dori::Result<std::vector<std::filesystem::path>> list_client_jars(const std::filesystem::path& mods_dir);

struct JarDownload {
  // "[WARN] {context}: {failure with its causes}" ("null" without one).
  static void warn(std::string_view context, const std::optional<dori::Error>& failure);
};

// The after-start step: waits 8 s, fetches the jar of the most likely next
// profile in the background and refreshes the client jar of every profile
// that is not running.
void ensure_profile_jar(const dori_core::Env& env);
// The refresh part of it, on its own.
void refresh_profile_jars(const dori_core::Env& env);

// "builtAt" of {resource folder}/gamejars/build.properties in epoch
// milliseconds; 0 when missing or not a whole number.
std::int64_t built_at(const dori_core::Env& env);

// The client jars of a release worth downloading: only for Minecraft versions
// that already have a jar at hand, never an asset recorded before, never one
// the built-in jars already hold, never one whose bytes the cache has. At
// most one per version, in the order of the supported-version table.
std::vector<CacheEntry> jars_to_download(const update_service::UpdateService& us,
                                         const std::vector<update_service::Asset>& assets,
                                         std::string_view release_version);

}  // namespace dori_system::game_jars
