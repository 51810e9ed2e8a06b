// The Datapacks tab's frame, its add panel and the panel's reloads.
#include "dori/launcher/screens/profile/datapacks_tab/tab.hpp"

#include <utility>

#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/catalogue.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_picker.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_view.hpp"
#include "dori/launcher/screens/profile/packs/rows.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/screens/profile/worlds_tab/worlds_tab.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/debounce.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {
namespace {

using dori_ui::ui::Ui;

// Length of the typing pause before a search reload, so that a word typed in one go starts one
// search and not one for each letter.
constexpr double kSearchPauseMs = 220;

// The tab comes in as a weak pointer because the tab owns the panel through add_panel. A shared
// pointer kept in the panel's callbacks would close a cycle, and neither would ever be freed.
AddPanelPtr make_panel(Ui& ui, const dori_core::instance::Instance& profile, const std::weak_ptr<DatapacksTab>& tab) {
  auto panel = std::make_shared<AddPanel>();
  panel->profile = profile;
  panel->after_install = std::make_shared<const std::function<void(Ui&)>>([tab](Ui& u) {
    // The refresh ends in show_view, which calls set_target_world and so load_add. One install
    // therefore updates both the world's list and the marks in the search results.
    if (const TabPtr t = tab.lock()) refresh_view(u, t);
  });
  panel->search = search_field(ui, "Add datapacks from Modrinth");
  ui.add_class(panel->search, "topbar-search-field");
  panel->target = classed_label(ui, {"label", "t-muted"}, "");
  ui.set_wrap_text(panel->target, true);
  panel->results = ui.vbox({}, 2);
  return panel;
}

}  // namespace

NodeId build(Ui& ui, const dori_core::instance::Instance& profile) {
  auto tab = std::make_shared<DatapacksTab>();
  tab->profile = profile;
  tab->host = ui.stack_pane({});
  const AddPanelPtr panel = make_panel(ui, profile, tab);
  widgets::after_typing_pause(ui, panel->search, kSearchPauseMs,
                              std::make_shared<const std::function<void(Ui&)>>([panel](Ui& u) { load_add(u, panel); }));
  const NodeId column = add_column(ui, {panel->search, panel->target, list_pane(ui, panel->results)}, 330, 364);
  load_add(ui, panel);
  panel->open_detail = std::make_shared<const std::function<void(Ui&, const std::string&)>>(
      [weak = std::weak_ptr<DatapacksTab>(tab)](Ui& u, const std::string& project_id) {
        if (const TabPtr t = weak.lock()) show_detail(u, t, project_id);
      });
  // Must come before world_picker: that calls set_target_world, which returns at once while the
  // tab has no panel.
  tab->add_panel = panel;
  world_picker(ui, tab);
  const NodeId root = ui.hbox({content_section(ui, tab->host, 14), column}, 14);
  ui.set_property(root, "dori.ownGlass", true);
  // The root node gets the shared pointer to the tab, while the panel's callbacks hold only weak
  // ones and do nothing once the tab is gone.
  ui.set_data(root, tab);
  return root;
}

// No world means the picker is showing; show_view passes the opened world. The results are
// reloaded because the recorded projects differ from world to world, and target_world has to be
// set before load_add reads it.
void set_target_world(Ui& ui, const TabPtr& tab, const std::optional<WorldSummary>& world) {
  const AddPanelPtr panel = tab->add_panel;
  if (!panel) return;
  ui.set_text(panel->target, world ? "Installs into " + world_name(*world) : "Datapacks are installed per world.");
  panel->target_world = world;
  load_add(ui, panel);
}

void load_add(Ui& ui, const AddPanelPtr& panel) {
  // Numbers the request so that answers arriving out of order can be told apart. If the user types
  // again while request 5 is running, panel->request becomes 6, and show_results receives 5 along
  // with the late answer.
  const std::uint64_t request = ++panel->request;
  ui.replace_children(panel->results, {skeleton::list(ui, 4)});
  // Stays empty while no world is picked; the worker then reads no records and found.recorded
  // stays empty.
  std::optional<std::filesystem::path> folder;
  if (panel->target_world) folder = datapacks_dir(panel->profile, panel->target_world->folder);
  // The captures are evaluated here, before the worker starts. The search text, game version and
  // target folder are thus read on the calling thread, and the worker touches neither the ui nor
  // the panel.
  widgets::background(
      ui,
      [query = std::string(dori::unicode_space::trim(ui.text(panel->search))),
       game = panel->profile.mc_version.value_or(""), offline = project_detail::offline(), folder] {
        Found found{search_datapacks(query, game, offline), {}};
        if (folder) found.recorded = recorded_projects(*folder);
        return found;
      },
      [panel, request](Ui& u, Found found) { show_results(u, panel, request, std::move(found)); });
}

// Starts no download and ignores the version; the user only gets the alert.
void no_world_install(Ui& ui, const dori_core::modrinth::ProjectVersion&) {
  app::show_alert(ui, 1, "Pick a world first", std::nullopt,
                  "Datapacks are installed per world: go back, open a world and add it there.");
}

NodeId theme_line(Ui& ui, std::string_view text) {
  const NodeId label = classed_label(ui, {"label"}, text);
  packs::theme_text_fill(ui, label);
  return label;
}

// For display only. Paths are built from world.folder, since the name can carry formatting and
// need not match the folder.
std::string world_name(const WorldSummary& world) { return worlds_tab::strip_formatting(world.name); }

// Only builds the path and touches no disk. A world folder "New World" gives the profile's saves
// folder, then New World/datapacks.
std::filesystem::path datapacks_dir(const dori_core::instance::Instance& profile, const std::string& world_folder) {
  return dori_core::instance::saves_dir(app::data_root(), profile.id.value_or("")) / world_folder / "datapacks";
}

}  // namespace dori_launcher::screens::instance::datapacks_tab
