#pragma once
// What the launcher hands the doctor for one run: the data folder, the memory
// probe, the mod catalogue, the service address, the cache of version
// lookups and the slot of server-learned rules. Copies share all of it, so a
// background thread holding a copy keeps everything it uses alive.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/modrinth/records.hpp"
#include "dori/core/modrinth/search.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}
namespace dori_core::download {
struct Checksum;
}

namespace dori_doctor {

namespace compat {
class VersionFixCache;
}
namespace crash_analyzer {
struct LearnedRules;
}

// The service base URL and an access token for reporting learned fixes.
class ServiceAddress {
 public:
  struct Address {
    std::optional<std::string> base_url;
    std::optional<std::string> token;
  };
  virtual ~ServiceAddress() = default;
  virtual Address address() const = 0;
};

// The machine's memory in MB; a free figure of zero or less means unknown.
class System {
 public:
  struct Memory {
    std::int64_t total_mb = 8192;
    std::int64_t free_mb = -1;
  };
  virtual ~System() = default;
  virtual Memory total_memory_mb() const = 0;
};

// The mod catalogue as the doctor uses it.
class Catalogue {
 public:
  virtual ~Catalogue() = default;
  virtual std::optional<dori_core::modrinth::Project> project(const std::string& id_or_slug) const = 0;
  virtual dori::Result<std::vector<dori_core::modrinth::SearchHit>> search(
      const std::string& query, const std::string& project_type, const std::string& mc_version,
      const std::string& index, std::uint64_t offset, std::uint64_t limit) const = 0;
  virtual dori::Result<std::vector<dori_core::modrinth::ProjectVersion>> versions(
      const std::string& project, const std::string& mc_version, const std::string& project_type) const = 0;
  virtual std::optional<dori_core::modrinth::ProjectVersion> version(const std::string& version_id) const = 0;
  virtual std::optional<dori_core::modrinth::ProjectVersion> version_by_hash(const std::string& sha1) const = 0;
  // Places `url` as `name` in the opened folder `dir` only once its bytes
  // match the digest (and the size, unless it is negative).
  virtual dori::Status download(const dori_core::Env& env, const std::string& url, int dir, const std::string& name,
                                const dori_core::download::Checksum& expected, std::int64_t size) const = 0;
};

struct Context {
  std::shared_ptr<const dori_core::Env> env;
  std::shared_ptr<const System> system;
  std::shared_ptr<const Catalogue> catalogue;
  std::shared_ptr<const ServiceAddress> service;
  std::shared_ptr<compat::VersionFixCache> version_cache;
  std::shared_ptr<crash_analyzer::LearnedRules> learned_rules;
  // Takes secrets out of crash text before the history keeps or reports
  // it; empty keeps the text as it is.
  std::function<std::string(std::string_view)> redact;

  const std::filesystem::path& data_dir() const;
};

// The catalogue's loader of a game version: "ornithe" for the legacy ones,
// else (also for versions outside the table) "fabric".
std::string loader_name(const std::string& mc_version);

// The launcher's catalogue: the Modrinth API client of the endpoints record.
std::shared_ptr<const Catalogue> modrinth_catalogue();
// The memory probe's figure for a machine reporting `total_bytes`: whole MB,
// 8192 when that is below 1.
std::int64_t memory_mb(std::uint64_t total_bytes);

// A fresh context with the launcher's services: the memory of this machine,
// the Modrinth catalogue and the service address of `server_url` (never a
// token); an empty version cache and learned-rules slot.
Context launcher_context(dori_core::Env env);
// A fresh context over the given services, with an empty cache and slot.
Context make_context(dori_core::Env env, std::shared_ptr<const System> system,
                     std::shared_ptr<const Catalogue> catalogue, std::shared_ptr<const ServiceAddress> service);

// `serverUrl` of config/network.json (trimmed, one final "/" dropped; the
// built-in address when the file or member is missing or a retired address
// is set); nothing when it is blank. The environment is not read.
std::optional<std::string> server_url(const std::filesystem::path& data_dir);

}  // namespace dori_doctor
