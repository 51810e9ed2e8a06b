#pragma once
// The entries of an installed list: a recorded file (catalogue icon, version
// chip, update check, statistics on cards) and a file without a record (its
// own jar metadata on cards). Each builds a row for the list view or a card
// for the grid view, registers it with the list's multi-select and appends
// it. UI thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/screens/profile/packs/row_pieces.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance::packs {

// The entries of a list's last listing, each with the lower-cased text the
// search matches: built once per listing, a search only shows or hides them.
struct ListEntries {
  struct Entry {
    dori_ui::node::NodeId root;
    std::string text;
  };
  std::string query;  // the search, trimmed and lower-cased
  std::vector<Entry> entries;
  std::uint64_t generation = 0;  // a new keystroke or listing drops an older keystroke's changes
  bool matches(std::string_view text) const { return query.empty() || text.find(query) != std::string_view::npos; }
};

// Where one fill puts its entries.
struct RowPlace {
  dori_ui::node::NodeId list;  // the list's VBox
  bool grid = false;           // the grid view is on
  dori_ui::node::NodeId grid_box;  // the grid's FlowPane (grid view only)
  selection::SelectionPtr selection;
  std::shared_ptr<ListEntries> entries;  // the list's; none: always shown
  std::string text;                      // the entry's text for the search
};

// A recorded entry: (root, second) — the row twice, or the card and its
// footer. `forbidden_on` names the server profiles whose rules forbid it
// (worked out with the listing: `forbidden_files`).
std::pair<dori_ui::node::NodeId, dori_ui::node::NodeId> asset_row(
    dori_ui::ui::Ui& ui, const PackTabPtr& tab, const std::filesystem::path& path, const std::optional<FileFacts>& facts,
    bool disabled, const dori_core::instance::InstalledAsset& record, const ListRefresh& refresh,
    const PendingUpdatesPtr& pending, bool grid, const std::vector<std::string>& forbidden_on = {});

// The build step of a recorded entry: asset_row, registered as selectable,
// appended to the grid or the list.
void add_asset_row(dori_ui::ui::Ui& ui, const PackTabPtr& tab, const RowPlace& place,
                   const std::filesystem::path& path, const std::optional<FileFacts>& facts, bool disabled, const dori_core::instance::InstalledAsset& record,
                   const ListRefresh& refresh, const PendingUpdatesPtr& pending,
                   const std::vector<std::string>& forbidden_on = {});

// The build step of a file without a record.
void unknown_row(dori_ui::ui::Ui& ui, const PackTabPtr& tab, const RowPlace& place, const std::filesystem::path& path,
                 const std::optional<FileFacts>& facts, bool disabled, const ListRefresh& refresh);

// The version chip's text of a record's version number: the build after
// "+", a loader suffix and an "mc{game}-" prefix cut, at most 14
// characters, with "v" before a leading digit.
std::string chip_text(const std::optional<std::string>& version_number);

// An entry's title: Geist 13 px bold in the theme's text colour, ended with
// an ellipsis when it doesn't fit.
dori_ui::node::NodeId row_title(dori_ui::ui::Ui& ui, std::string_view text);

// Gives the node's text the theme's text colour.
void theme_text_fill(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node);

// The trash button "Remove" of an entry, running `action` when clicked.
dori_ui::node::NodeId remove_button(dori_ui::ui::Ui& ui, const UiAction& action);

// A label never narrower than its text.
dori_ui::node::NodeId fitted_label(dori_ui::ui::Ui& ui, std::string_view cls, std::string_view text);

// Registers an entry with the list's multi-select (a card with its footer
// as the check holder) and with the list's entries, shown when the search
// matches it, and appends its root to the grid or the list.
void place_entry(dori_ui::ui::Ui& ui, const RowPlace& place, dori_ui::node::NodeId root, dori_ui::node::NodeId second,
                 const std::filesystem::path& path, bool selectable, const UiAction& action);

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
