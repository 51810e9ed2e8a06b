#pragma once
// The per-jar catalogue step of a profile import: each jar taken from another
// launcher is matched to its Modrinth project, and that project's Fabric
// build for the target game version is downloaded in its place. Several
// workers share one run.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dori/core/modrinth/records.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::devovu {

// What the import's bulk requests found before the workers start; any of the
// maps may be empty.
struct LookupTables {
  std::map<std::filesystem::path, std::string> hashes;                // jar -> lower-case SHA-1
  std::unordered_map<std::string, modrinth::ProjectVersion> offered;     // SHA-1 -> installable version
  std::unordered_map<std::string, modrinth::ProjectVersion> identified;  // SHA-1 -> version naming the project
  std::unordered_map<std::string, std::string> projects;                 // mod id -> project id
};

// The outcome for one jar.
struct Downloaded {
  std::filesystem::path path;
  bool operator==(const Downloaded&) const = default;
};
struct NotFound {
  bool operator==(const NotFound&) const = default;
};
// Another jar of the same import claimed the project first.
struct Duplicate {
  bool operator==(const Duplicate&) const = default;
};
using Resolved = std::variant<Downloaded, NotFound, Duplicate>;

// One run: the inputs the import fills in, then the state its workers share.
struct LookupRun {
  std::vector<std::filesystem::path> jars;
  std::map<std::filesystem::path, std::optional<std::string>> fabric_ids;  // jar -> fabric.mod.json id
  std::string mc_version;
  std::string loader = "fabric";  // "ornithe" for the legacy versions
  LookupTables tables;
  // Called from the worker threads.
  std::function<void(std::string_view text)> progress_text;
  std::function<void(double fraction)> progress_fraction;

  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::mutex claimed_mutex;
  std::set<std::string> claimed;  // project ids
  std::mutex results_mutex;
  std::map<std::filesystem::path, Resolved> results;
};

// The version's file to fetch: the first marked primary, else its first;
// none without files.
const modrinth::VersionFile* chosen_file(const modrinth::ProjectVersion& version);

// Takes jars from the run until none is left and records one outcome for
// each. Downloads go to {game data}/gamedata/libraries/modrinth/{project}/.
// Blocks on the network: call it on worker threads, and read the results
// once every worker has returned.
void resolve_worker(const Env& env, LookupRun& run);

}  // namespace dori_core::data::devovu
