// The world picker: one card per world of the profile, most recently played
// first.
#include "dori/launcher/screens/profile/datapacks_tab/world_picker.hpp"

#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_view.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/zip_files.hpp"
#include "dori/launcher/screens/profile/fit_tiles.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/screens/profile/worlds_tab/worlds_tab.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {
namespace {

namespace fs = std::filesystem;
using dori_ui::ui::Ui;

constexpr double kCardWidth = 280;

// A world of the picker with the number of its datapack archives.
struct PickedWorld {
  WorldSummary world;
  // Counted on the worker along with the world, so that drawing a card needs no disk access.
  std::size_t datapacks = 0;
};

NodeId world_card(Ui& ui, const TabPtr& tab, const PickedWorld& picked) {
  const WorldSummary& world = picked.world;
  const NodeId title = classed_label(ui, {"label", "mod-card-title"}, world_name(world));
  // A zero minimum lets the title shrink below its text width, which is when the ellipsis set next
  // takes effect.
  ui.set_min_width(title, 0);
  if (dori_ui::node::Node* n = ui.node(title)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Ellipsis;
  const NodeId stat = classed_label(ui, {"label", "mod-stat"}, stat_line(world, picked.datapacks));
  const NodeId text = ui.vbox({title, stat}, 5);
  ui.set_alignment(text, dori_ui::css::Pos::CenterLeft);
  ui.set_min_width(text, 0);
  // The text column takes the spare width and so pushes the chevron to the card's right edge.
  ui.set_hgrow(text, kGrowAlways);
  const NodeId chevron = ui.icon("chevron-right", dori_ui::color::Color::parse("#8F8B93"), 15, 2.4);
  const NodeId card = ui.hbox({worlds_tab::world_icon(ui, world), text, chevron}, 14);
  ui.set_alignment(card, dori_ui::css::Pos::CenterLeft);
  ui.add_class(card, "mod-card");
  ui.set_style(card, "-fx-padding: 12; -fx-cursor: hand;");
  // The world is captured as a copy: picked refers into the worker's result, which doesn't outlive
  // the drawing of the cards.
  selection::set_click_action(ui, card, std::make_shared<const std::function<void(Ui&)>>([tab, world](Ui& u) {
                                open_world(u, tab, world);
                              }));
  return card;
}

// The worlds of the saves folder with their archive counts. Blocks: worker
// threads only.
std::vector<PickedWorld> read_worlds(const fs::path& saves) {
  std::vector<PickedWorld> out;
  for (WorldSummary& world : dori_core::world::importer::list_worlds(saves)) {
    // Has to run before the push_back below, which moves the world and its folder name away.
    const std::size_t count = datapack_count(saves, world.folder);
    out.push_back({std::move(world), count});
  }
  return out;
}

// Fills the list made by world_picker, either with a hint when there are no worlds or with a grid
// of cards in the order they were read.
void show_worlds(Ui& ui, const TabPtr& tab, NodeId list, const std::vector<PickedWorld>& worlds) {
  if (worlds.empty()) {
    const NodeId empty = classed_label(ui, {"label", "empty-state"},
                                      "No worlds yet. Play this profile in singleplayer once, then add datapacks here.");
    ui.set_wrap_text(empty, true);
    ui.insert_child(list, Ui::kEnd, empty);
    return;
  }
  const NodeId grid = tile_grid(ui, list, kCardWidth);
  ui.insert_child(list, Ui::kEnd, grid);
  for (const PickedWorld& world : worlds) ui.insert_child(grid, Ui::kEnd, world_card(ui, tab, world));
}

}  // namespace

void world_picker(Ui& ui, const TabPtr& tab) {
  // Makes any manage_view read still under way stale. Without it, a slow listing of the world just
  // left would replace the picker when it arrived.
  ++tab->host_generation;
  // Clears the add panel's target, so that nothing is installed into the world just left while the
  // user picks another.
  set_target_world(ui, tab, std::nullopt);
  const NodeId title = classed_label(ui, {"label", "panel-title"}, "Pick a world");
  const NodeId list = ui.vbox({}, 0);
  // The title and an empty list go up at once, and the cards are added to that same list later.
  ui.replace_children(tab->host, {ui.vbox({title, list_pane(ui, list)}, 12)});
  // The worlds' level.dat files and datapacks folders are the game's: read on
  // a worker, the cards come when they are read.
  widgets::background(
      ui, [saves = dori_core::instance::saves_dir(app::data_root(), tab->profile.id.value_or(""))] { return read_worlds(saves); },
      [tab, list](Ui& u, const std::vector<PickedWorld>& worlds) {
        // Another view may have replaced the list during the read; the answer is then dropped
        // instead of being inserted into a dead node.
        if (u.live(list)) show_worlds(u, tab, list, worlds);
      });
}

// Reads the disk, so it is called from the worker. The folder is opened beneath saves, and one
// that can't be opened counts as 0, so a world without datapacks still gets its card. Counting
// goes by name alone: a.zip, b.ZIP and notes.txt give 2.
std::size_t datapack_count(const fs::path& saves, const std::string& world_folder) {
  const auto folder = dori_core::folder_io::open_folder_beneath(saves, fs::path(world_folder) / "datapacks", false);
  if (!folder) return 0;
  std::size_t count = 0;
  for (const std::string& name : dori_core::folder_io::names(folder->get())) {
    if (is_zip_name(name)) ++count;
  }
  return count;
}

// Only a count of 1 takes the singular: "0 datapacks", "1 datapack", "2 datapacks".
std::string stat_line(const WorldSummary& world, std::size_t count) {
  return worlds_tab::mode_tag(world) + "  \u00b7  " + std::to_string(count) + " datapack" + (count == 1 ? "" : "s");
}

}  // namespace dori_launcher::screens::instance::datapacks_tab
