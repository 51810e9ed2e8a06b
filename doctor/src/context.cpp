/*
 * Supplies the doctor's view of the outside world: machine memory, the mod catalogue and the
 * service address, each behind an interface so that make_context can take other implementations.
 * launcher_context wires in the real ones, which read the system, call Modrinth and read the data
 * folder's network settings. make_context also gives the context its own version cache and learned
 * rules.
 */
#include "dori/doctor/context.hpp"

#include <sys/sysinfo.h>

#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/network/network.hpp"
#include "dori/doctor/compat/fitting.hpp"
#include "dori/doctor/crash_analyzer/learned.hpp"
#include "dori/doctor/java.hpp"
#include "dori/doctor/json.hpp"

namespace dori_doctor {
namespace {

namespace modrinth = dori_core::modrinth;

class MachineMemory final : public System {
 public:
  Memory total_memory_mb() const override {
    // The word struct is needed because a function of the same name hides the type.
    struct sysinfo info {};
    // totalram counts units of mem_unit bytes, so 4194304 units of 4096 bytes are 16 GiB, or 16384
    // MB. The cast makes the product 64 bits wide. If the call fails, the 0 becomes memory_mb's
    // default.
    const std::uint64_t bytes = ::sysinfo(&info) == 0 ? static_cast<std::uint64_t>(info.totalram) * info.mem_unit : 0;
    return Memory{memory_mb(bytes), -1};
  }
};

// Holds no state and passes calls on to the Modrinth functions, so one instance can serve several
// contexts.
class ModrinthCatalogue final : public Catalogue {
 public:
  std::optional<modrinth::Project> project(const std::string& id_or_slug) const override {
    return modrinth::get_project(id_or_slug);
  }

  dori::Result<std::vector<modrinth::SearchHit>> search(const std::string& query, const std::string& project_type,
                                                        const std::string& mc_version, const std::string& index,
                                                        std::uint64_t offset, std::uint64_t limit) const override {
    auto results = modrinth::search(query, project_type, mc_version, index, offset, limit);
    if (!results) return results.error();
    return std::move(results->hits);
  }

  dori::Result<std::vector<modrinth::ProjectVersion>> versions(const std::string& project,
                                                               const std::string& mc_version,
                                                               const std::string& project_type) const override {
    // Callers give no loader: it follows from the game version, so the listing is already narrowed
    // to the one that version uses.
    return modrinth::project_versions(project, mc_version, project_type, loader_name(mc_version));
  }

  std::optional<modrinth::ProjectVersion> version(const std::string& version_id) const override {
    return modrinth::get_version(version_id);
  }

  std::optional<modrinth::ProjectVersion> version_by_hash(const std::string& sha1) const override {
    return modrinth::version_by_hash(sha1);
  }

  dori::Status download(const dori_core::Env& env, const std::string& url, int dir, const std::string& name,
                        const dori_core::download::Checksum& expected, std::int64_t size) const override {
    // The target is an open folder descriptor plus a file name, not a path; the descriptor must
    // stay open until this returns.
    return dori_core::download::download_checked_at(env, url, dir, name, expected, size);
  }
};

// The service address of the data folder's network settings, never a token.
class LauncherAddress final : public ServiceAddress {
 public:
  explicit LauncherAddress(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
  // Reads the settings file anew on each call, so a changed address takes effect without a new
  // context.
  Address address() const override { return {server_url(data_dir_), std::nullopt}; }

 private:
  std::filesystem::path data_dir_;
};

}  // namespace

// A game version missing from the table gets "fabric", the same as a known one that isn't legacy.
// find_fitting_version applies the same rule to its results, so the two must stay in step or it
// would filter out everything listed here.
std::string loader_name(const std::string& mc_version) {
  const auto row = dori_core::launch::SupportedVersion::lookup(mc_version);
  return row && row->legacy ? "ornithe" : "fabric";
}

std::shared_ptr<const Catalogue> modrinth_catalogue() { return std::make_shared<const ModrinthCatalogue>(); }

// Whole megabytes, rounded down. Anything below one, including the 0 of a failed query, gives
// 8192, so callers don't have to handle zero memory.
std::int64_t memory_mb(std::uint64_t total_bytes) {
  const auto mb = static_cast<std::int64_t>(total_bytes / (1024 * 1024));
  return mb >= 1 ? mb : 8192;
}

// The reference points into the shared environment and stays valid while that is alive.
const std::filesystem::path& Context::data_dir() const { return env->data_dir; }

// The cache and the learned rules start out new with each call, so two contexts made here don't
// see each other's results.
Context make_context(dori_core::Env env, std::shared_ptr<const System> system,
                     std::shared_ptr<const Catalogue> catalogue, std::shared_ptr<const ServiceAddress> service) {
  return Context{std::make_shared<const dori_core::Env>(std::move(env)),
                 std::move(system),
                 std::move(catalogue),
                 std::move(service),
                 std::make_shared<compat::VersionFixCache>(),
                 std::make_shared<crash_analyzer::LearnedRules>(),
                 {}};
}

Context launcher_context(dori_core::Env env) {
  // Must come before the move of env in the next statement, which would leave its data_dir
  // emptied.
  auto address = std::make_shared<const LauncherAddress>(env.data_dir);
  return make_context(std::move(env), std::make_shared<const MachineMemory>(), modrinth_catalogue(),
                      std::move(address));
}

// Three outcomes: the built-in address when the setting is absent, unreadable or retired, no value
// when it is present but blank, and otherwise the configured address.
std::optional<std::string> server_url(const std::filesystem::path& data_dir) {
  const std::string fallback = dori_core::endpoints::current().service_api;
  const auto bytes = dori_core::files::read_file(data_dir / "config" / "network.json");
  if (!bytes) return fallback;
  const auto file = dori_core::modinfo::parse_json_lenient(*bytes);
  if (!file || !file->is_object()) return fallback;
  const auto member = file->find("serverUrl");
  if (member == file->end()) return fallback;
  const auto text = json_text(*member);
  if (!text) return fallback;
  std::string value(java::trim(*text));
  // A blank setting is an answer of its own, no server, and so doesn't fall back to the built-in
  // address.
  if (value.empty()) return std::nullopt;
  // Removed before the retired check, so an address is recognised with or without its closing
  // slash.
  if (value.back() == '/') value.pop_back();
  if (dori_core::network::is_retired_address(value)) return fallback;
  return value;
}

}  // namespace dori_doctor
