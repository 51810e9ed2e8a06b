#pragma once
// Putting a catalogue datapack into one world: its file and its required
// dependencies into the world's datapacks folder, each recorded in the
// folder's ".dori-datapacks.json".

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/result.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core {
struct Env;
}
namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::datapacks_tab {

// The version with the greatest publication date (compared as text); of
// equal dates the one listed first; versions without a date rank lowest, so
// the first one listed when none has a date. None for an empty list.
std::optional<dori_core::modrinth::ProjectVersion> newest_version(
    const std::vector<dori_core::modrinth::ProjectVersion>& versions);

// Downloads the version's file (its primary file, else its first) into the
// folder and records it, replacing a record of the same file name. Fails
// when there is no file, its name is not one plain name, the folder can't
// be made or the download or its check fails; a project the catalogue
// can't give keeps the file without a record. Worker threads only.
dori::Status download_and_record(const dori_core::Env& env, const std::filesystem::path& folder,
                                 const dori_core::modrinth::ProjectVersion& version);

// The version, then each of its required dependencies (by version id, else
// the newest version of the project for `mc_version`; one that can't be
// resolved or installed is skipped); dependencies of dependencies are not
// followed. The version's own failure. Worker threads only.
dori::Status install_with_dependencies(const dori_core::Env& env, const std::filesystem::path& folder,
                                       const dori_core::modrinth::ProjectVersion& version,
                                       const std::string& mc_version);

// Runs once an install has ended: whether the version itself went in.
using InstallDone = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, bool installed)>>;

// Shows the progress node, installs on a background task, hides the node
// again, shows "Couldn't install {}" when the version failed and runs
// `on_done`. Returns at once.
void install_datapack_version(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                              const std::filesystem::path& folder, const dori_core::modrinth::ProjectVersion& version,
                              dori_ui::node::NodeId progress, InstallDone on_done);

}  // namespace dori_launcher::screens::instance::datapacks_tab
