// The installed list's view: toolbar, list, select bar, the refresh cycle
// with its scroll keeping, the pending updates with "Update all" and the
// stored list/grid choice.
#include "dori/launcher/screens/profile/packs/installed_view.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/files/append.hpp"
#include "dori/core/files/files.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/screens/profile/packs/update_check.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/scroll_hold.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance::packs {

namespace {

namespace fs = std::filesystem;
using dori_core::instance::ContentKind;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

using dori_ui::layout::kUsePref;
// How long a refill keeps the old scroll position held while its rows come in.
constexpr double kScrollHoldMs = 2000;

// Wraps an action in a shared, immutable pointer: copies of a UiAction all run the same callable,
// and a weak_ptr can refer to it, which the refresh below depends on.
UiAction ui_action(std::function<void(Ui&)> action) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(action));
}

// The nodes the refresh works on.
struct ListNodes {
  NodeId list;
  NodeId scroll;
  NodeId search;
  NodeId count;
};

// ---- The list/grid choice --------------------------------------------------

fs::path pack_view_file(const fs::path& data_dir) { return data_dir / "config" / "pack-view"; }

struct ViewButtons {
  NodeId list;
  NodeId grid;
};

void show_view(Ui& ui, const ViewButtons& buttons, bool grid) {
  ui.toggle_class(buttons.list, "view-on", !grid);
  ui.toggle_class(buttons.grid, "view-on", grid);
}

// The latest choice made, written by whichever write runs last: quick
// clicks on both buttons never leave the older one in the file.
std::atomic<bool> latest_grid_choice{false};
std::mutex pack_view_writes;

// The buttons follow the click at once; the file is written on a worker
// and the list, which reads it with the folder, refills after.
void choose_view(Ui& ui, bool grid, const fs::path& data_dir, const ViewButtons& buttons, const ListRefresh& refresh) {
  show_view(ui, buttons, grid);
  latest_grid_choice = grid;
  widgets::background(
      ui,
      [data_dir] {
        // The choice is read inside the lock, not captured at the click. Click grid, then list:
        // even if the grid click's worker runs last, it reads false and writes "list".
        const std::lock_guard lock(pack_view_writes);
        return static_cast<bool>(
            dori_core::files::write_via_sibling_temp(pack_view_file(data_dir), latest_grid_choice ? "grid" : "list"));
      },
      [refresh](Ui& u, bool) { (*refresh)(u); });
}

NodeId view_button(Ui& ui, std::string_view icon, std::string_view tip) {
  const NodeId button = ui.button("");
  ui.set_classes(button, {"button", "view-button", "no-motion"});
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse("#E4E4E8"), 16, 1.9));
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make(std::string(tip)));  // 1000 ms in, 200 ms out
  return button;
}

// ---- Update all ------------------------------------------------------------

// Posts UI tasks from the run's thread and its download callbacks.
struct RunSender {
  explicit RunSender(dori_ui::app::Wake w) : wake(std::move(w)) {}
  template <class F>
  void post(F task) {
    // The run's thread and the download callbacks share one wake, so only one of them posts at a
    // time.
    std::lock_guard lock(mutex);
    wake.post(std::move(task));
  }
  std::mutex mutex;
  dori_ui::app::Wake wake;
};

struct UpdateAllNodes {
  NodeId button;
  NodeId progress;
};

// Installs the pending versions one after another on a worker. While it runs, button text, bar and
// answers change through tasks posted to the UI; the final callback hides the bar, enables the
// button and refills the list.
void run_update_all(Ui& ui, const PendingUpdatesPtr& pending, const PackTabPtr& tab, const ListRefresh& refresh,
                    const UpdateAllNodes& nodes) {
  if (pending->entries.empty()) return;
  // A copy, since a refresh clears the shared entries and one may come while the worker is still
  // installing.
  std::vector<PendingUpdate> entries = pending->entries;
  // Where each item's answer goes once it is installed: under the new
  // version, so the updated row finds itself current.
  std::vector<std::string> check_keys;
  for (const PendingUpdate& e : entries) {
    dori_core::instance::InstalledAsset now = e.record;
    now.version_id = e.version.id;
    check_keys.push_back(update_check_key(tab->profile, tab->kind, now));
  }
  // Disabled until the final callback, so a second click can't start a second run over the same
  // files.
  ui.set_disable(nodes.button, true);
  ui.set_visible(nodes.progress, true);
  widgets::background(
      ui,
      [entries = std::move(entries), check_keys = std::move(check_keys), env = app::app()->env(),
       id = tab->profile.id.value_or(""), kind = tab->kind, folder = tab->folder, nodes,
       sender = std::make_shared<RunSender>(ui.waker())] {
        const std::size_t n = entries.size();
        for (std::size_t i = 1; i <= n; ++i) {
          const PendingUpdate& entry = entries[i - 1];
          std::ostringstream text;
          text << "Updating " << i << " of " << n << "...";
          sender->post([button = nodes.button, text = text.str()](Ui& u) { u.set_text(button, text); });
          const install::Progress progress = [sender, bar = nodes.progress, i, n](double f) {
            // Finished items plus the fraction of the current one: with n = 4, i = 2 and f = 0.5
            // the bar shows (1 + 0.5) / 4 = 0.375.
            const double overall = (static_cast<double>(i - 1) + f) / static_cast<double>(n);
            sender->post([bar, overall](Ui& u) { u.set_progress(bar, overall); });
          };
          install::download_and_record_alert(env, id, kind, folder, entry.version, entry.record.filename, progress);
          // The answers are changed in a UI task rather than on this worker, with the time of the
          // change beside the version.
          sender->post([key = check_keys[i - 1], version = entry.version](Ui&) {
            update_answers().insert_or_assign(key, UpdateAnswer{version, dori::clock::steady_now()});
          });
        }
        return true;
      },
      [nodes, refresh](Ui& u, bool) {
        u.set_visible(nodes.progress, false);
        u.set_disable(nodes.button, false);
        (*refresh)(u);
      });
}

// ---- The select bar ----------------------------------------------------------

NodeId bar_button(Ui& ui, std::string_view text, std::string_view icon, std::string_view colour) {
  const NodeId button = ui.button(text);
  ui.add_class(button, "select-bar-button");
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse(colour), 13, 2.2));
  return button;
}

void list_on_click(Ui& ui, NodeId button, std::function<void(Ui&)> action) {
  widgets::set_action(ui, button, ui_action(std::move(action)));
}

// Builds the bar hidden, and the selection state behind it. The click handlers hold the state by
// shared pointer, so it lives as long as its buttons. Its refresh is not set here: the caller must
// set it before the state is used.
selection::SelectionPtr select_bar(Ui& ui, const PackTabPtr& tab, std::string_view kind) {
  auto state = std::make_shared<selection::SelectionState>();
  state->profile = tab->profile;
  state->folder = tab->folder;
  state->kind_name = std::string(kind);
  state->kind = tab->kind;
  selection::BarNodes& bar = state->bar;
  bar.count = ui.label(dori_ui::node::kLabel, "Label", {"label", "select-bar-count"}, "");
  bar.select_all = ui.button("Select all");
  ui.add_class(bar.select_all, "select-bar-link");
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrowAlways);
  bar.enable = bar_button(ui, "Enable", "play", "#7dd3a0");
  bar.disable = bar_button(ui, "Disable", "pause", "#E4E4E8");
  bar.remove = bar_button(ui, "Delete", "trash", "#ff8a8a");
  ui.add_class(bar.remove, "select-bar-danger");
  const NodeId close = ui.button("");
  ui.set_graphic(close, ui.icon("close", dori_ui::color::Color::parse("#A9A9B3"), 14, 2.2));
  ui.add_class(close, "icon-button");
  ui.add_class(close, "icon-button-flat");
  bar.bar = ui.hbox({bar.count, bar.select_all, spacer, bar.enable, bar.disable, bar.remove, close}, 8);
  ui.set_alignment(bar.bar, dori_ui::css::Pos::CenterLeft);
  ui.add_class(bar.bar, "select-bar");
  ui.set_max_width(bar.bar, 640);
  ui.set_max_height(bar.bar, kUsePref);
  ui.set_visible(bar.bar, false);

  list_on_click(ui, bar.select_all, [state](Ui& u) { selection::select_all(state, u); });
  list_on_click(ui, bar.enable, [state](Ui& u) { selection::set_enabled(state, u, true); });
  list_on_click(ui, bar.disable, [state](Ui& u) { selection::set_enabled(state, u, false); });
  list_on_click(ui, bar.remove, [state](Ui& u) { selection::confirm_delete(state, u); });
  list_on_click(ui, close, [state](Ui& u) { selection::clear(state, u); });
  return state;
}

}  // namespace

void update_all(Ui& ui, const PendingUpdatesPtr& pending, const PackTabPtr& tab, const ListRefresh& refresh,
                NodeId button, NodeId progress) {
  run_update_all(ui, pending, tab, refresh, UpdateAllNodes{button, progress});
}

// Gives the plural shown in the search prompt and used as the kind's name throughout the view. Mod
// leaves the switch by break, so the last return serves it and keeps every path returning a value.
std::string_view content_kind_name(ContentKind kind) {
  switch (kind) {
    case ContentKind::ResourcePack:
      return "resource packs";
    case ContentKind::ShaderPack:
      return "shader packs";
    case ContentKind::Mod:
      break;
  }
  return "mods";
}

// One pending update names its kind in the singular; 3 give "Update all (3)". A count of 0 gives
// "Update all (0)", which show_pending_count keeps out of sight by hiding the button.
std::string update_all_text(std::string_view kind, std::size_t pending) {
  return pending == 1 ? "Update 1 " + selection::noun(kind, 1) : "Update all (" + std::to_string(pending) + ")";
}

void show_pending_count(Ui& ui, const PendingUpdatesPtr& pending, std::string_view kind, NodeId button) {
  std::string names;
  for (std::size_t i = 0; i < pending->entries.size(); ++i) {
    const auto& record = pending->entries[i].record;
    if (i > 0) names += '\n';
    // A record without a title falls back to its file name; with neither, its line in the tooltip
    // stays blank.
    names += record.title.value_or(record.filename.value_or(""));
  }
  const std::size_t n = pending->entries.size();
  ui.set_text(button, update_all_text(kind, n));
  ui.set_visible(button, n > 0);
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make(std::move(names)));
}

// Answers false, meaning the list, when the file is missing or can't be read, so a first start
// shows the list.
bool grid_view_chosen(const fs::path& data_dir) {
  // One word: anything longer is not the grid's.
  const dori::Result<std::string> text = dori_core::files::read_at_most(pack_view_file(data_dir), 64);
  // Trimming lets a trailing newline pass, but the word must match exactly: "Grid" gives the list.
  return text && dori::unicode_space::trim(*text) == "grid";
}

// Builds the nodes first, then the refresh, then the handlers that call it, and runs the first
// refresh before it returns. The caller gets the root node and the refresh, the same action that
// the view buttons, "Update all" and the selection use.
std::pair<NodeId, ListRefresh> installed_view(Ui& ui, const PackTabPtr& tab) {
  const std::string kind(content_kind_name(tab->kind));
  const fs::path data_dir = app::app()->env().data_dir;

  ListNodes nodes;
  nodes.list = ui.vbox({}, 4);
  ui.add_class(nodes.list, "mod-list");
  nodes.scroll = ui.scroll_pane(nodes.list);
  ui.add_class(nodes.scroll, "scroll-pane");
  ui.set_fit_to_width(nodes.scroll);  // rows span the list; grid tiles share its width
  ui.set_hbar_policy(nodes.scroll);
  ui.set_vgrow(nodes.scroll, kGrowAlways);
  nodes.count = ui.label(dori_ui::node::kLabel, "Label", {"label", "pack-count", "panel-title"}, "");
  nodes.search = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(nodes.search, "Search your " + kind);
  ui.set_min_width(nodes.search, 130);
  ui.set_max_width(nodes.search, 320);
  ui.set_hgrow(nodes.search, kGrowAlways);

  // One pending list for the whole view: a refresh clears it and passes it on with the rows, and
  // the update button reads it.
  const auto pending = std::make_shared<PendingUpdates>();
  const selection::SelectionPtr selection = select_bar(ui, tab, kind);

  UpdateAllNodes update{ui.button(""), ui.progress_bar(0.0)};
  ui.set_visible(update.button, false);
  ui.set_pref_width(update.progress, 120);
  ui.set_visible(update.progress, false);

  // Until the first listing says which view is stored, the list's button
  // shows as chosen.
  const ViewButtons views{view_button(ui, "list", "List"), view_button(ui, "grid", "Grid")};
  show_view(ui, views, false);

  // The refresh holds its slot, the tab and the selection weakly: each of
  // them holds the refresh. The view's nodes keep them alive.
  auto slot = std::make_shared<std::weak_ptr<const std::function<void(Ui&)>>>();
  const std::weak_ptr<const PackTab> weak_tab = tab;
  const std::weak_ptr<selection::SelectionState> weak_selection = selection;
  // Empties the pending list, then has the rows rebuilt for the current search text, so a refill
  // keeps the filter. The steps depend on their order: the offset is read before the rows change,
  // and held once the refill has been started.
  const ListRefresh refresh = ui_action([pending, slot, weak_tab, weak_selection, nodes, views](Ui& u) {
    const PackTabPtr t = weak_tab.lock();
    // A worker can finish after the tab or its nodes are gone; the refresh then does nothing.
    if (!t || !u.live(nodes.list)) return;
    const double offset = widgets::scroll_target(u, nodes.scroll).first;
    pending->entries.clear();
    notify_pending_changed(u, pending);
    // The refresh can't capture itself while it is being built, so it finds itself through the
    // slot, filled just after. The slot is weak because a strong pointer would make the refresh
    // own itself and never be freed.
    ListRefresh rows_refresh = slot->lock();
    // The rows are handed an action they can call, so an expired slot gives them one that does
    // nothing.
    if (!rows_refresh) rows_refresh = ui_action([](Ui&) {});
    add_rows_in_batches(u, t, nodes.list, rows_refresh, u.text(nodes.search), pending, nodes.count,
                        weak_selection.lock(), [views](Ui& shown, bool grid) { show_view(shown, views, grid); });
    // Held while the refilled list grows over the next frames.
    widgets::hold_scroll(u, nodes.scroll, {offset, 0}, kScrollHoldMs);
  });
  *slot = refresh;
  // on_change is stored in the pending list itself; a strong pointer here would form a cycle and
  // the list would never be freed.
  const std::weak_ptr<PendingUpdates> weak_pending = pending;
  pending->on_change = ui_action([weak_pending, kind, button = update.button](Ui& u) {
    if (const PendingUpdatesPtr p = weak_pending.lock()) show_pending_count(u, p, kind, button);
  });

  // This handler owns the tab, the pending list and the refresh, which keeps them alive while the
  // button exists.
  list_on_click(ui, update.button,
           [pending, tab, refresh, update](Ui& u) { run_update_all(u, pending, tab, refresh, update); });
  // A keystroke leaves the folder alone: the built entries show or hide;
  // after each slice of its changes the list's pane and the picks follow
  // the rows shown.
  const UiAction filtered = ui_action([nodes, weak_selection](Ui& u) {
    u.set_visible(nodes.scroll, shows_entries(u, nodes.list));
    if (const selection::SelectionPtr s = weak_selection.lock()) selection::prune(s, u);
  });
  ui.on(nodes.search, dori_ui::event::kTextChanged,
        [nodes, filtered](Ui& u, NodeId) { filter_rows(u, nodes.list, u.text(nodes.search), filtered); });

  list_on_click(ui, views.list, [data_dir, views, refresh](Ui& u) { choose_view(u, false, data_dir, views, refresh); });
  list_on_click(ui, views.grid, [data_dir, views, refresh](Ui& u) { choose_view(u, true, data_dir, views, refresh); });
  const NodeId view_switch = ui.hbox({views.list, views.grid}, 2);
  ui.add_class(view_switch, "view-switch");
  ui.set_max_height(view_switch, kUsePref);
  ui.set_min_width(view_switch, kUsePref);

  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrowAlways);
  // In a narrow toolbar the spacer can shrink to nothing and the search field to 130, while the
  // count, the update button and the view switch keep their preferred width, so their content
  // isn't cut.
  ui.set_min_width(spacer, 0);
  ui.set_min_width(nodes.count, kUsePref);
  ui.set_min_width(update.button, kUsePref);
  ui.set_classes(update.button, {"button", "update-bar-button"});
  const NodeId toolbar = ui.hbox({nodes.count, spacer, update.progress, update.button, nodes.search, view_switch}, 8);
  ui.set_alignment(toolbar, dori_ui::css::Pos::CenterLeft);
  ui.add_class(toolbar, "pack-toolbar");
  const NodeId column = ui.vbox({toolbar}, 12);
  ui.insert_child(column, Ui::kEnd, nodes.scroll);

  // Rows arrive in batches over later frames, so the pane's visibility is worked out again at each
  // change of the list's children.
  ui.on(nodes.list, dori_ui::event::kChildrenChanged,
        [scroll = nodes.scroll](Ui& u, NodeId list) { u.set_visible(scroll, shows_entries(u, list)); });
  // Set before the first refresh, so the selection handed to the rows already has its own refresh.
  selection->refresh = refresh;
  (*refresh)(ui);

  // The bar lies over the column rather than in it, so showing it doesn't move the rows.
  const NodeId root = ui.stack_pane({column, selection->bar.bar});
  ui.set_child_alignment(selection->bar.bar, dori_ui::css::Pos::BottomCenter);
  if (dori_ui::node::Node* bar = ui.node(selection->bar.bar)) bar->margin = dori_ui::css::Insets{0, 0, 14, 0};
  // The root takes the keys for the view; the handler's shared pointer also keeps the selection
  // alive, which the refresh holds only weakly.
  ui.add_event_handler(root, dori_ui::event::EventType::KeyPressed,
                       [selection](Ui& u, dori_ui::event::InputEvent& event) { selection::on_key(selection, u, event); });
  return {root, refresh};
}

}  // namespace dori_launcher::screens::instance::packs
