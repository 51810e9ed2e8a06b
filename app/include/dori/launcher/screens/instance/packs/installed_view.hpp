#pragma once
// The installed list of a Mods, Resource packs or Shaders tab: toolbar
// (count, update-all, search, list/grid switch) over the scrolling list, the
// floating select bar, and the batched fill that rebuilds its entries from
// the folder. UI thread.

#include <filesystem>
#include <string>
#include <utility>

#include "dori/launcher/screens/instance/packs/pack_tab.hpp"
#include "dori/launcher/screens/instance/selection/selection.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance::packs {

// Builds the view once per tab: its root and the refresh function.
std::pair<dori_ui::node::NodeId, ListRefresh> installed_view(dori_ui::ui::Ui& ui, const PackTabPtr& tab);

// Whether the stored list/grid choice is the grid ("grid" in config/pack-view).
bool grid_view_chosen(const std::filesystem::path& data_dir);

// Rebuilds the list's entries from the folder: 24 at once, the rest in
// slices of about 8 ms over the next frames.
void add_rows_in_batches(dori_ui::ui::Ui& ui, const PackTabPtr& tab, dori_ui::node::NodeId list,
                         const ListRefresh& refresh, const std::string& search, const PendingUpdatesPtr& pending,
                         dori_ui::node::NodeId count_label, const selection::SelectionPtr& selection);

}  // namespace dori_launcher::screens::instance::packs
