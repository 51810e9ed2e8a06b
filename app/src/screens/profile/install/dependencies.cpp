// A version's required dependencies and what installing them would take.
#include <set>

#include "dori/core/env.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"

namespace dori_launcher::screens::instance::install {

using dori_core::modrinth::Dependency;
using dori_core::modrinth::ProjectVersion;

// Entries without a project id are dropped, since dependency_rows looks everything up by it.
std::vector<Dependency> required_dependencies(const ProjectVersion& version) {
  std::vector<Dependency> out;
  if (!version.dependencies) return out;
  for (const Dependency& d : *version.dependencies) {
    if (d.dependency_type == "required" && d.project_id) out.push_back(d);
  }
  return out;
}

std::optional<ProjectVersion> newest_version(const std::vector<ProjectVersion>& versions) {
  const ProjectVersion* newest = nullptr;
  for (const ProjectVersion& v : versions) {
    // On equal dates the later entry wins. Versions without a date are passed over here.
    if (v.date_published && (!newest || *v.date_published >= *newest->date_published)) newest = &v;
  }
  if (newest) return *newest;
  if (versions.empty()) return std::nullopt;
  // With no dates at all, the last entry of the list stands in.
  return versions.back();
}

// Makes one row per dependency, in the given order. It reads the installed mods once, then queries
// the project service for each row, so it can take a while.
std::vector<Row> dependency_rows(const dori_core::Env& env, const std::string& profile_id,
                                 const std::string& mc_version, const std::vector<Dependency>& dependencies) {
  std::set<std::string> installed;
  for (const auto& asset :
       dori_core::instance::read_installed_assets(env.data_dir, profile_id, dori_core::instance::ContentKind::Mod)) {
    if (asset.project_id) installed.insert(*asset.project_id);
  }
  std::vector<Row> rows;
  for (const Dependency& d : dependencies) {
    Row row;
    row.project_id = d.project_id.value_or("");
    row.installed = installed.contains(row.project_id);
    const auto project = dori_core::modrinth::get_project(row.project_id);
    // If the project can't be fetched, its id serves as the title.
    row.title = project ? project->title : row.project_id;
    // An installed dependency needs no download, so its version isn't looked up.
    if (!row.installed) {
      // A dependency that names a version gets exactly that one. Otherwise the newest Fabric build
      // for this game version is taken. If the lookup fails, the row is still listed, without a
      // version.
      if (d.version_id) {
        auto version = dori_core::modrinth::fetch_version(dori_core::modrinth::base_address() + "/version/" +
                                                          dori_core::modrinth::form_encode(*d.version_id));
        if (version) row.version = std::move(*version);
      } else if (auto versions = dori_core::modrinth::project_versions(row.project_id, mc_version, "mod", "fabric")) {
        row.version = newest_version(*versions);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace dori_launcher::screens::instance::install
