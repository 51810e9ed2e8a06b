#pragma once
// The catalogue page of one project inside a caller's container: header
// with the install and website buttons, then the Description, Gallery and
// Versions tabs. The caller hands in the way back and, for `show_with` and
// `build_page`, how a version is installed. UI thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/screens/profile/project_detail/body.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::project_detail {

using dori_ui::node::NodeId;

// Runs when the page's Back button is pressed.
using BackAction = packs::UiAction;
// Installs one version (a copy it owns); runs when an install button is pressed.
using InstallAction =
    std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, dori_core::modrinth::ProjectVersion)>>;

// The failure text of an opening that couldn't load the project.
inline constexpr std::string_view kLoadFailed = "Couldn't load this page. Check your connection and try again.";

// Opens the project for one content kind of the profile: the project, its
// versions for the profile's game version and what the profile has
// installed are loaded on a background task; an install goes through the
// profile's install flow and reopens the page. Returns at once.
void show(dori_ui::ui::Ui& ui, NodeId container, const dori_core::instance::Instance& profile,
          dori_core::instance::ContentKind kind, const std::filesystem::path& folder, const std::string& project_id,
          BackAction back);

// Opens the project with the caller's project type ("modpack", "datapack",
// ...), game version (empty for none), way back and install action; the
// page knows nothing installed. Returns at once.
void show_with(dori_ui::ui::Ui& ui, NodeId container, const std::string& project_id, const std::string& project_type,
               const std::string& game_version, BackAction back, InstallAction install);

// The page of a loaded project: a StackPane without classes that the caller
// makes its container's only child (the picture viewer lies over it).
// `body` the description's blocks, parsed where the project was loaded;
// `versions` in catalogue order; `installed` the version ids installed
// where the page installs to.
NodeId build_page(dori_ui::ui::Ui& ui, BackAction back, const dori_core::modrinth::Project& project,
                  const std::vector<BodyBlock>& body, std::vector<dori_core::modrinth::ProjectVersion> versions,
                  std::vector<std::string> installed, InstallAction install);

// What an opening by `show` keeps for its completion and installs.
struct Opening {
  dori_core::instance::Instance profile;
  dori_core::instance::ContentKind kind = dori_core::instance::ContentKind::Mod;
  std::filesystem::path folder;  // the kind's content folder
  std::string project_id;
  BackAction back;
  NodeId container;
};

// The install action of a page opened by `show`: the version through the
// profile's install flow, with a fresh progress bar; its end reopens the page.
void install_into_profile(dori_ui::ui::Ui& ui, const Opening& opening, const dori_core::modrinth::ProjectVersion& version);
// Loads the page of the opening again in its container.
void reopen(dori_ui::ui::Ui& ui, const Opening& opening);

// Whether openings load nothing: the scripted run without "dori.flows".
bool offline();

// The version the header offers: the first without a type or typed
// "release", else the first; none for no versions.
std::optional<std::size_t> picked_version(const std::vector<dori_core::modrinth::ProjectVersion>& versions);

// The header button's look: "No version", "Installed", "Update" or "Install".
struct HeaderButton {
  std::string text;
  bool enabled = false;
  std::optional<std::size_t> version;  // the picked version it installs
};
HeaderButton header_button(const std::vector<dori_core::modrinth::ProjectVersion>& versions,
                           const std::vector<std::string>& installed);

// The project's page on the catalogue website: "{site}/project/{slug}", the
// slug as one path segment.
std::string website_address(std::string_view slug);

// A count with its icon ("download", "heart") before it.
NodeId stat_chip(dori_ui::ui::Ui& ui, std::string_view icon, std::string_view text);

// The page's tabs: one button and one content each, and the scroll pane
// around the contents.
struct Tabs {
  std::vector<NodeId> buttons;
  std::vector<NodeId> contents;
  NodeId scroll;
};
// Shows tab `index` alone, marks its button and scrolls to the top.
void switch_tab(dori_ui::ui::Ui& ui, const Tabs& tabs, std::size_t index);

// What every install button does: it turns into a disabled
// "Installing..." and the install action gets the version.
void install_click(dori_ui::ui::Ui& ui, NodeId button, const dori_core::modrinth::ProjectVersion& version,
                   const InstallAction& install);

}  // namespace dori_launcher::screens::instance::project_detail
