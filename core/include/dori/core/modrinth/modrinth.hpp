#pragma once
// Catalogue operations of the Modrinth API client: a project, its team, the
// version of a file by its SHA-1, one version from an address and a
// project's versions.
// Every call blocks (rate-limit waits included): worker threads only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/modrinth/records.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/result.hpp"

namespace dori_core::modrinth {

// Nothing when anything fails.
std::optional<Project> get_project(std::string_view id_or_slug);
// One member of a project's team; each text only when the reply has a text
// there.
struct TeamMember {
  std::optional<std::string> role;
  std::optional<std::string> username;  // of the member's "user"
};

// The project's team members in reply order; a failed request or a reply
// that is no array fails. An element that is no object gives an empty member.
dori::Result<std::vector<TeamMember>> project_members(std::string_view project_id);

// The version holding a file with that SHA-1; nothing when anything fails,
// an unknown file included.
std::optional<ProjectVersion> version_by_hash(std::string_view sha1);
// GET `url` and read one version.
dori::Result<ProjectVersion> fetch_version(const std::string& url);

// The project's versions in reply order, narrowed by game version and loader
// for mods and modpacks (Fabric asks for Ornithe on the legacy versions);
// data packs by game version only; other types unfiltered.
dori::Result<std::vector<ProjectVersion>> project_versions(std::string_view id_or_slug,
                                                            const std::optional<std::string>& game_version,
                                                            std::string_view project_type, std::string_view loader);

}  // namespace dori_core::modrinth
