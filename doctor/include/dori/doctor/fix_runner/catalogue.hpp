#pragma once
// Mod installs and updates from the catalogue: choosing the project and the
// version, placing the verified file and recording it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/doctor/action.hpp"
#include "dori/result.hpp"

namespace dori_doctor {
struct Context;
class Catalogue;
}  // namespace dori_doctor

namespace dori_doctor::fix_runner {

using dori_core::modrinth::ProjectVersion;

// Installs the project (a mod id or catalogue id; library mods whose id is
// not their catalogue slug are mapped), the version fitting `range` or else
// the newest, and at depths 0 and 1 its missing required dependencies.
dori::Status install_mod(const Context& context, const dori_core::instance::Instance& profile,
                         const std::string& project, const std::string& name,
                         const std::optional<std::string>& range, std::size_t depth);
// Replaces the mod file with the wanted or newest fitting version, or turns
// it off when there is none and the action says so.
dori::Status update_mod(const Context& context, const dori_core::instance::Instance& profile,
                        const action::Update& update);

// Downloads the version's primary file (else its first) into the mods
// folder, checked against the catalogue's digest, records it in
// installed-mods.json, and moves `replaced` (when given and named
// otherwise) into backups/mods, dropping its record.
dori::Status install_version_file(const Context& context, const dori_core::instance::Instance& profile,
                                  const ProjectVersion& version,
                                  const std::optional<std::filesystem::path>& replaced);

// "id:{version id}", a bare version number or a version range.
dori::Result<std::optional<ProjectVersion>> pick_version(const Catalogue& catalogue, const std::string& project,
                                                         const std::string& mc_version,
                                                         const std::optional<std::string>& wanted);
// The newest release or beta version, else the newest of any type.
dori::Result<std::optional<ProjectVersion>> newest_version(const Catalogue& catalogue, const std::string& project,
                                                           const std::string& mc_version);
// The project's mod versions for the game version and its loader.
dori::Result<std::vector<ProjectVersion>> versions_for(const Catalogue& catalogue, const std::string& project,
                                                       const std::string& mc_version);

bool version_satisfies(const std::string& range, const ProjectVersion& version);
bool same_version(const std::string& wanted, const ProjectVersion& version);
// Lower-cased, only a-z and 0-9 kept.
std::string simple_name(std::string_view text);
// Without a leading game version ("1.21.1-", "mc1.20+"), a trailing loader
// name and anything after a "+" past the first character.
std::string clean_version(std::string_view text);
// The catalogue slug of a library mod whose id differs from it; else the id.
std::string catalogue_slug(const std::string& mod_id);

}  // namespace dori_doctor::fix_runner
