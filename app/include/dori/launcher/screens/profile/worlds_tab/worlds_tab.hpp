#pragma once
// The Worlds tab of a profile's page: the profile's single-player worlds as
// cards, filtered by name, their folders, deleting one after a confirmation,
// and imports from a world folder or a zip file, chosen or dropped.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/world/importer.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::worlds_tab {

using dori_core::world::importer::WorldSummary;
using dori_ui::node::NodeId;

// The tab's state, shared by its handlers and by the completions of its
// workers (an import may end after the tab is gone). UI thread.
struct WorldsTab {
  std::filesystem::path saves;
  NodeId list_box;
  NodeId count_label;
  NodeId search_field;
  NodeId status_label;
  std::string profile_id;
  // The worlds as the last read found them, in display order: typing
  // filters these and reads nothing.
  std::vector<WorldSummary> worlds;
  // The newest read: an older one's answer is dropped.
  std::uint64_t reads = 0;
};
using WorldsTabPtr = std::shared_ptr<WorldsTab>;

// Cards at least this wide share a row.
inline constexpr double kCardWidth = 340;

// The tab's root for the profile (holding the tab's state as its data); its
// worlds are read on a worker.
NodeId build(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);
// The count label and the list box from the worlds last read and the search
// field's text.
void build_list(dori_ui::ui::Ui& ui, const WorldsTabPtr& tab);
// Reads the saves folder's worlds on a worker, then builds the list when the
// tab is still shown.
void reload(dori_ui::ui::Ui& ui, const WorldsTabPtr& tab);

// The text without Minecraft formatting codes: each section sign goes with
// the character after it (a last one alone).
std::string strip_formatting(std::string_view text);
// A new 64 x 64 icon node for the world: its icon.png, else the logo.
NodeId world_icon(dori_ui::ui::Ui& ui, const WorldSummary& world);
// "Survival", "Creative", ... with " (Hardcore)" for a hardcore world.
std::string mode_tag(const WorldSummary& world);
// "Played 5 Mar 2024, 14:07" in local time, or "Never played" for 0 or less
// or a year beyond the calendar's (-32767 to 32767).
std::string played_text(std::int64_t last_played);
// "0 worlds", "1 world", "12 worlds".
std::string count_text(std::size_t count);
// The worlds whose name (formatting codes and all) holds the query, both
// trimmed and lower-cased in full Unicode; all for a blank query.
std::vector<const WorldSummary*> matching(const std::vector<WorldSummary>& worlds, std::string_view query);

// Asks "Delete world?" over the shell; OK deletes the world's folder.
void confirm_delete(dori_ui::ui::Ui& ui, const WorldsTabPtr& tab, const WorldSummary& world);
// The dialog's answer: only OK deletes, on a worker, and never while the
// profile's game runs; the status line tells the outcome.
void delete_world(dori_ui::ui::Ui& ui, const WorldsTabPtr& tab, const WorldSummary& world,
                  const dori_ui::dialog::DialogResult& result);

// Shows "Importing {}..." and imports the world on a worker.
void run_import(dori_ui::ui::Ui& ui, const WorldsTabPtr& tab, const std::filesystem::path& source);
// The import's work: "Imported "{}"" or "Import failed: {}"; refused while
// the profile's game runs, and when the saves folder is a link.
std::string import_worker(const std::string& profile_id, const std::filesystem::path& saves,
                          const std::filesystem::path& source);
// Shows the result and reads the worlds again, when the tab is still shown.
void import_done(dori_ui::ui::Ui& ui, const WorldsTabPtr& tab, const std::string& result);

}  // namespace dori_launcher::screens::instance::worlds_tab
