#pragma once
// Putting a catalogue version into a profile: download with its SHA-1 check,
// one retry, the replaced file into the backups, the installed-content
// record, and the required dependencies.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/result.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core {
struct Env;
}

namespace dori_launcher::screens::instance::install {

// The completed fraction (0 to 1) of a download; called from any thread.
using Progress = std::function<void(double)>;

// One required dependency of a version, for the install dialog's checklist.
struct Row {
  std::string project_id;
  std::string title;  // the project id when the project can't be fetched
  std::optional<dori_core::modrinth::ProjectVersion> version;  // none when installed or not found
  bool installed = false;  // a mod of that project is recorded in the profile
};

// The install dialog's result: the version and the dependency versions left checked.
struct Picked {
  dori_core::modrinth::ProjectVersion version;
  std::vector<dori_core::modrinth::ProjectVersion> dependencies;
};

// The project type text of a content kind: "mod", "resourcepack", "shader".
const char* project_type(dori_core::instance::ContentKind kind);

// The file a version installs: its primary file, else its first; none without files.
const dori_core::modrinth::VersionFile* chosen_file(const dori_core::modrinth::ProjectVersion& version);

// The dependencies typed "required" that name a project, in version order.
std::vector<dori_core::modrinth::Dependency> required_dependencies(const dori_core::modrinth::ProjectVersion& version);

// The version with the greatest publication date (as text; the later one of
// equals), else the last one when none has a date.
std::optional<dori_core::modrinth::ProjectVersion> newest_version(
    const std::vector<dori_core::modrinth::ProjectVersion>& versions);

// Whether a failed write was refused by the system (permission, read-only
// file system), judged from the error and its causes.
bool is_access_failure(const dori::Error& error);

// Asks for write access to the folder; true when the install may try again.
// Linux offers no way to take a folder back without privileges: never granted.
bool ask_for_access(const std::string& file_name, const std::filesystem::path& folder);

// Downloads the version's file into `folder`, records it for the profile and
// moves `replaced` (a file name in `folder`) into the profile's backups.
// Two attempts; the failure text of the last. Worker threads only.
dori::Status download_and_record(const dori_core::Env& env, const std::string& profile_id,
                                 dori_core::instance::ContentKind kind, const std::filesystem::path& folder,
                                 const dori_core::modrinth::ProjectVersion& version,
                                 const std::optional<std::string>& replaced, const Progress& progress);

// The same, showing its own failure in an alert on the UI thread. Any thread.
void download_and_record_alert(const dori_core::Env& env, const std::string& profile_id,
                               dori_core::instance::ContentKind kind, const std::filesystem::path& folder,
                               const dori_core::modrinth::ProjectVersion& version,
                               const std::optional<std::string>& replaced, const Progress& progress);

// The error alert "Couldn't install {name}" (title and header) with the
// failure's text. UI thread.
void show_install_failure(dori_ui::ui::Ui& ui, const std::string& name, const dori::Error& error);

// A progress callback that shows the fraction in the progress control.
Progress progress_to(dori_ui::ui::Ui& ui, dori_ui::node::NodeId control);

// Installs the version on a background task, showing the progress control
// meanwhile; `on_done` runs afterwards, whatever the outcome. A version
// without files does nothing at all.
void install_version(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                     dori_core::instance::ContentKind kind, const std::filesystem::path& folder,
                     const dori_core::modrinth::ProjectVersion& version, const std::optional<std::string>& replaced,
                     dori_ui::node::NodeId progress, packs::UiAction on_done);

// The install dialog's result: the version as install_version, the
// dependencies into the mods folder on a second task whose end runs
// `on_done` once more.
void install_with_dependencies(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                               dori_core::instance::ContentKind kind, const std::filesystem::path& folder,
                               const Picked& picked, const std::optional<std::string>& replaced,
                               dori_ui::node::NodeId progress, packs::UiAction on_done);

// A row's version switch (worker thread): the version, and for mods the
// missing required dependencies; gives how many dependencies it tried.
std::size_t install_picked(const dori_core::Env& env, const std::string& profile_id, const std::string& mc_version,
                           dori_core::instance::ContentKind kind, const std::filesystem::path& folder,
                           const dori_core::modrinth::ProjectVersion& version,
                           const std::optional<std::string>& replaced);

// The checklist rows of the required dependencies (worker thread).
std::vector<Row> dependency_rows(const dori_core::Env& env, const std::string& profile_id,
                                 const std::string& mc_version,
                                 const std::vector<dori_core::modrinth::Dependency>& dependencies);

}  // namespace dori_launcher::screens::instance::install
