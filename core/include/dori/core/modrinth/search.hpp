#pragma once
// Catalogue search, lookups of versions and projects in batches, versions by
// file digests, and the test whether a version may be offered as an update.
// Every call blocks (rate-limit waits included): worker threads only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dori/core/modrinth/records.hpp"
#include "dori/result.hpp"

namespace dori_core::modrinth {

struct SearchHit {
  std::string project_id;
  std::string slug;
  std::string title;
  std::string description;
  std::string author;
  std::optional<std::string> icon_url;
  std::int64_t downloads = 0;
  std::string project_type;
  std::optional<std::vector<std::string>> display_categories;
};

struct SearchResults {
  std::vector<SearchHit> hits;  // in reply order
  std::int64_t total_hits = 0;  // all matching projects
};

// `index` is the sort order ("relevance", "downloads", "follows", "newest").
dori::Result<SearchResults> search(std::string_view query, std::string_view project_type,
                                   const std::optional<std::string>& game_version, std::string_view index,
                                   std::uint64_t offset, std::uint64_t limit);

// Nothing when anything fails.
std::optional<ProjectVersion> get_version(std::string_view version_id);

// Asked 100 at a time; all or nothing.
dori::Result<std::vector<Project>> get_projects(const std::vector<std::string>& ids);

// SHA-1 digests (lower-case hexadecimal) to the versions that hold them.
dori::Result<std::unordered_map<std::string, ProjectVersion>> versions_by_hashes(
    const std::vector<std::string>& sha1_digests);

// Whether `candidate` may be offered as an update of `installed`.
bool version_fits(std::string_view project_type, std::string_view game_version,
                  const std::optional<ProjectVersion>& installed, const ProjectVersion& candidate);

}  // namespace dori_core::modrinth
