#pragma once
// The Profiles page ("library"): a header with the search field, Import and
// New profile, the grid of profile cards (last played first, filtered as the
// player types), and a bottom row with the modpack panel and the panel of
// other launchers found on this computer.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/library/card.hpp"

namespace dori_launcher::screens::library {

// The query typed last; it outlives the page for the life of the process.
std::string& last_query();

// The cards, the grid they go in and the column count (0 until the grid
// reports a width).
struct GridState {
  std::vector<CardEntry> cards;
  NodeId grid;
  int columns = 0;
};
using GridPtr = std::shared_ptr<GridState>;

// floor((width + 14) / 270), held within 2 to 4.
int column_count(double width);

// Last launch first (0 for none), then the newest created; a stable sort.
std::vector<dori_core::instance::Instance> order_profiles(std::vector<dori_core::instance::Instance> profiles,
                                                          const std::vector<dori_core::settings::QuickLaunch>& launches);

// What the page reads from disk: the ordered profiles, the quick launches
// and each profile's mod count by id. Blocks.
struct Shelf {
  std::vector<dori_core::instance::Instance> profiles;
  std::vector<dori_core::settings::QuickLaunch> launches;
  std::map<std::string, std::size_t> mods;
};
Shelf read_shelf(const std::filesystem::path& data_dir);

// Shows the cards whose key holds the trimmed, lower-cased query in the
// grid in order, row by row; the others stay in it hidden.
void fill_profile_grid(const GridState& state, dori_ui::ui::Ui& ui);

// A glass panel: a header row with the title and the note; the caller
// appends its content.
NodeId panel(dori_ui::ui::Ui& ui, std::string_view title, std::string_view note);

// Builds the page and shows it; the cards follow once the disk is read.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::library
