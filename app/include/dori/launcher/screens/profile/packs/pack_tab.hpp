#pragma once
// The records one Mods, Resource packs or Shaders tab of the profile page
// shares between its add panel, installed list, row filling and rows.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::packs {

// An action on the UI thread; shared by the nodes and tasks that call it.
using UiAction = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>>;

// The installed list's refresh function.
using ListRefresh = UiAction;

// The tab record: one per tab body, shared by every action of the tab.
struct PackTab {
  dori_core::instance::Instance profile;
  std::filesystem::path folder;  // the kind's content folder of the profile
  dori_ui::node::NodeId overlay;  // the page's overlay layer (dialogs)
  dori_ui::node::NodeId body_host;  // the content section's StackPane
  // File names already handed to identification.
  std::shared_ptr<std::set<std::string>> identifying = std::make_shared<std::set<std::string>>();
  // File names a shown catalogue hit counts as installed by name alone.
  std::shared_ptr<std::set<std::string>> claimed = std::make_shared<std::set<std::string>>();
  // The installed list once built: its root and refresh function.
  std::shared_ptr<std::optional<std::pair<dori_ui::node::NodeId, ListRefresh>>> list =
      std::make_shared<std::optional<std::pair<dori_ui::node::NodeId, ListRefresh>>>();
  dori_core::instance::ContentKind kind = dori_core::instance::ContentKind::Mod;
};
using PackTabPtr = std::shared_ptr<const PackTab>;

// One row's newer version, waiting for "Update all".
struct PendingUpdate {
  std::string key;  // the installed file's name
  dori_core::instance::InstalledAsset record;
  dori_core::modrinth::ProjectVersion version;
};

// The pending updates and row order of one installed list.
struct PendingUpdates {
  std::vector<PendingUpdate> entries;  // in insertion order
  std::vector<std::string> order;       // base names, in row order
  UiAction on_change;                   // the change hook, if any
};
using PendingUpdatesPtr = std::shared_ptr<PendingUpdates>;

// What the profile page's folder watch knows of one content folder.
struct FolderStampEntry {
  std::uint64_t stamp = 0;
  dori_ui::node::NodeId host;  // the list's body host: its liveness gates the reload
  UiAction reload;             // reloads the installed list, if any
};

// Content folder -> entry; UI thread only.
std::map<std::filesystem::path, FolderStampEntry>& folder_stamps();

}  // namespace dori_launcher::screens::instance::packs
