// Stand-in until the entries land: a plain row with the file name.
#include "dori/launcher/screens/instance/packs/rows.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::packs {

using dori_ui::node::NodeId;

namespace {

// Shows just the last part of the path: for mods/a.jar the label reads a.jar.
NodeId plain_row(dori_ui::ui::Ui& ui, const std::filesystem::path& path) {
  const NodeId row = ui.hbox({ui.label(dori_ui::node::kLabel, "Label", {"label"}, path.filename().string())}, 10);
  ui.add_class(row, "mod-row");
  return row;
}

// Shared last step of add_asset_row and unknown_row: the row gets its list check, if there is a
// selection, and is then appended to the grid box or the list.
void place_row(dori_ui::ui::Ui& ui, const RowPlace& place, const std::filesystem::path& path, NodeId row) {
  if (place.selection) selection::add_list_check(place.selection, ui, row, path, true, nullptr);
  ui.insert_child(place.grid ? place.grid_box : place.list, dori_ui::ui::Ui::kEnd, row);
}

}  // namespace

// Both halves of the pair are the same node here; add_asset_row uses the first.
std::pair<NodeId, NodeId> asset_row(dori_ui::ui::Ui& ui, const PackTabPtr&, const std::filesystem::path& path, bool,
                                    const dori_core::instance::InstalledAsset&, const ListRefresh&,
                                    const PendingUpdatesPtr&, bool) {
  const NodeId row = plain_row(ui, path);
  return {row, row};
}

// Builds the row through asset_row, telling it whether the place is a grid, and leaves the
// insertion to place_row.
void add_asset_row(dori_ui::ui::Ui& ui, const PackTabPtr& tab, const RowPlace& place,
                   const std::filesystem::path& path, bool disabled, const dori_core::instance::InstalledAsset& record,
                   const ListRefresh& refresh, const PendingUpdatesPtr& pending) {
  place_row(ui, place, path, asset_row(ui, tab, path, disabled, record, refresh, pending, place.grid).first);
}

// With no asset record to pass on, it goes straight to plain_row.
void unknown_row(dori_ui::ui::Ui& ui, const PackTabPtr&, const RowPlace& place, const std::filesystem::path& path,
                 bool, const ListRefresh&) {
  place_row(ui, place, path, plain_row(ui, path));
}

// Each thread has its own map, so entries stored on one thread are not seen on another.
std::map<std::string, ProjectStats>& stats_cache() {
  thread_local std::map<std::string, ProjectStats> cache;
  return cache;
}

// Per thread as well; the caller gets the list itself and may change it.
std::vector<std::pair<std::string, NodeId>>& pending_stats() {
  thread_local std::vector<std::pair<std::string, NodeId>> pending;
  return pending;
}

}  // namespace dori_launcher::screens::instance::packs
