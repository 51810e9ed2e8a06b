#pragma once
// Where the launcher's client mod releases come from: the release lists of
// the Dori server and of the public repository, the client-jar look-up in a
// list, and the resumable, checked download of one release asset.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_system::update_service {

// One downloadable file of a release.
struct ReleaseAsset {
  std::string name;
  std::string url;                    // the public download address
  std::int64_t size = 0;              // bytes
  std::optional<std::string> sha256;  // hex digest, when the list gives one
  std::int64_t id = 0;                // 0 when the list gives none
  std::int64_t updated_at_ms = 0;     // 0 when missing or unreadable
};

// Reads "name", "browser_download_url", "size" (all required), "digest"
// ("sha256:{hex}"), "id" and "updated_at" of an asset object.
dori::Result<ReleaseAsset> read_asset(const dori_core::Json& asset);

// A release version (its tag without a leading "v") with the matching asset.
struct JarCandidate {
  std::string version;
  ReleaseAsset asset;
};

// The best client-jar candidates of a list: releases not older than the
// launcher, and older ones.
struct GameJarMatch {
  std::optional<JarCandidate> current;
  std::optional<JarCandidate> older;
};

// What a running download reports.
struct Progress {
  std::int64_t done = 0;
  std::int64_t total = 0;  // 0 or less when unknown
  double speed = 0;        // bytes per second; 0 or less when unknown
  std::uint32_t attempt = 1;
};
using ProgressFn = std::function<void(const Progress&)>;

// The release source of one caller, with its own release-list cache.
class UpdateSource {
 public:
  // The addresses follow the endpoints record in force.
  explicit UpdateSource(dori_core::Env env);
  UpdateSource(const UpdateSource&) = delete;
  UpdateSource& operator=(const UpdateSource&) = delete;

  const dori_core::Env& env() const { return env_; }
  const std::string& release_list_url() const { return release_list_; }
  const std::string& server_download_base() const { return server_downloads_; }  // ends with "/"
  const std::string& public_download_base() const { return public_downloads_; }  // ends with "/"
  const std::string& release_by_tag_url() const { return release_by_tag_; }     // the version is appended

  // The last release list and when it was fetched; callers hold `mutex`
  // while they read, fetch and store it.
  struct ListCache {
    std::mutex mutex;
    std::optional<dori::clock::SteadyTime> fetched;
    std::string text;
  };
  ListCache& list_cache() const { return cache_; }

 private:
  dori_core::Env env_;
  std::string release_list_;
  std::string server_downloads_;
  std::string public_downloads_;
  std::string release_by_tag_;
  mutable ListCache cache_;
};

// "DadoDivovuLauncher/{launcher version}"
std::string user_agent(const dori_core::Env& env);

// True for https addresses, and for http ones whose host is a loopback
// address (127.0.0.0/8, localhost, [::1]); everything the updater downloads
// must come from such an address.
bool is_secure_url(std::string_view url);

// The Dori server's list: GET {server downloads}releases.json.
dori::Result<std::string> fetch_server_releases(const UpdateSource& source);
// The public repository's list, tried up to three times.
dori::Result<std::string> fetch_public_releases(const UpdateSource& source);

// The client-jar candidates for a Minecraft version in a release list.
dori::Result<GameJarMatch> find_game_jar(const UpdateSource& source, std::string_view list_text,
                                         std::string_view mc_version);

// True when the file exists and its SHA-256 equals the asset's digest.
bool file_has_sha256(const std::filesystem::path& path, const ReleaseAsset& asset);

// Downloads the asset into `part`, resuming from its length: two attempts
// from the Dori server, then up to three from the public address. The
// finished file is checked against the digest, or the size when the list
// gives no digest.
dori::Status download(const UpdateSource& source, const ReleaseAsset& asset, const std::filesystem::path& part,
                      const ProgressFn& progress);

// The file's SHA-256 as lower-case hex.
dori::Result<std::string> sha256_file(const std::filesystem::path& path);
// The SHA-256 of bytes in memory as lower-case hex; empty if unavailable.
std::string sha256_hex(std::string_view bytes);

}  // namespace dori_system::update_service
