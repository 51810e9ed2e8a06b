/*
 * Shows the Profiles page: a header with search, the grid of profile cards, and the modpack and
 * import panels below. The page appears with placeholders while a worker reads the profiles,
 * launches and mod counts into one shelf. The cards are then built a few at a time, and one fill
 * routine filters, places and inserts them. That routine runs after each slice, on each change of
 * the search text and when the width gives another number of columns. The grid state they share
 * holds the grid's id, its column count and the cards in order.
 */
#include "dori/launcher/screens/library/page.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dori/core/instance/instance.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/profiles/archive.hpp"
#include "dori/launcher/screens/library/imports.hpp"
#include "dori/launcher/screens/library/modpacks.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/slices.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/menu_item.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "screens/library/nodes.hpp"

namespace dori_launcher::screens::library {

namespace {

using dori_core::instance::Instance;
using dori_ui::ui::MenuItem;
using dori_ui::ui::Ui;

constexpr double kGap = 14;
// The width one column takes up including one gap: a card of 256 and the 14 beside it.
constexpr double kColumnWidth = 270;
constexpr std::size_t kPlaceholderCards = 4;
// Cards built in one frame at the most: three rows of four, a first
// screen's worth; the frame lays them out and paints them after.
constexpr std::size_t kCardsPerFrame = 6;
// Laying the new cards out and painting them costs the frame about twice as
// much as building them.
constexpr std::chrono::milliseconds kCardSlice{2};

// The item's action is a shared, constant function, so the callable is wrapped once here for the
// import menu's entries.
MenuItem open_item(std::string text, std::function<void(Ui&)> action) {
  MenuItem item = MenuItem::make(std::move(text));
  item.action = std::make_shared<const std::function<void(Ui&)>>(std::move(action));
  return item;
}

void navigate(Ui& ui, std::string_view page) { app::app()->navigate(ui, page); }

NodeId header(Ui& ui, const GridPtr& state) {
  const NodeId title = label(ui, "page-title", "Profiles");
  // The field starts with the last query, so a search is still there when the page is opened
  // again.
  const NodeId search = ui.text_field(last_query(), false, "text-field", "TextField");
  ui.set_input_prompt(search, "Search profiles");
  ui.add_class(search, "topbar-search-field");
  ui.set_pref_width(search, 220);
  ui.on(search, dori_ui::event::kTextChanged, [state](Ui& u, NodeId field) {
    // The query must be stored before the fill, which reads it from there and not from the field.
    last_query() = u.text(field);
    fill_profile_grid(*state, u);
  });

  const NodeId import = ui.menu_button(
      "Import", {open_item("From a profile code (DORI-...)", [](Ui& u) { navigate(u, "join-code"); }),
                 open_item("From another client (Lunar, Modrinth...)", [](Ui& u) { navigate(u, "client-import"); }),
                 open_item("From a profile .zip", [](Ui& u) { profiles::import(u); })});
  ui.add_class(import, "glass-button");
  ui.set_graphic(import, ui.icon("download", dori_ui::color::Color::parse("#E4E4E8"), 15, 1.9));

  const NodeId create = ui.button("New profile");
  ui.add_class(create, "accent-pill");
  ui.set_graphic(create, ui.icon("plus", dori_ui::color::Color{1, 1, 1, 1}, 15, 2.4));
  widgets::on_action(ui, create, [](Ui& u) { navigate(u, "new-profile"); });

  const NodeId row = ui.hbox({title, spacer(ui), search, import, create}, 10);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

// The cards in slices of about 2 ms (6 cards at most) a frame, each slice
// placed in the grid at once: a hundred profiles never hold one frame.
// Those out of sight come once the page's entrance has ended.
void cards_read(Ui& ui, const GridPtr& state, Shelf shelf) {
  if (!ui.live(state->grid)) return;  // the page was left
  // Clears the placeholder, so the first fill finds an empty grid and can simply append.
  ui.replace_children(state->grid, {});
  state->cards.clear();
  // The steps run over several frames, so each shares ownership of the shelf instead of pointing
  // into this function's variables.
  auto read = std::make_shared<const Shelf>(std::move(shelf));
  auto slices = std::make_shared<widgets::Slices>();
  for (std::size_t i = 0; i < read->profiles.size(); ++i) {
    slices->steps.push_back([state, read, i](Ui& u) {
      // One profile at a time, so a slice can stop between any two cards. This call also queues
      // the card's doctor check.
      std::vector<CardEntry> card = profile_card(u, {read->profiles[i]}, read->launches, read->mods);
      state->cards.insert(state->cards.end(), card.begin(), card.end());
    });
  }
  slices->most = kCardsPerFrame;
  slices->slice = kCardSlice;
  // Tells the slices whether their work still matters; once the page is left there is no live grid
  // to build for.
  slices->current = [state](Ui& u) { return u.live(state->grid); };
  // Filling after each slice puts the new cards under the query as it is now, even if it was typed
  // while they were being built.
  slices->after = [state](Ui& u) { fill_profile_grid(*state, u); };
  slices->name = "dori_launcher::library::cards";
  slices->hold = [grid = state->grid](Ui& u) { return widgets::rows_out_of_sight_while_entering(u, grid); };
  widgets::run_in_slices(ui, std::move(slices));
}

}  // namespace

// Kept for the thread's lifetime, past any one page. It is thread-local, so a worker would see a
// separate, empty string; use it from the Ui's thread.
std::string& last_query() {
  thread_local std::string query;
  return query;
}

// The last column needs no gap after it, so one gap is added before dividing. Three columns need
// 796: (796 + 14) / 270 is 3, while 795 gives 2. The limits are 2 and 4, so a width of 0, before
// the first layout, gives 2.
int column_count(double width) {
  const double fit = std::floor((width + kGap) / kColumnWidth);
  return static_cast<int>(std::clamp(fit, 2.0, 4.0));
}

// Last played first. Each last launch is looked up once and kept beside its profile, instead of
// being searched for again in every comparison.
std::vector<Instance> order_profiles(std::vector<Instance> profiles,
                                     const std::vector<dori_core::settings::QuickLaunch>& launches) {
  std::vector<std::pair<std::int64_t, Instance>> keyed;
  keyed.reserve(profiles.size());
  for (Instance& p : profiles) {
    // A profile without a launch gets 0 and so sorts behind those played.
    const std::int64_t last = last_launch(p, launches).value_or(0);
    keyed.emplace_back(last, std::move(p));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    // Equal launch times, such as 0 for the unplayed, put the newest profile first. If that is
    // equal too, the stable sort keeps the order they were loaded in.
    return a.second.created_at_epoch_millis > b.second.created_at_epoch_millis;
  });
  std::vector<Instance> out;
  out.reserve(keyed.size());
  for (auto& k : keyed) out.push_back(std::move(k.second));
  return out;
}

// Reads everything the cards need from the data folder in one go, on a worker. The launches come
// first because the order of the profiles depends on them.
Shelf read_shelf(const std::filesystem::path& data_dir) {
  Shelf shelf;
  shelf.launches = dori_core::settings::QuickLaunch::load(data_dir);
  shelf.profiles = order_profiles(dori_core::instance::load_all(data_dir), shelf.launches);
  for (const Instance& p : shelf.profiles) {
    const std::string id = p.id.value_or("");
    // Keyed by id with "" for a missing one, the same way the cards look the count up.
    shelf.mods[id] = app::profile_mod_count(data_dir, id);
  }
  return shelf;
}

// Brings the grid in line with the cards and the query, and can be called again at any time. It
// touches just the nodes whose place or visibility changes, because it runs on every letter typed.
void fill_profile_grid(const GridState& state, Ui& ui) {
  // Lowercased like the names in the cards' keys; spaces around it are dropped, so a query of
  // blanks shows all cards.
  const std::string query(dori::unicode_space::trim(dori_core::unicode_case::lower(last_query())));
  const dori_ui::node::Node* grid = ui.node(state.grid);
  const int columns = grid ? column_count(grid->width) : 2;
  if (!grid) return;
  std::vector<dori_ui::layout::TrackConstraint>& tracks =
      ui.node(state.grid)->kind.get<dori_ui::node::GridPaneData>()->column_constraints;
  // New columns lay the grid out again; the cards that move or join ask
  // for their own layout and repaint only where they were and are.
  const bool new_columns = tracks.size() != static_cast<std::size_t>(columns);
  // Equal shares of the width, which the tracks also fill: with 4 columns each gets 25 percent.
  tracks.assign(static_cast<std::size_t>(columns), [&] {
    dori_ui::layout::TrackConstraint c;
    c.percent = 100.0 / columns;
    c.fill = 1;
    return c;
  }());
  // The cards the query leaves out stay in the grid, hidden and out of its
  // layout: a letter typed moves and restyles no card.
  std::uint32_t at = 0;
  for (const CardEntry& entry : state.cards) {
    dori_ui::node::Node* n = ui.node(entry.card);
    // A card whose node is gone is passed over and uses up no cell.
    if (!n) continue;
    const bool matches = query.empty() || entry.key.find(query) != std::string::npos;
    // Both flags are compared first, so a card that already has the right state isn't set again.
    if (n->visible != matches || n->managed != matches) {
      ui.set_visible(entry.card, matches);
      ui.set_managed(entry.card, matches);
    }
    if (!matches) continue;
    const std::uint32_t column = at % static_cast<std::uint32_t>(columns);
    const std::uint32_t row = at / static_cast<std::uint32_t>(columns);
    // Counts matching cards alone, so those left close up without holes. With 3 columns the fifth
    // match has `at` 4 and goes to column 1, row 1.
    ++at;
    // A card that keeps its cell keeps its layout.
    if (n->column_index != column || n->row_index != row || n->column_span != 1 || n->row_span != 1) {
      n->column_index = column;
      n->row_index = row;
      n->column_span = 1;
      n->row_span = 1;
      ui.request_layout(entry.card);
    }
  }
  // Cards added after the ones in the grid join them; the others keep
  // their place.
  const std::vector<NodeId> current = ui.children(state.grid);
  // True if the grid's children are exactly the first cards of the list. An empty grid qualifies;
  // one that still holds a placeholder or another order doesn't, and gets its whole list of
  // children set below.
  const bool appended = current.size() <= state.cards.size() &&
                        std::equal(current.begin(), current.end(), state.cards.begin(),
                                   [](NodeId card, const CardEntry& entry) { return card == entry.card; });
  if (appended) {
    for (std::size_t i = current.size(); i < state.cards.size(); ++i) {
      ui.insert_child(state.grid, Ui::kEnd, state.cards[i].card);
    }
  } else {
    std::vector<NodeId> cards;
    cards.reserve(state.cards.size());
    for (const CardEntry& entry : state.cards) cards.push_back(entry.card);
    ui.set_children(state.grid, cards);
  }
  if (new_columns) ui.request_layout(state.grid);
}

// The frame both lower panels share: a title on the left, a note on the right. The caller appends
// the content to the returned box.
NodeId panel(Ui& ui, std::string_view title, std::string_view note) {
  const NodeId head = ui.hbox({label(ui, "panel-title", title), spacer(ui), label(ui, "home-card-note", note)}, 0);
  ui.set_alignment(head, dori_ui::css::Pos::CenterLeft);
  const NodeId box = ui.vbox({head}, 12);
  ui.add_class(box, "glass-panel");
  ui.set_padding(box, {18, 18, 18, 18});
  dori_ui::glass::glass_panel(ui, box, 24);
  return box;
}

// Builds the page and puts it on screen before any profile has been read, so opening it doesn't
// wait for the disk.
void show(const app::AppPtr& app, Ui& ui) {
  // The stored action shows this page again. It asks for the app when it runs instead of holding
  // on to `app`.
  app->set_page_action(std::make_shared<const std::function<void(Ui&)>>([](Ui& u) { show(app::app(), u); }));
  shell::nav_rail::set_active(app, ui, "library");

  auto state = std::make_shared<GridState>();
  state->grid = ui.create(dori_ui::node::Kind(dori_ui::node::GridPaneData{}), "GridPane", {"profile-grid"});
  dori_ui::node::LocalStyle& gaps = ui.node(state->grid)->style.edit();
  gaps.hgap = kGap;
  gaps.vgap = kGap;
  ui.insert_child(state->grid, Ui::kEnd, skeleton::tiles(ui, kPlaceholderCards, 250, 150));
  // The handler holds the state weakly and gives up once it is gone, while the search field's
  // handler and the read below own a share of it.
  ui.on(state->grid, dori_ui::event::kWidthChanged, [weak = std::weak_ptr<GridState>(state)](Ui& u, NodeId grid) {
    const GridPtr s = weak.lock();
    const dori_ui::node::Node* n = u.node(grid);
    if (!s || !n) return;
    const int columns = column_count(n->width);
    // Most width changes in a resize leave the number of columns as it is, and the percentages
    // adapt without a new fill.
    if (columns == s->columns) return;
    s->columns = columns;
    // Without cards the grid may still hold its placeholder, and a fill would put an empty list in
    // its place. The first slice of cards will work out the columns itself.
    if (!s->cards.empty()) fill_profile_grid(*s, u);
  });

  const NodeId packs = panel(ui, "Start from a modpack", "MODRINTH");
  ui.insert_child(packs, Ui::kEnd, modpacks(ui));
  // The modpack panel takes the spare width, while the import panel stays between 340 and 400.
  ui.set_hgrow(packs, kGrowAlways);
  const NodeId setups = panel(ui, "Bring your setup", "FOUND ON THIS PC");
  ui.insert_child(setups, Ui::kEnd, imports(ui));
  ui.set_min_width(setups, 340);
  ui.set_pref_width(setups, 380);
  ui.set_max_width(setups, 400);
  const NodeId bottom = ui.hbox({packs, setups}, kGap);

  const NodeId page = ui.vbox({header(ui, state), state->grid, bottom}, 18);
  ui.add_class(page, "page");
  ui.set_padding(page, {0, 4, 12, 0});
  const NodeId scroll = ui.scroll_pane(page);
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.add_class(scroll, "library-scroll");
  app->set_content(ui, scroll);

  // The folder is copied into the job. By the time the shelf arrives the user may be on another
  // page, which `cards_read` checks first.
  widgets::background(
      ui, [data_dir = app::data_root()] { return read_shelf(data_dir); },
      [state](Ui& u, Shelf shelf) { cards_read(u, state, std::move(shelf)); });
}

}  // namespace dori_launcher::screens::library
