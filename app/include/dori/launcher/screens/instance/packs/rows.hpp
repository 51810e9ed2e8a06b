#pragma once
// The entries of an installed list: a recorded file (catalogue icon, version
// chip, update check, statistics on cards) and a file without a record (its
// own jar metadata on cards). Each builds a row for the list view or a card
// for the grid view, registers it with the list's multi-select and appends
// it. UI thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/launcher/screens/instance/packs/pack_tab.hpp"
#include "dori/launcher/screens/instance/selection/selection.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance::packs {

// Where one fill puts its entries.
struct RowPlace {
  dori_ui::node::NodeId list;  // the list's VBox
  bool grid = false;           // the grid view is on
  dori_ui::node::NodeId grid_box;  // the grid's FlowPane (grid view only)
  selection::SelectionPtr selection;
};

// A recorded entry: (root, second) — the row twice, or the card and its footer.
std::pair<dori_ui::node::NodeId, dori_ui::node::NodeId> asset_row(dori_ui::ui::Ui& ui, const PackTabPtr& tab,
                                                                  const std::filesystem::path& path, bool disabled,
                                                                  const dori_core::instance::InstalledAsset& record,
                                                                  const ListRefresh& refresh,
                                                                  const PendingUpdatesPtr& pending, bool grid);

// The build step of a recorded entry: asset_row, registered as selectable,
// appended to the grid or the list.
void add_asset_row(dori_ui::ui::Ui& ui, const PackTabPtr& tab, const RowPlace& place,
                   const std::filesystem::path& path, bool disabled, const dori_core::instance::InstalledAsset& record,
                   const ListRefresh& refresh, const PendingUpdatesPtr& pending);

// The build step of a file without a record.
void unknown_row(dori_ui::ui::Ui& ui, const PackTabPtr& tab, const RowPlace& place, const std::filesystem::path& path,
                 bool disabled, const ListRefresh& refresh);

// A project's catalogue statistics, as the grid cards show them.
struct ProjectStats {
  std::uint64_t downloads = 0;
  std::uint64_t followers = 0;
};

// Project id -> statistics; never pruned. UI thread only.
std::map<std::string, ProjectStats>& stats_cache();
// Cards waiting for their project's statistics: (project id, statistics
// line). Appended by cards, drained by the fill. UI thread only.
std::vector<std::pair<std::string, dori_ui::node::NodeId>>& pending_stats();

}  // namespace dori_launcher::screens::instance::packs
