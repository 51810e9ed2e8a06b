#pragma once
// A catalogue modpack installed as a new profile in one click: a Fabric
// version for a Minecraft version the launcher runs is chosen, the profile
// made, the pack's archive fetched into cache/mrpacks and its files and
// overrides installed; then the profile's page opens.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/result.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::library {

using dori_ui::node::NodeId;

// The chosen catalogue version and the Minecraft version it is made for.
struct ChosenVersion {
  dori_core::modrinth::ProjectVersion version;
  std::string minecraft;
};
struct NothingSuitable {};
// A failure sentence, nothing suitable, or the choice.
using VersionChoice = std::variant<std::string, NothingSuitable, ChosenVersion>;

// The first version (catalogue order) on Fabric (or without a loader list)
// that names a supported Minecraft version, with the first supported version
// it names in the table's order.
std::optional<ChosenVersion> pick_version(const std::vector<dori_core::modrinth::ProjectVersion>& versions);

// Background work: the project's Fabric versions asked and one picked.
VersionChoice choose_modpack_version(const std::string& project_id);
// An install button shown done: disabled, with a check.
void show_installing(dori_ui::ui::Ui& ui, NodeId button);
// Whether the pack's install is on its way, from its click to its last
// message: a row built meanwhile shows its button done.
bool modpack_installing(const dori_ui::ui::Ui& ui, const std::string& project_id);
// The install button's click: the button marked done, a toast, the choice;
// nothing more while the pack's install is on its way.
void install_modpack_profile(dori_ui::ui::Ui& ui, NodeId button, const std::string& project_id,
                             const std::string& title);
// The choice's completion: a message, or the profile made on a second task
// and its files installed on a third.
void modpack_version_chosen(dori_ui::ui::Ui& ui, const std::string& project_id, const std::string& title,
                            VersionChoice choice);
// Background work: the pack's archive fetched (or found in the cache), its
// files and override folders installed into the profile.
dori::Status install_modpack_files(const dori_core::Env& env, const std::string& profile_id,
                                   const dori_core::modrinth::ProjectVersion& version);
// The install's completion: "{} is ready" and the page of the profile (as
// stored after the install, read on the install's worker), or a message.
void modpack_installed(dori_ui::ui::Ui& ui, const std::string& project_id, const std::string& title,
                       const dori_core::instance::Instance& profile, dori::Status result);

}  // namespace dori_launcher::screens::library
