#pragma once
// The installed list of a Mods, Resource packs or Shaders tab: toolbar
// (count, update-all, search, list/grid switch) over the scrolling list, the
// floating select bar, the batched fill that rebuilds its entries from the
// folder, and the search that shows or hides them. UI thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance::packs {

// Builds the view once per tab: its root and the refresh function.
std::pair<dori_ui::node::NodeId, ListRefresh> installed_view(dori_ui::ui::Ui& ui, const PackTabPtr& tab);

// Whether the stored list/grid choice is the grid ("grid" in config/pack-view).
// Reads the file: on a worker.
bool grid_view_chosen(const std::filesystem::path& data_dir);

// Told, as a fill's listing is back, whether the stored choice is the grid.
using ViewShown = std::function<void(dori_ui::ui::Ui&, bool grid)>;

// Rebuilds the list's entries from the folder, listed on a worker with the
// stored list/grid choice: slices of about 2 ms of building (24 entries at
// most), the first when the listing is back, the others over the next
// frames; every file gets its entry, those the search leaves out hidden. A
// newer fill of the list drops an older one's.
void add_rows_in_batches(dori_ui::ui::Ui& ui, const PackTabPtr& tab, dori_ui::node::NodeId list,
                         const ListRefresh& refresh, const std::string& search, const PendingUpdatesPtr& pending,
                         dori_ui::node::NodeId count_label, const selection::SelectionPtr& selection,
                         ViewShown view_shown = {});

// The search's keystroke: shows the list's entries it matches (title or
// file name, trimmed and lower-cased) and hides the others, touching only
// those whose state changes, a first screen's worth (24) in a slice of time
// now and in each frame after, with `after` run after each slice; the rest
// of a fill under way follows it too. A newer keystroke or fill drops the
// changes still to come.
void filter_rows(dori_ui::ui::Ui& ui, dori_ui::node::NodeId list, const std::string& search, const UiAction& after);

// Whether the list shows an entry, or else anything (the empty state, the
// folder's error).
bool shows_entries(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId list);

// The most entries a fill builds in one frame.
inline constexpr std::size_t kFirstRows = 24;

// The fill a list shows now: a newer fill of the same list ends the pending
// slices of an older one; fills of other lists leave it alone. 0 before the
// first fill.
std::uint64_t fill_generation(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId list);

// "mods", "resource packs", "shader packs".
std::string_view content_kind_name(dori_core::instance::ContentKind kind);

// The update-all button's text: "Update 1 {singular}", else "Update all ({n})".
std::string update_all_text(std::string_view kind_name, std::size_t pending);

// The pending updates' change hook: the update-all button's text, tooltip
// (one name per line) and visibility.
void show_pending_count(dori_ui::ui::Ui& ui, const PendingUpdatesPtr& pending, std::string_view kind_name,
                        dori_ui::node::NodeId button);

// "Update all": installs the pending updates' newer versions one after
// another on a background task (a failed one is reported and skipped),
// showing "Updating {i} of {n}..." and the progress; then refreshes the list.
// Nothing pending: nothing happens.
void update_all(dori_ui::ui::Ui& ui, const PendingUpdatesPtr& pending, const PackTabPtr& tab,
                const ListRefresh& refresh, dori_ui::node::NodeId button, dori_ui::node::NodeId progress);

// The statistics of the cards that waited for them: one catalogue request
// on a background task, then the cache and the cards' statistics lines.
void fetch_stats(dori_ui::ui::Ui& ui, std::vector<std::pair<std::string, dori_ui::node::NodeId>> waiting);

}  // namespace dori_launcher::screens::instance::packs
