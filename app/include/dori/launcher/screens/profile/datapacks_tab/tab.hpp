#pragma once
// The Datapacks tab of a profile: on the left the world picker or the open
// world's datapacks, on the right the add panel that searches the catalogue
// and installs into the world open on the left. UI thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/core/world/importer.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::datapacks_tab {

using dori_core::world::importer::WorldSummary;
using dori_ui::node::NodeId;
using packs::UiAction;

// Opens a project's catalogue page by its id.
using OpenDetail = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, const std::string&)>>;

// The add panel's state.
struct AddPanel {
  dori_core::instance::Instance profile;
  UiAction after_install;  // rebuilds the world view
  NodeId results;          // the result rows' VBox
  NodeId search;           // the search field
  NodeId target;           // the line saying where installs go
  std::uint64_t request = 0;  // raised by every reload; only the newest shows
  std::optional<WorldSummary> target_world;  // the world open on the left
  OpenDetail open_detail;  // set once the tab is built
};
using AddPanelPtr = std::shared_ptr<AddPanel>;

// The tab's state. Its tab root holds it; the add panel's actions reach it
// weakly, so neither keeps the other.
struct DatapacksTab {
  dori_core::instance::Instance profile;
  NodeId host;                               // the left column's StackPane
  std::optional<WorldSummary> chosen_world;  // the world opened last
  AddPanelPtr add_panel;
  // Raised by each view put into the host: a world's view read on a worker
  // for an older one is dropped.
  std::uint64_t host_generation = 0;
};
using TabPtr = std::shared_ptr<DatapacksTab>;

// The tab for the profile: an HBox of the left column and the add panel,
// carrying "dori.ownGlass"; it opens on the world picker.
NodeId build(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);

// The add panel's target line and target world follow `world` (none: the
// world picker is shown), then the results reload.
void set_target_world(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::optional<WorldSummary>& world);

// Reloads the results: raises the request counter, shows placeholder rows
// and searches for the trimmed field text on a background task.
void load_add(dori_ui::ui::Ui& ui, const AddPanelPtr& panel);

// The install action of a catalogue page opened before any world: says
// "Pick a world first" and installs nothing.
void no_world_install(dori_ui::ui::Ui& ui, const dori_core::modrinth::ProjectVersion& version);

using widgets::classed_label;
// A message Label in the theme's text colour.
NodeId theme_line(dori_ui::ui::Ui& ui, std::string_view text);

// The world's name as every card shows it: formatting codes removed.
std::string world_name(const WorldSummary& world);

// {profile's saves}/{world folder}/datapacks.
std::filesystem::path datapacks_dir(const dori_core::instance::Instance& profile, const std::string& world_folder);

}  // namespace dori_launcher::screens::instance::datapacks_tab
