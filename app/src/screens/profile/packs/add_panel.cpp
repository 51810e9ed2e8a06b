// The content tab body: the installed list in a glass section beside the add
// panel (catalogue search, results, drop zone).
#include "dori/launcher/screens/profile/packs/add_panel.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/packs/add_files.hpp"
#include "dori/launcher/screens/profile/packs/identify.hpp"
#include "dori/launcher/screens/profile/packs/installed_view.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/debounce.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::ContentKind;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr double kAddDebounceMs = 220;

// The search prompt's noun and the drop hint's file kind.
struct AddPanelWords {
  const char* noun;
  const char* files;
};

AddPanelWords add_panel_words(ContentKind kind) {
  switch (kind) {
    case ContentKind::ResourcePack: return {"resource packs", ".zip files"};
    case ContentKind::ShaderPack: return {"shaders", ".zip files"};
    case ContentKind::Mod: break;
  }
  return {"mods", ".jar files"};
}

UiAction add_panel_refresh(const PackTabPtr& tab) {
  return std::make_shared<const std::function<void(Ui&)>>([tab](Ui& u) { refresh_tab_list(u, tab); });
}

void enter_unless_reduced(Ui& ui, NodeId node) {
  if (!widgets::reduced_motion()) dori_ui::ui_motion::enter(ui, node);
}

// The folder watch reloads this body's list; a stamp already known stays.
void register_folder(const PackTabPtr& tab) {
  FolderStampEntry& entry = folder_stamps()[tab->folder];
  entry.host = tab->body_host;
  entry.reload = add_panel_refresh(tab);
}

std::vector<fs::path> add_panel_paths(const std::vector<std::string>& picked) {
  return {picked.begin(), picked.end()};
}

// Restarts the 220 ms wait on every edit; its end searches for the trimmed text.
void wire_debounce(Ui& ui, NodeId field, const CatalogueSearchPtr& search) {
  widgets::after_typing_pause(ui, field, kAddDebounceMs,
                              std::make_shared<const std::function<void(Ui&)>>([field, search](Ui& u) {
                                run_search(u, search, std::string(dori::unicode_space::trim(u.text(field))));
                              }));
}

NodeId drop_zone(Ui& ui, const PackTabPtr& tab, const UiAction& refresh) {
  const NodeId hint = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"},
                               std::string("Drop ") + add_panel_words(tab->kind).files + " here");
  const NodeId icon = ui.icon("upload", dori_ui::color::Color::parse("#C9C2C3"), 18, 1.9);
  const NodeId zone = ui.hbox({icon, hint}, 10);
  ui.set_alignment(zone, dori_ui::css::Pos::Center);
  ui.add_class(zone, "add-drop");
  ui.set_min_height(zone, 42);
  ui.set_event_handler(zone, EventType::FilesDraggedOver, [zone](Ui& u, InputEvent& e) {
    if (!e.paths.empty() && !u.has_class(zone, "add-drop-hover")) u.add_class(zone, "add-drop-hover");
    e.consumed = true;
  });
  ui.add_event_handler(zone, EventType::FileDragCancelled,
                       [zone](Ui& u, InputEvent&) { u.remove_class(zone, "add-drop-hover"); });
  ui.set_event_handler(zone, EventType::FilesDropped, [tab, refresh](Ui& u, InputEvent& e) {
    e.consumed = true;
    add_files(u, tab, std::move(e.paths), refresh);
  });
  ui.set_event_handler(zone, EventType::Clicked, [tab, refresh](Ui& u, InputEvent&) {
    dori_ui::filechooser::choose(u, dori_ui::filechooser::ChooserSpec("Choose files to add"),
                                 dori_ui::filechooser::ChooserKind::OpenFiles,
                                 [tab, refresh](Ui& v, dori_ui::filechooser::Paths picked) {
                                   if (picked.empty()) return;
                                   add_files(v, tab, add_panel_paths(picked), refresh);
                                 });
  });
  return zone;
}

}  // namespace

void show_installed(Ui& ui, const PackTabPtr& tab) {
  if (!*tab->list) {
    *tab->list = installed_view(ui, tab);
  } else if (const ListRefresh refresh = (*tab->list)->second) {
    (*refresh)(ui);
  }
  const NodeId root = (*tab->list)->first;
  ui.set_children(tab->body_host, {root});
  ui.set_visible(root, true);
}

NodeId add_panel(Ui& ui, const dori_core::instance::Instance& profile, ContentKind kind, NodeId overlay) {
  const fs::path folder = dori_core::instance::content_dir(kind, app::data_root(), profile.id.value_or(""));
  const NodeId host = ui.stack_pane({});
  ui.set_padding(host, {14, 4, 4, 4});
  auto record = std::make_shared<PackTab>();
  record->profile = profile;
  record->folder = folder;
  record->overlay = overlay;
  record->body_host = host;
  record->kind = kind;
  const PackTabPtr tab = record;
  show_installed(ui, tab);

  const NodeId section = content_section(ui, host, 10);

  register_folder(tab);

  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(field, std::string("Add ") + add_panel_words(kind).noun + " from Modrinth");
  ui.add_class(field, "topbar-search-field");

  const NodeId results = ui.vbox({}, 2);
  const NodeId pane = ui.scroll_pane(results);
  ui.set_fit_to_width(pane);
  ui.set_hbar_policy(pane);  // the builder gives it "scroll-pane"
  ui.set_vgrow(pane, kGrowAlways);

  const UiAction refresh = add_panel_refresh(tab);
  auto search = std::make_shared<CatalogueSearch>();
  search->tab = tab;
  search->refresh = refresh;
  search->results = results;
  wire_debounce(ui, field, search);

  const NodeId zone = drop_zone(ui, tab, refresh);

  const NodeId add = add_column(ui, {field, pane, zone}, 360, 404);
  ui.set_min_height(field, 40);
  ui.set_pref_height(field, 40);

  run_search(ui, search, "");

  const NodeId body = ui.hbox({section, add}, 14);
  ui.set_property(body, "dori.ownGlass", true);
  return body;
}

void open_project_page(Ui& ui, const PackTabPtr& tab, const std::string& project_id) {
  if (!*tab->list) return;
  const NodeId list_root = (*tab->list)->first;
  for (const NodeId child : ui.children(tab->body_host)) {
    if (child == list_root) continue;
    ui.detach(child);
    ui.destroy(child);
  }
  const NodeId page_host = ui.stack_pane({});
  ui.insert_child(tab->body_host, Ui::kEnd, page_host);
  ui.set_visible(list_root, false);
  auto back = std::make_shared<const std::function<void(Ui&)>>([tab, page_host](Ui& u) {
    const dori_ui::node::Node* page = u.node(page_host);
    if (page && page->parent == tab->body_host) u.detach(page_host);
    // The Back click runs inside the page: it goes once the event is done.
    u.post_task([page_host](Ui& v) { v.destroy(page_host); }, "dori_launcher::packs::close_project_page");
    if (!*tab->list) return;
    const NodeId root = (*tab->list)->first;
    u.set_visible(root, true);
    if (const ListRefresh refresh = (*tab->list)->second) (*refresh)(u);
    enter_unless_reduced(u, root);
  });
  project_detail::show(ui, page_host, tab->profile, tab->kind, tab->folder, project_id, std::move(back));
}

}  // namespace dori_launcher::screens::instance::packs
