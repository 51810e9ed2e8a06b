// The Worlds tab: its frame, the cards of the worlds read last, the folder
// buttons and the delete confirmation.

#include <cmath>
#include <limits>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/fit_tiles.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/screens/profile/worlds_tab/worlds_tab.hpp"
#include "dori/launcher/widgets/open_folder.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::worlds_tab {

namespace {

namespace fs = std::filesystem;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using widgets::on_action;
using dori_ui::ui::Ui;

using dori_ui::layout::kUsePref;

using widgets::text_label;

// The characters of a world's name the delete dialog's header shows.
constexpr std::size_t kHeaderNameCharacters = 64;

void ellipsis(Ui& ui, NodeId node) {
  // A label does not shrink below its minimum width, so without the 0 the text would push its
  // neighbours aside before the ellipsis could appear.
  ui.set_min_width(node, 0);
  if (dori_ui::node::Node* n = ui.node(node)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Ellipsis;
}

NodeId card_button(Ui& ui, std::string_view icon, std::string_view tip) {
  const NodeId button = ui.button("");
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse("#C9C6CE"), 16, 1.9));
  ui.set_classes(button, {"button", "icon-button", "icon-button-flat"});
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make(std::string(tip)));
  return button;
}

void open_folder(Ui& ui, const WorldsTabPtr& tab, const fs::path& folder) {
  widgets::open_folder_after(ui, folder, nullptr, [tab](Ui& u, const std::string& reason) {
    // The failure may be reported after the tab has closed, so the label is checked first.
    if (u.live(tab->status_label)) u.set_text(tab->status_label, "Couldn't open the folder: " + reason);
  });
}

// Builds one card: icon, texts and the two buttons. The text column takes the spare width and
// gives way first when space is short, so the icon and buttons keep their size.
NodeId card(Ui& ui, const WorldsTabPtr& tab, const WorldSummary& world) {
  const NodeId title = text_label(ui, "mod-card-title", strip_formatting(world.name));
  ellipsis(ui, title);
  const NodeId tag = text_label(ui, "mod-tag", mode_tag(world));
  // The mode tag keeps its full width, while the title and the played line beside it are cut with
  // an ellipsis.
  ui.set_min_width(tag, kUsePref);
  const NodeId tags = ui.hbox({tag}, 8);
  ui.set_alignment(tags, dori_ui::css::Pos::CenterLeft);
  const NodeId played = text_label(ui, "mod-stat", played_text(world.last_played));
  ellipsis(ui, played);
  const NodeId text = ui.vbox({title, tags, played}, 5);
  ui.set_alignment(text, dori_ui::css::Pos::CenterLeft);
  ui.set_min_width(text, 0);
  ui.set_hgrow(text, kGrowAlways);

  const NodeId folder = card_button(ui, "folder", "Open the world's folder");
  on_action(ui, folder, [tab, path = tab->saves / world.folder](Ui& u) { open_folder(u, tab, path); });
  const NodeId remove = card_button(ui, "trash", "Delete world");
  // Captures a copy of the world. A reload replaces tab->worlds, and a reference into it would
  // dangle by the time the button is clicked.
  on_action(ui, remove, [tab, world](Ui& u) { confirm_delete(u, tab, world); });
  const NodeId actions = ui.hbox({folder, remove}, 2);
  ui.set_alignment(actions, dori_ui::css::Pos::CenterRight);
  ui.set_min_width(actions, kUsePref);

  const NodeId root = ui.hbox({world_icon(ui, world), text, actions}, 14);
  ui.set_alignment(root, dori_ui::css::Pos::CenterLeft);
  ui.add_class(root, "mod-card");
  ui.set_style(root, "-fx-padding: 12;");
  return root;
}

void choose_import(Ui& ui, const WorldsTabPtr& tab, dori_ui::filechooser::ChooserSpec spec,
                   dori_ui::filechooser::ChooserKind kind) {
  dori_ui::filechooser::choose(ui, spec, kind, [tab](Ui& u, dori_ui::filechooser::Paths picked) {
    // A cancelled chooser hands back no paths, and nothing happens. One import takes one source,
    // so the first path is used.
    if (!picked.empty()) run_import(u, tab, picked.front());
  });
}

NodeId import_button(Ui& ui, const WorldsTabPtr& tab) {
  const NodeId button = glass_button(ui, "+  Import world");
  auto from_folder = dori_ui::ui::MenuItem::make("From a world folder...");
  from_folder.action = std::make_shared<const std::function<void(Ui&)>>([tab](Ui& u) {
    choose_import(u, tab, dori_ui::filechooser::ChooserSpec("Choose the world folder (the one with level.dat inside)"),
                  dori_ui::filechooser::ChooserKind::Folder);
  });
  auto from_zip = dori_ui::ui::MenuItem::make("From a .zip file...");
  from_zip.action = std::make_shared<const std::function<void(Ui&)>>([tab](Ui& u) {
    dori_ui::filechooser::ChooserSpec spec("Choose a world .zip");
    spec.filter("World zip", {"*.zip", "*.ZIP"});
    choose_import(u, tab, std::move(spec), dori_ui::filechooser::ChooserKind::OpenFile);
  });
  // The button is its own anchor, so the menu opens right under it.
  widgets::set_action(ui, button, show_menu_below({std::move(from_folder), std::move(from_zip)}, button));
  return button;
}

NodeId saves_button(Ui& ui, const WorldsTabPtr& tab) {
  const NodeId button = glass_button(ui, "Saves folder");
  on_action(ui, button, [tab](Ui& u) {
    // Keeps the label's id for the failure text and checks that it is live, as the answer can come
    // after the tab is gone.
    widgets::open_made_folder(u, tab->saves, [label = tab->status_label](Ui& shown, const std::string& reason) {
      if (shown.live(label)) shown.set_text(label, "Couldn't open the folder: " + reason);
    });
  });
  return button;
}

// Files dragged onto the tab are taken; each dropped path is imported.
void accept_drops(Ui& ui, NodeId root, const WorldsTabPtr& tab) {
  ui.set_event_handler(root, EventType::FilesDraggedOver, [](Ui&, InputEvent& e) {
    // A drag that carries no files is left unconsumed for other handlers.
    if (!e.paths.empty()) e.consumed = true;
  });
  ui.set_event_handler(root, EventType::FilesDropped, [tab](Ui& u, InputEvent& e) {
    if (e.paths.empty()) return;
    e.consumed = true;
    // Every path starts an import of its own, and each import ends in a reload. With three paths
    // dropped, the counter in reload lets just the newest listing fill the tab.
    for (const fs::path& path : e.paths) run_import(u, tab, path);
  });
}

}  // namespace

// Creates the tab's shared state, then the widgets, then starts the first read. The handlers share
// that state through the pointer, and the list stays empty until the read comes back. reload comes
// last because its outcome needs the count label, search field and list box.
NodeId build(Ui& ui, const dori_core::instance::Instance& profile) {
  auto tab = std::make_shared<WorldsTab>();
  tab->profile_id = profile.id.value_or("");
  tab->saves = dori_core::instance::saves_dir(app::data_root(), tab->profile_id);
  tab->count_label = ui.label(dori_ui::node::kLabel, "Label", {"label", "pack-count", "panel-title"}, "");
  tab->search_field = search_field(ui, "Search worlds");
  ui.set_pref_width(tab->search_field, 300);
  ui.set_min_width(tab->search_field, 140);
  // Typing filters the worlds already read; the disk is not read again.
  ui.on(tab->search_field, dori_ui::event::kTextChanged, [tab](Ui& u, NodeId) { build_list(u, tab); });
  tab->status_label = text_label(ui, "settings-row-hint", "");
  // The label starts with empty text, so no change event comes to hide it, and it is hidden by
  // hand.
  ui.set_visible(tab->status_label, false);
  // From here on visibility follows the text: a set_text with a message shows the line, and one
  // with an empty string hides it again.
  ui.on(tab->status_label, dori_ui::event::kTextChanged, [](Ui& u, NodeId n) { u.set_visible(n, !u.text(n).empty()); });
  tab->list_box = ui.vbox({}, 0);

  const NodeId header =
      toolbar(ui, {tab->count_label, spacer(ui), tab->search_field, saves_button(ui, tab), import_button(ui, tab)});
  const NodeId root = ui.vbox({header, tab->status_label, list_pane(ui, tab->list_box)}, 12);
  ui.add_class(root, "worlds-tab");
  accept_drops(ui, root, tab);
  ui.set_data(root, tab);
  reload(ui, tab);
  return root;
}

// Redraws the list from tab->worlds and the current search text. It runs after each accepted read
// and on each change of the search, and replaces whatever the list box held.
void build_list(Ui& ui, const WorldsTabPtr& tab) {
  if (!ui.live(tab->list_box)) return;
  // Counts all worlds, not the matches: with 5 worlds and 2 shown it still says "5 worlds".
  ui.set_text(tab->count_label, count_text(tab->worlds.size()));
  // These pointers lead into tab->worlds, which does not change during this call; the cards copy
  // what they need to keep.
  const std::vector<const WorldSummary*> shown = matching(tab->worlds, ui.text(tab->search_field));
  if (shown.empty()) {
    // An empty profile gets a hint on how to add a world, while a search without a match just says
    // so.
    const NodeId empty = text_label(ui, "empty-state", tab->worlds.empty() ? "No worlds yet. Import one (or drop it here), or "
                                                                        "play this profile in singleplayer."
                                                                      : "Nothing with that name.");
    ui.set_wrap_text(empty, true);
    ui.replace_children(tab->list_box, {empty});
    return;
  }
  const NodeId grid = tile_grid(ui, tab->list_box, kCardWidth);
  ui.replace_children(tab->list_box, {grid});
  std::vector<NodeId> cards;
  cards.reserve(shown.size());
  for (const WorldSummary* world : shown) cards.push_back(card(ui, tab, *world));
  ui.set_children(grid, cards);
  fit_tiles(ui, tab->list_box, grid, kCardWidth);
}

// Reads the worlds on a worker and shows them when done. Called when the tab is built, after an
// import and after a delete, so several reads can be under way together.
void reload(Ui& ui, const WorldsTabPtr& tab) {
  // Each read takes the next number. If reads 4 and 5 overlap, tab->reads is 5, so the answer of
  // read 4 is dropped even if it arrives last, and an older listing cannot replace a newer one.
  const std::uint64_t read = ++tab->reads;
  // The worker gets a copy of the saves path and not the tab, whose state is touched only in the
  // outcome callback.
  widgets::background(
      ui, [saves = tab->saves] { return dori_core::world::importer::list_worlds(saves); },
      [tab, read](Ui& u, std::vector<WorldSummary> worlds) {
        if (read != tab->reads || !u.live(tab->list_box)) return;
        tab->worlds = std::move(worlds);
        build_list(u, tab);
      });
}

// Only asks: the deletion itself waits in delete_world for the dialog's answer. The world is
// copied into the result handler, since the list may be read again while the dialog is open.
void confirm_delete(Ui& ui, const WorldsTabPtr& tab, const WorldSummary& world) {
  dori_ui::dialog::DialogSpec spec = widgets::alert(ui, 3);
  spec.title = "Delete world?";
  // A level.dat names its world freely: the header keeps to 64 characters.
  spec.header = "Delete \"" + dori::utf8::shorten(world.name, kHeaderNameCharacters) + "\"?";
  spec.content = "The world is deleted from this profile for good. This can't be undone.";
  // The result handler is set before the dialog is shown, so no answer can arrive without it.
  dori_ui::dialog::DialogHandle handle = dori_ui::dialog::build(ui, spec);
  *handle.on_result = [tab, world](Ui& u, dori_ui::dialog::DialogResult result) { delete_world(u, tab, world, result); };
  app::show_over_shell(ui, handle);
}

void delete_world(Ui& ui, const WorldsTabPtr& tab, const WorldSummary& world,
                  const dori_ui::dialog::DialogResult& result) {
  // Only the OK button goes on. An empty result, as when no button was chosen, or another button
  // leaves the world alone.
  if (!result || result->code != 'O' || result->label != "OK") return;
  // The work returns the reason for a failure, or an empty string for success; the outcome
  // callback tells the two apart by that alone.
  widgets::background(
      ui,
      [saves = tab->saves, name = world.folder, profile = tab->profile_id]() -> std::string {
        // The running game holds the world open: nothing is removed under it.
        if (dori_system::game::is_running(profile) > 0) return "the game of this profile is running";
        // The saves folder is the game's: opened never through a link, and
        // the world removed in it without following one.
        if (!dori_core::files::is_plain_name(name)) return "\"" + name + "\" is not a plain file name.";
        auto opened = dori_core::folder_io::open_last_step(saves, false);
        if (!opened) return opened.error().text();
        // Works through the folder opened above, which opened must keep alive until the removal is
        // done.
        const dori::Status removed = dori_core::folder_io::remove_at(opened->get(), name, true);
        return removed ? std::string() : removed.error().text();
      },
      [tab, name = world.name](Ui& u, const std::string& failure) {
        // With the tab closed there is nowhere to report to; the removal on disk has run
        // regardless.
        if (!u.live(tab->list_box)) return;
        u.set_text(tab->status_label, failure.empty() ? "Deleted \"" + name + "\""
                                                      : "Couldn't delete it (is the game still running?): " + failure);
        // Read again after a failure as well, so the cards show what is really left on disk. The
        // status text stays, as reload does not touch it.
        reload(u, tab);
      });
}

}  // namespace dori_launcher::screens::instance::worlds_tab
