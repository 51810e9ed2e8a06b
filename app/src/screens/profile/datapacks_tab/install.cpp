// A catalogue datapack into a world: the download, the record, the required
// dependencies, and the task that runs them.
#include "dori/launcher/screens/profile/datapacks_tab/install.hpp"

#include <utility>

#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/modpack/world_datapacks.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/modrinth/search.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {
namespace {

namespace fs = std::filesystem;
using dori_core::modrinth::ProjectVersion;
using dori_core::modrinth::VersionFile;

// The version a dependency names; none when it can't be resolved.
std::optional<ProjectVersion> dependency_version(const dori_core::modrinth::Dependency& dependency,
                                                 const std::string& mc_version) {
  // An exact version id wins over the project id and is fetched as named, without a look at
  // mc_version.
  if (dependency.version_id) return dori_core::modrinth::get_version(*dependency.version_id);
  if (!dependency.project_id) return std::nullopt;
  // With only a project id, the datapack versions for mc_version are listed and the newest is
  // taken. A failed lookup and an empty list both end as nullopt, which makes
  // install_with_dependencies pass over the dependency.
  auto versions = dori_core::modrinth::project_versions(*dependency.project_id, mc_version, "datapack", "");
  if (!versions) return std::nullopt;
  return newest_version(*versions);
}

// What the failure alert names: the file, else the version.
std::string shown_name(const ProjectVersion& version) {
  // Uses the same chosen_file pick as download_and_record, so the alert names the file that was
  // being fetched. Without a file it falls back to the name, then the version number, then the id.
  if (const VersionFile* file = install::chosen_file(version)) return file->filename;
  return version.name.value_or(version.version_number.value_or(version.id));
}

}  // namespace

// Undated versions are skipped while looking for the newest. The comparison is strict, so of two
// equal dates the one listed first stays. With none dated, the first of the list is returned; only
// an empty list gives nullopt. For example, an undated version followed by ones from January and
// March gives the March one.
std::optional<ProjectVersion> newest_version(const std::vector<ProjectVersion>& versions) {
  const ProjectVersion* newest = nullptr;
  for (const ProjectVersion& v : versions) {
    if (!v.date_published) continue;
    if (!newest || !newest->date_published || *v.date_published > *newest->date_published) newest = &v;
  }
  if (newest) return *newest;
  if (versions.empty()) return std::nullopt;
  return versions.front();
}

// Blocks on network and disk, so it belongs on a worker. An error means the file was not
// installed; once the download has succeeded the result is ok, whether or not a record could be
// written.
dori::Status download_and_record(const dori_core::Env& env, const fs::path& folder, const ProjectVersion& version) {
  const VersionFile* file = install::chosen_file(version);
  if (!file) return dori::Error("The catalogue lists no file for this version.");
  // The name comes from the catalogue: it must stay inside the folder.
  if (!dori_core::files::is_plain_name(file->filename)) {
    return dori::Error("\"" + file->filename + "\" is not a plain file name.");
  }
  // The download writes through this opened folder, by the bare name checked above, so opened must
  // stay alive until it returns.
  auto opened = dori_core::modpack::open_world_datapacks(folder, true);
  if (!opened) return opened.error();
  // Missing hashes and a missing sha1 both become nullopt; the size is handed over either way.
  const std::optional<std::string> sha1 = file->hashes ? file->hashes->sha1 : std::nullopt;
  if (auto got = dori_core::download::download_verified_at(env, file->url, opened->get(), file->filename, sha1,
                                                           static_cast<std::int64_t>(file->size));
      !got) {
    return got;
  }
  const std::optional<dori_core::modrinth::Project> project = dori_core::modrinth::get_project(version.project_id);
  // The file is already in place, so a failed project lookup isn't a failed install. It leaves no
  // record, and the world's list then shows the archive as "Not from Modrinth".
  if (!project) return dori::ok();
  dori_core::modpack::DatapackAsset asset;
  asset.project_id = project->id;
  asset.version_id = version.id;
  // The key by which list_archives joins a record to its archive, so it must equal the name the
  // download was saved under.
  asset.filename = file->filename;
  asset.title = project->title;
  asset.description = project->description;
  asset.icon_url = project->icon_url;
  asset.version_number = version.version_number;
  (void)dori_core::modpack::record_world_datapack(folder, std::move(asset));
  return dori::ok();
}

// The status is that of the requested version alone. Dependencies are tried whatever that status
// is, and their failures are dropped. Only the version's own required dependencies are fetched,
// not the dependencies of those.
dori::Status install_with_dependencies(const dori_core::Env& env, const fs::path& folder,
                                       const ProjectVersion& version, const std::string& mc_version) {
  dori::Status done = download_and_record(env, folder, version);
  for (const dori_core::modrinth::Dependency& dependency : install::required_dependencies(version)) {
    if (const auto needed = dependency_version(dependency, mc_version)) {
      (void)download_and_record(env, folder, *needed);
    }
  }
  return done;
}

void install_datapack_version(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                              const fs::path& folder, const ProjectVersion& version, dori_ui::node::NodeId progress,
                              InstallDone on_done) {
  ui.set_visible(progress, true);
  // The worker gets copies of the environment, folder, version and game version, because the
  // caller's references may be gone by the time it runs.
  widgets::background(
      ui,
      [env = app::app()->env(), folder, version, mc = profile.mc_version.value_or("")] {
        return install_with_dependencies(env, folder, version, mc);
      },
      [progress, on_done = std::move(on_done), name = shown_name(version)](dori_ui::ui::Ui& u, dori::Status done) {
        // The screen may have been closed during the download, so the node is checked first. The
        // alert and on_done still run when it is gone.
        if (u.live(progress)) u.set_visible(progress, false);
        if (!done) install::show_install_failure(u, name, done.error());
        // Both the pointer and the function it holds may be empty, so both are tested before the
        // call.
        if (on_done && *on_done) (*on_done)(u, static_cast<bool>(done));
      });
}

}  // namespace dori_launcher::screens::instance::datapacks_tab
