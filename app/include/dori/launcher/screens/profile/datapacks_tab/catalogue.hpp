#pragma once
// The Datapacks tab's catalogue side: the search, its result rows with their
// Add buttons, and a datapack's catalogue page in the tab's host. UI thread
// unless said otherwise.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dori/core/modrinth/search.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/tab.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {

// The catalogue's datapacks for a query; none when the catalogue couldn't
// be asked.
using SearchReply = std::optional<std::vector<dori_core::modrinth::SearchHit>>;

// Worker thread: up to 20 datapacks for the game version (empty: an empty
// version facet), by downloads for an empty query, else by relevance;
// none at once when offline.
SearchReply search_datapacks(const std::string& query, const std::string& game_version, bool offline);

// Worker thread: the project ids recorded in a world's datapacks folder.
std::set<std::string> recorded_projects(const std::filesystem::path& folder);

// A search's hits with the project ids recorded for the target world, read
// on the same worker.
struct Found {
  SearchReply hits;
  std::set<std::string> recorded;
};

// A search's completion: dropped unless `request` is still the newest and
// the list still stands.
void show_results(dori_ui::ui::Ui& ui, const AddPanelPtr& panel, std::uint64_t request, Found found);

// One result row, appended to the panel's results; "Added" when `recorded`.
void add_row(dori_ui::ui::Ui& ui, const AddPanelPtr& panel, const dori_core::modrinth::SearchHit& hit, bool recorded);

// The project's catalogue page in the tab's host: with the world opened
// last, its installed versions and installs into it; before any world,
// installs only say "Pick a world first".
void show_detail(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::string& project_id);

}  // namespace dori_launcher::screens::instance::datapacks_tab
