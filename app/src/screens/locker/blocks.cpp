// The blocks the Locker's sections are made of: the section panel with its
// header, the slider row, the empty state, the "Get more" button, the tile
// grid with its column and scroll pane, and the action-bar hook.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/locker/action_menu.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::css::Pos;
using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUnbounded;
using dori_ui::ui::Ui;
using widgets::classed_label;
using widgets::text_label;

// Supplies the parts a section is put together from, and turns a click remembered in the state
// into work after the build. A section takes a panel, puts a tile grid in its scroll pane and has
// fill_cells make the tiles through kit::fill. begin_section has to come before a section's own
// fill_cells, because the cell builders stop once the count they captured is no longer the newest.
// action_bar_with takes the click marks out of the state and posts the wear or the menu as tasks.
constexpr double kTileGap = 10;
constexpr double kMinTile = 118;
// The sections begun on this thread: a grid fills while its own is the
// newest.
thread_local std::uint64_t t_sections_begun = 0;

// The section titles of the kinds, by index.
constexpr std::string_view kTitles[kKindCount] = {"Skins",       "Cloaks",   "Wings",    "Auras", "Name style", "Emotes",
                                                  "Kill effects", "Headwear", "Bodywear", "Pets",  "Shields",    "Badges"};

// Returns a reference to one shared opener, so set_menu_opener can replace what action_bar_with
// calls later. It starts as open_action_menu.
MenuOpener& menu_opener() {
  static MenuOpener opener = &open_action_menu;
  return opener;
}

NodeId store_button(Ui& ui, std::string_view text, std::vector<std::string> classes) {
  const NodeId button = ui.button(text);
  ui.set_classes(button, std::move(classes));
  widgets::on_action(ui, button, [](Ui& u) { app::app()->navigate(u, "store"); });
  return button;
}

}  // namespace

NodeId section_panel(Ui& ui, std::string_view title, std::uint32_t count, const std::vector<NodeId>& header_extras) {
  const NodeId name = text_label(ui, "t-title-sm", title);
  const NodeId number = text_label(ui, "t-muted", std::to_string(count));
  ui.set_style(number, "-fx-font-size: 14px;");
  const NodeId heading = ui.hbox({name, number}, 8);
  ui.set_alignment(heading, Pos::BaselineLeft);
  // An empty region that takes the spare width, which pushes the header extras to the right edge.
  const NodeId push = ui.region();
  ui.set_hgrow(push, kGrowAlways);
  std::vector<NodeId> row{heading, push};
  row.insert(row.end(), header_extras.begin(), header_extras.end());
  const NodeId header = ui.hbox(row, 0);
  const NodeId panel = ui.vbox({header}, 14);
  ui.set_min_width(panel, 380);
  ui.set_pref_width(panel, 520);
  ui.set_max_width(panel, 560);
  ui.set_padding(panel, {0, 0, 0, 24});
  return panel;
}

NodeId slider_row(Ui& ui, std::string_view label, NodeId slider,
                  std::shared_ptr<const std::function<std::string(double)>> format) {
  const NodeId name = text_label(ui, "t-body", label);
  ui.set_min_width(name, 100);
  const dori_ui::node::Node* n = ui.node(slider);
  // A node that is missing or of another type shows the text for 0 instead of being asked for a
  // slider value.
  const bool is_slider = n && n->type_name == "Slider";
  const NodeId value = text_label(ui, "t-mono", (*format)(is_slider ? ui.slider_value(slider) : 0));
  ui.set_min_width(value, 56);
  ui.set_alignment(value, Pos::CenterRight);
  // The handler keeps its own share of format, so the function lives as long as the slider may
  // still change.
  ui.on(slider, dori_ui::event::kValueChanged,
        [value, format](Ui& u, NodeId s) { u.set_text(value, (*format)(u.slider_value(s))); });
  ui.set_hgrow(slider, kGrowAlways);
  const NodeId row = ui.hbox({name, slider, value}, 12);
  ui.set_alignment(row, Pos::CenterLeft);
  return row;
}

NodeId empty_state(Ui& ui, std::string_view heading, std::string_view body, std::string_view button) {
  const NodeId tile = ui.vbox({text_label(ui, "t-heading", heading), text_label(ui, "t-muted", body, true),
                               store_button(ui, button, {"button", "primary-button"})},
                              10);
  ui.set_padding(tile, {28, 20, 28, 20});
  ui.set_alignment(tile, Pos::Center);
  ui.add_class(tile, "dashed-tile");
  return tile;
}

NodeId get_more_button(Ui& ui) {
  const NodeId button = store_button(ui, "Get more", {"button", "ghost-button", "button-sm"});
  ui.set_graphic(button, ui.icon("store", dori_ui::color::Color::parse("#A9A9B3"), 14, 1.9));
  return button;
}

std::string coin_price(const std::string& key, std::int64_t fallback) {
  const app::AppPtr& app = app::app();
  // The fallback stands when there is no net context or no store in it. It also goes to value_of,
  // cut to 32 bits, so it has to fit in them.
  std::int64_t value = fallback;
  if (app->net() && app->net()->store) {
    value = dori_net::social::store::value_of(*app->net()->store, key, static_cast<std::int32_t>(fallback));
  }
  return screens::store::format_thousands(value) + " Dori Coins";
}

NodeId muted_label(Ui& ui, std::string_view text) { return text_label(ui, "t-muted", text); }

NodeId tile_grid(Ui& ui) {
  const NodeId grid = ui.flow_pane({}, kTileGap, kTileGap);
  // The column fitting gets the same gap as the pane itself, so both work with the same spacing.
  store::view::fit_columns(ui, grid, kTileGap, kMinTile);
  return grid;
}

// Ends the fills of earlier sections on this thread, since their builders hold a lower count.
void begin_section() { ++t_sections_begun; }

// make has to append its cell as the grid's last child, because the builder reports that last
// child as the new cell.
void fill_cells(Ui& ui, NodeId grid, std::size_t count, std::function<void(Ui&, std::size_t)> make) {
  std::vector<kit::RowBuilder> cells;
  cells.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    cells.push_back([make, grid, i, section = t_sections_begun](Ui& u) -> std::optional<NodeId> {
      // A builder that captured 4 gives no cell once begin_section has made the count 5, and it
      // leaves before make can touch a grid that may be gone.
      if (section != t_sections_begun) return std::nullopt;
      make(u, i);
      const dori_ui::node::Node* g = u.node(grid);
      if (!g || g->children.empty()) return std::nullopt;
      return g->children.back();
    });
  }
  // The cell is in the grid already: the filler only counts it.
  kit::fill(ui, grid, std::move(cells), kit::Entrance::none, kit::FirstRows::shown, [](Ui&, NodeId) {});
}

NodeId scroll_of(Ui& ui, NodeId content) {
  const NodeId scroll = ui.scroll_pane(content);
  // show_properties finds the panes by this class, so the class has to stay on them.
  ui.add_class(scroll, "scroll-pane");
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.set_vgrow(scroll, 2);
  return scroll;
}

NodeId section_scroll(Ui& ui, NodeId panel, const std::vector<NodeId>& column) {
  const NodeId scroll = scroll_of(ui, ui.vbox(column, 16));
  ui.insert_child(panel, ui.children(panel).size(), scroll);
  return scroll;
}

// Until a kind's own section is filled in it shows its panel with the
// count 0, the "None" cell (not on the emote wheel's grid) and the empty
// state; the take-off action comes with the section.
NodeId placeholder_section(Ui& ui, std::uint8_t kind) {
  // A kind outside the table falls back to the first title, which keeps the index within the
  // array.
  const NodeId panel = section_panel(ui, kTitles[kind < kKindCount ? kind : 0], 0, {get_more_button(ui)});
  const NodeId grid = tile_grid(ui);
  if (kind != kEmotes) ui.insert_child(grid, 0, none_cell(ui, true, nullptr));
  section_scroll(ui, panel, {grid, empty_state(ui, "Nothing here yet", "Items you get show up here.", "Browse the store")});
  return panel;
}

NodeId action_bar_with(Ui& ui, NodeId page, std::string_view name, bool worn, Action wear, Action remove,
                       std::vector<MenuRow> extra) {
  bool after_click = false;
  std::optional<Point> point;
  {
    // Both marks are taken and cleared together, so one click acts once: the next build finds
    // false and no point.
    auto s = state();
    after_click = std::exchange(s->built_after_click, false);
    point = std::exchange(s->action_bar_point, std::nullopt);
  }
  if (!worn && after_click && wear) {
    // Posted rather than run here, because the wear actions rebuild the page and this call is
    // itself part of a build.
    ui.post_task([wear](Ui& u) { (*wear)(u); }, "locker-wear");
    ui.wake();
  }
  if (point) {
    // The name is copied into a string because the view may no longer be valid when the task runs.
    ui.post_task([page, at = *point, text = std::string(name), worn, wear, remove, rows = std::move(extra)](Ui& u) {
      (void)page;
      // The opener is looked up when the task runs, so one set in the meantime is used.
      if (menu_opener()) menu_opener()(u, at, text, worn, wear, remove, rows);
    }, "locker-menu");
    ui.wake();
  }
  // Callers still get a node to place; being invisible and unmanaged, it takes no room in the
  // layout.
  const NodeId hidden = ui.region();
  ui.set_visible(hidden, false);
  ui.set_managed(hidden, false);
  return hidden;
}

// An empty opener puts the action menu back.
void set_menu_opener(MenuOpener opener) { menu_opener() = opener ? std::move(opener) : MenuOpener(&open_action_menu); }

}  // namespace dori_launcher::screens::locker::view
