// The Modpacks tab's view: the profile's modpacks line, the catalogue
// search with its sort menu, paging by "Load more", and the tab's frame.
#include <algorithm>
#include <limits>
#include <utility>

#include "dori/core/instance/paths.hpp"
#include "dori/core/modpack/profile_packs.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/fit_tiles.hpp"
#include "dori/launcher/screens/profile/modpacks_tab/modpacks_tab.hpp"
#include "dori/launcher/screens/profile/packs/row_pieces.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/debounce.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::modpacks_tab {

namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

// Used for both the loading placeholders and the real grid, so tiles keep their width when the
// results arrive.
constexpr double kTileWidth = 300;

// The colour is read once, when the label is made, with its opacity capped at 1.
NodeId themed_label(Ui& ui, std::string_view text) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label"}, text);
  const dori_canvas::color::Color c = packs::text_color();
  ui.set_text_fill(label, dori_ui::color::Color{c.red, c.green, c.blue, std::min(c.opacity, 1.0f)});
  return label;
}

NodeId modpacks_line(Ui& ui, const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : "  \u00b7  ") + name;
  const NodeId line = ui.label(dori_ui::node::kLabel, "Label", {"label", "mod-stat"}, "In this profile:  " + joined);
  // A minimum of zero lets a long list of names shrink with the window instead of forcing the tab
  // wider.
  ui.set_min_width(line, 0);
  return line;
}

NodeId sort_button(Ui& ui) {
  const NodeId button = ui.label(dori_ui::node::kButton, "Button", {"button", "glass-button"}, kSorts[0].text);
  ui.set_graphic(button, ui.icon("chevron-down", dori_ui::color::Color::parse("#A9A9B3"), 12, 2.2));
  ui.set_content_display(button, dori_ui::css::ContentDisplay::Right);
  ui.set_graphic_text_gap(button, 8);
  ui.set_min_width(button, 160);
  return button;
}

}  // namespace

// Creates the tab's state and its host pane, then fills the pane with the search view. The drop
// handler is set on the host, not on the view, so it survives when add_pack() replaces the
// content.
NodeId build(Ui& ui, const dori_core::instance::Instance& profile, NodeId overlay) {
  auto tab = std::make_shared<ModpacksTab>(ModpacksTab{profile, ui.stack_pane({}), overlay});
  ui.set_event_handler(tab->host, EventType::FilesDraggedOver, [](Ui&, InputEvent& e) {
    // Any dragged file is accepted at this point. The ending is checked only on the drop, in
    // accept_dropped_mrpack().
    if (!e.paths.empty()) e.consumed = true;
  });
  ui.set_event_handler(tab->host, EventType::FilesDropped,
                       [tab](Ui& u, InputEvent& e) { accept_dropped_mrpack(u, tab, e); });
  ui.set_data(tab->host, tab);
  browse_view(ui, tab);
  return tab->host;
}

std::vector<std::string> profile_modpacks(const dori_core::instance::Instance& profile) {
  return profile_modpacks(dori_core::instance::dir(app::data_root(), profile.id.value_or("")));
}

// The list of added packs doesn't have to contain the pack applied to the profile, so that title
// is put in front when it's absent. Added A and B with C applied gives C, A, B, while B applied
// leaves A, B as it was.
std::vector<std::string> profile_modpacks(const fs::path& dir) {
  std::vector<std::string> names = dori_core::modpack::added_modpacks(dir);
  if (const auto title = dori_core::modpack::applied_title(dir);
      title && std::find(names.begin(), names.end(), *title) == names.end()) {
    names.insert(names.begin(), *title);
  }
  return names;
}

// Builds the view from scratch with a new SearchState, so the query, the sort and the paging start
// over each time, including after a pack was added. The handlers share that state through its
// pointer.
void browse_view(Ui& ui, const TabPtr& tab) {
  auto search = std::make_shared<SearchState>();
  search->search = search_field(ui, "Search modpacks for " + tab->profile.mc_version.value_or(""));
  ui.set_hgrow(search->search, kGrowAlways);
  search->sort_button = sort_button(ui);
  const NodeId import = glass_button(ui, "Import .mrpack");
  ui.set_min_width(import, kPreferredSize);
  const NodeId row = toolbar(ui, {search->search, search->sort_button, import});
  search->results = ui.vbox({}, 0);
  search->load_more = glass_button(ui, "Load more");
  ui.set_max_width(search->load_more, std::numeric_limits<double>::max());
  // Hidden until show_page() knows that there is more to load.
  ui.set_visible(search->load_more, false);
  const NodeId pane = list_pane(ui, ui.vbox({search->results, search->load_more}, 12));
  const NodeId root = ui.vbox({row, pane}, 10);
  ui.add_class(root, "modpacks-tab");
  ui.set_vgrow(root, kGrowAlways);
  // The profile's records: read on a worker, the line comes above the rest.
  widgets::background(
      ui,
      [dir = dori_core::instance::dir(app::data_root(), tab->profile.id.value_or(""))] { return profile_modpacks(dir); },
      [root](Ui& u, const std::vector<std::string>& names) {
        // The records may arrive after the view was replaced, so the root is checked first. Index
        // 0 puts the line above the toolbar, which is already in place by then.
        if (u.live(root) && !names.empty()) u.insert_child(root, 0, modpacks_line(u, names));
      });

  // The search waits for a pause in typing, so a word typed quickly leads to one request and not
  // one for each letter.
  widgets::after_typing_pause(ui, search->search, 220,
                              std::make_shared<const std::function<void(Ui&)>>(
                                  [tab, search](Ui& u) { restart_search(u, tab, search); }));
  std::vector<dori_ui::ui::MenuItem> items;
  for (std::size_t i = 0; i < kSorts.size(); ++i) {
    items.push_back(dori_ui::ui::MenuItem::make(std::string(kSorts[i].text)));
    // The index is captured by value, so each menu item keeps the position of its own entry in
    // kSorts.
    items.back().action = std::make_shared<const std::function<void(Ui&)>>(
        [tab, search, i](Ui& u) { pick_sort(u, tab, search, i); });
  }
  widgets::set_action(ui, search->sort_button, show_menu_below(std::move(items), search->sort_button));
  widgets::on_action(ui, import, [tab](Ui& u) { choose_mrpack(u, tab); });
  widgets::on_action(ui, search->load_more, [tab, search](Ui& u) { load_page(u, tab, search); });

  // Loads the first page straight away with the empty query, so the tab shows packs before
  // anything is typed.
  restart_search(ui, tab, search);
  shell::scroll_keeper::keep(ui, tab->host, root);
}

// Begins a new result list. The counter and the offset must change before load_page() runs,
// because it copies both into its request, and show_page() uses them to reject replies meant for
// the old list.
void restart_search(Ui& ui, const TabPtr& tab, const SearchPtr& search) {
  ++search->generation;
  search->shown = 0;
  ui.replace_children(search->results, {skeleton::tiles(ui, 6, kTileWidth, 150)});
  ui.set_visible(search->load_more, false);
  load_page(ui, tab, search);
}

// Serves the first page and "Load more" alike: the number of tiles already shown is the offset of
// the next page.
void load_page(Ui& ui, const TabPtr& tab, const SearchPtr& search) {
  const std::uint64_t generation = search->generation;
  const std::uint64_t shown = search->shown;
  // Disabled until the matching reply arrives, so a second press can't ask for the same page
  // again.
  ui.set_disable(search->load_more, true);
  std::optional<std::string> game;
  // A profile without a game version searches without that filter, rather than for an empty
  // version.
  if (const std::string version = tab->profile.mc_version.value_or(""); !version.empty()) game = version;
  widgets::background(
      ui,
      [query = ui.text(search->search), key = std::string(kSorts[search->sort].key), game, shown,
       skip = project_detail::offline()]() -> SearchReply {
        if (skip) return dori_core::modrinth::SearchResults{};
        return dori_core::modrinth::search(query, "modpack", game, key, shown, kPageSize);
      },
      [tab, search, generation, shown](Ui& u, SearchReply reply) {
        show_page(u, tab, search, generation, shown, std::move(reply));
      });
}

void show_page(Ui& ui, const TabPtr& tab, const SearchPtr& search, std::uint64_t generation, std::uint64_t shown,
               SearchReply reply) {
  // The generation rejects replies from an earlier query or sort, and the offset rejects a page
  // that was already added. A stale reply returns before the button is enabled, so the button
  // stays disabled for the request still running.
  if (generation != search->generation || shown != search->shown) return;
  ui.set_disable(search->load_more, false);
  const bool first = shown == 0;
  if (!reply) {
    // Only a failed first page replaces the content with a message. A later failure keeps the
    // tiles already loaded and just hides the button.
    if (first) {
      // Without a connection the reason is the catalogue's lists' sentence;
      // any other failure says what went wrong.
      const std::string text = "Search failed: " + (dori_system::connectivity::looks_offline(reply.error())
                                                        ? std::string("Modrinth can't be reached right now.")
                                                        : reply.error().text());
      ui.replace_children(search->results, {themed_label(ui, text)});
    }
    ui.set_visible(search->load_more, false);
    return;
  }
  if (first && reply->hits.empty()) {
    ui.replace_children(search->results, {no_results_label(ui)});
    ui.set_visible(search->load_more, false);
    return;
  }
  // The first page swaps the placeholders for a new grid, and later pages are appended to that
  // same grid.
  if (first) {
    search->grid = tile_grid(ui, search->results, kTileWidth);
    ui.replace_children(search->results, {*search->grid});
  } else if (!search->grid) {
    return;
  }
  for (const dori_core::modrinth::SearchHit& hit : reply->hits) {
    ui.insert_child(*search->grid, Ui::kEnd, card(ui, hit, tab));
  }
  // Counts the tiles actually received, not the page size asked for, so a short page still leaves
  // the right offset for the next request.
  search->shown += reply->hits.size();
  // With 45 hits in total and 40 shown, the button stays. After 5 more, 45 is no longer below 45
  // and it goes. An empty page hides it too, so a total that is too high can't keep offering pages
  // that bring nothing.
  ui.set_visible(search->load_more,
                 !reply->hits.empty() && static_cast<std::int64_t>(search->shown) < reply->total_hits);
}

// Stores the sort before restarting, since load_page() reads the key from it. An index outside the
// list changes nothing, and picking the current sort again simply reloads the first page.
void pick_sort(Ui& ui, const TabPtr& tab, const SearchPtr& search, std::size_t index) {
  if (index >= kSorts.size()) return;
  search->sort = index;
  ui.set_text(search->sort_button, kSorts[index].text);
  restart_search(ui, tab, search);
}

NodeId no_results_label(Ui& ui) { return themed_label(ui, "No results."); }

}  // namespace dori_launcher::screens::instance::modpacks_tab
