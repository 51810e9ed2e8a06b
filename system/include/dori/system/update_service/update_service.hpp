#pragma once
// The update service record and the release data: where the launcher learns
// about new builds of itself and of its client mod (the GitHub release list,
// with the Dori server's copy as the fall-back), the update policy, and which
// assets of a release belong to this installation.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/result.hpp"
#include "dori/system/app_update/install.hpp"

namespace dori_system {
class Service;
}
namespace dori_system::process {
class ProcessRunner;
}

namespace dori_system::update_service {

// One release asset.
struct Asset {
  std::string name;
  std::string browser_download_url;
  // The expected SHA-256 in hex, from a "sha256:{hex}" digest; may be empty.
  std::optional<std::string> digest;
  std::int64_t size = 0;        // 0 or less: unknown
  std::int64_t updated_at = 0;  // epoch milliseconds; 0 when not read
  std::uint64_t id = 0;
};

// One client mod build of a release: the Minecraft version it is for.
struct ModBuild {
  std::string key;
  Asset asset;
};

// The newest launcher release.
struct Release {
  std::string version;
  std::string body;
  std::string html_url;
  std::vector<ModBuild> mod_builds;
  std::optional<Asset> installer;
  std::optional<Asset> native_package;  // the installer-free package
  bool newer = false;                   // newer than the running launcher
};

struct UpdatePolicy {
  std::optional<std::string> minimum;
  std::optional<std::string> message;
  std::optional<std::string> engine;
  std::optional<std::string> tester_engine;
};

enum class Engine { Java, Native };

// The record every self-update step works with. Built once at start-up and
// shared; only its atomic flags change afterwards (tests set the waits before
// they share it).
class UpdateService {
 public:
  // Addresses follow the endpoints record in force; the system handle is the
  // real process runner unless one is given.
  static std::shared_ptr<UpdateService> create(dori_core::Env env, app_update::InstallInfo install,
                                               std::shared_ptr<Service> service,
                                               std::shared_ptr<const process::ProcessRunner> system = nullptr);

  std::string release_list_url;        // GitHub release list, per_page=15
  std::string service_download_base;   // ends with "/dl/"
  std::string github_download_prefix;  // ends with "/releases/download/"
  std::string github_tag_url;          // ends with "/releases/tags/v"
  std::optional<std::filesystem::path> installed_exe;
  std::optional<std::string> hop_version;
  dori_core::Env env;
  std::shared_ptr<const process::ProcessRunner> system;
  std::shared_ptr<Service> service;  // may be empty: the service is off
  // Multiplies every wait between attempts.
  double delay_scale = 1.0;
  // A download or list request that gets no data for this long fails.
  std::chrono::milliseconds stall_limit{30'000};
  // A download whose server has not answered after this long fails.
  std::chrono::milliseconds answer_limit{30'000};
  // Bytes one unpacked build may hold: each file, and all of them together.
  std::uint64_t unpack_entry_limit = 1ull << 30;
  std::uint64_t unpack_total_limit = 4ull << 30;

  mutable std::atomic<bool> test_channel{false};
  // Set by the first update check, which alone looks at how the last
  // installer run ended.
  mutable std::atomic<bool> installer_outcome_examined{false};
  mutable std::atomic<bool> opened_in_package_installer{false};
  mutable std::atomic<bool> restart_started{false};

  // The release list the client mod jar download reuses for a while.
  struct ListCache {
    std::mutex mutex;
    std::optional<dori::clock::SteadyTime> fetched;
    std::string text;
  };
  ListCache& list_cache() const { return cache_; }

  // A wait between attempts, scaled.
  void pause(std::chrono::milliseconds base) const;

 private:
  mutable ListCache cache_;
};

// "DadoDivovuLauncher/{running version}"
std::string user_agent(const dori_core::Env& env);

// True for https addresses, and for http ones whose host is a loopback
// address (127.0.0.0/8, localhost, [::1]); everything the updater fetches
// must come from such an address.
bool is_secure_url(std::string_view url);

// The GitHub list body: exactly two attempts, 2 s apart.
dori::Result<std::string> github_release_list(const UpdateService& us);
// The body of "{service download base}releases.json", one attempt.
dori::Result<std::string> service_release_list(const UpdateService& us);
// The newest launcher release: GitHub first, then the service's copy.
dori::Result<Release> github_releases(const UpdateService& us);

// A release version with the client mod jar it carries.
struct JarCandidate {
  std::string version;
  Asset asset;
};
struct JarCandidates {
  std::optional<JarCandidate> current;  // release not older than the launcher
  std::optional<JarCandidate> older;
};
dori::Result<JarCandidates> client_jar_candidates(const UpdateService& us, std::string_view list_body,
                                                  std::string_view mc_version);

// "tag_name" without one leading "v" and an "updatetest-" prefix.
std::string release_version(const dori_core::Json& release);
dori::Result<Asset> parse_asset(const dori_core::Json& asset, bool read_updated_at);

// Never fails: every failure gives an empty policy. Stores the engine it
// names (the tester engine in a tester build) as the engine policy.
UpdatePolicy update_policy(const UpdateService& us);

std::optional<Engine> parse_engine(std::string_view text);
const char* engine_name(Engine engine);
// Writes launcher-engine-policy unless it already names the engine.
void store_engine_policy(const std::filesystem::path& data_dir, Engine engine);

// ".deb" while dpkg or apt is on the search path.
bool is_installer_asset(const UpdateService& us, std::string_view name);
// The Debian package the installed launcher's executable belongs to
// (dpkg-query -S); nothing outside a package. Its packages are the only
// installers the updater offers.
std::optional<std::string> installed_package(const UpdateService& us);
// False without an installed executable or with dori.noAppUpdate "true".
bool installer_free_allowed(const std::optional<std::filesystem::path>& installed_exe);
// "dado-divovu-launcher-{version}-native-linux-x64.zip" among the assets.
std::optional<Asset> native_package(const std::vector<Asset>& assets, std::string_view version);

// A digest the updater can trust: exactly 64 hexadecimal digits.
bool is_sha256_hex(std::string_view digest);

}  // namespace dori_system::update_service
