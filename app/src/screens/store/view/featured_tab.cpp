// The Featured tab: the Browse grid of the ten categories with their counts,
// the welcome-gift card while a free cosmetic can be claimed, the Daily
// picks at once, and the featured rows once the frame holding them was
// shown; above them all the hero card while the store has wings.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/clock.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/dates.hpp"
#include "dori/launcher/screens/store/view/daily_picks.hpp"
#include "dori/launcher/screens/store/view/featured_rows.hpp"
#include "dori/launcher/screens/store/view/hero.hpp"
#include "dori/launcher/screens/store/view/kind_lists.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

namespace data = dori_core::data;
using dori_ui::layout::kGrowAlways;
using dori_ui::ui::Ui;

// Assembles the Featured tab from top to bottom: the hero, the Browse grid, the welcome gift and
// the Daily picks go in at once, and the remaining rows follow after the first frame. One
// KindLists is made in build_featured and shared by the parts that read the lists, including the
// delayed rows. The Browse grid pairs a fixed table of categories with counts worked out in the
// same order. Its cards, like the gift card's button, lead on through select_tab.
constexpr std::size_t kColumns = 4;

// The tab is the number handed to select_tab on a click; it is independent of the card's place in
// the grid.
struct Category {
  std::string_view name;
  std::string_view icon;
  std::uint8_t tab;
};
// The order is the order on screen and also the index into category_counts, so moving, adding or
// removing an entry means changing both.
constexpr std::array<Category, 10> kCategories = {{{"Wings", "wings", 1},
                                                   {"Cloaks", "cape", 2},
                                                   {"Auras", "aura", 3},
                                                   {"Emotes", "sparkles", 4},
                                                   {"Kill effects", "skull", 5},
                                                   {"Headwear", "hat", 6},
                                                   {"Bodywear", "shirt", 7},
                                                   {"Pets", "heart", 8},
                                                   {"Shields", "shield", 9},
                                                   {"Bundles", "gift", kBundlesTab}}};

template <class Record>
std::size_t in_store(const std::vector<Record>& list) {
  return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const Record& r) { return r.in_store; }));
}

// The counts of the cards in their order; none for Pets. Wear counts every
// item of the catalogue, the other kinds only what is in the store.
std::array<std::optional<std::size_t>, kCategories.size()> category_counts(KindLists& lists) {
  const std::vector<data::wear::WearItem>& wear = lists.wear();
  // Every wear item is either head or body, so the body count is the remainder and cannot fall
  // below zero: 12 items with 5 for the head leave 7.
  const auto head = static_cast<std::size_t>(
      std::count_if(wear.begin(), wear.end(), [](const data::wear::WearItem& i) { return data::wear::is_head_slot(i.slot); }));
  const auto* wings = lists.wings();
  // Matched to kCategories by position alone. A missing wings list counts as 0, so its card reads
  // "0 items" rather than "See all".
  return {wings ? in_store(*wings) : 0, in_store(lists.capes()), in_store(lists.auras()),
          in_store(lists.emotes()),     in_store(lists.effects()), head,
          wear.size() - head,           std::nullopt,              in_store(lists.shields()),
          lists.bundles().size()};
}

// No count and a count of zero differ: the first reads "See all", the second "0 items". Only
// exactly one takes the singular.
std::string count_text(std::optional<std::size_t> count) {
  if (!count) return "See all";
  return *count == 1 ? "1 item" : std::to_string(*count) + " items";
}

NodeId category_card(Ui& ui, const Category& category, std::optional<std::size_t> count) {
  const NodeId icon = ui.stack_pane({ui.icon(category.icon, dori_ui::color::Color::parse("#F4EFEE"), 18, 1.9)});
  ui.add_class(icon, "store-cat-icon");
  const NodeId text = ui.vbox({widgets::text_label(ui, "store-cat-name", category.name),
                               widgets::text_label(ui, "store-cat-meta", count_text(count))},
                              3);
  ui.set_alignment(text, dori_ui::css::Pos::CenterLeft);
  ui.set_hgrow(text, kGrowAlways);
  if (dori_ui::node::Node* n = ui.node(text)) n->fill_width = 1;
  const NodeId chevron = ui.icon("chevron-right", dori_ui::color::Color::parse("#8A8486"), 14, 2.2);
  const NodeId card = ui.hbox({icon, text, chevron}, 12);
  ui.set_alignment(card, dori_ui::css::Pos::CenterLeft);
  ui.add_class(card, "store-cat");
  ui.add_class(card, "motion-card");
  // Lifts the width limit so that the card can fill its grid cell, as the column's fill asks.
  ui.set_max_width(card, dori_ui::layout::kUnbounded);
  ui.set_event_handler(card, dori_ui::event::EventType::Clicked,
                       [tab = category.tab](Ui& u, dori_ui::event::InputEvent&) { select_tab(u, tab); });
  dori_ui::glass::glass_panel(ui, card, kTileRadius);
  return card;
}

NodeId browse(Ui& ui, KindLists& lists) {
  const NodeId grid = ui.create(dori_ui::node::Kind(dori_ui::node::GridPaneData{}), "GridPane", {});
  dori_ui::node::LocalStyle& gaps = ui.node(grid)->style.edit();
  gaps.hgap = 10;
  gaps.vgap = 10;
  dori_ui::layout::TrackConstraint column;
  // Four columns of 25 percent take up the full width; a change to kColumns needs a new share
  // here.
  column.percent = 25;
  column.fill = 1;
  ui.node(grid)->kind.get<dori_ui::node::GridPaneData>()->column_constraints.assign(kColumns, column);
  const auto counts = category_counts(lists);
  for (std::size_t i = 0; i < kCategories.size(); ++i) {
    const NodeId card = category_card(ui, kCategories[i], counts[i]);
    if (dori_ui::node::Node* n = ui.node(card)) {
      // Fills row by row: the last card, index 9, lands in column 1 of row 2, both counted from 0.
      n->column_index = static_cast<std::uint32_t>(i % kColumns);
      n->row_index = static_cast<std::uint32_t>(i / kColumns);
    }
    ui.insert_child(grid, Ui::kEnd, card);
  }
  return section(ui, "Browse", std::nullopt, std::nullopt, grid);
}

// Built only while build_featured finds the gift available. The end date is written as day and
// month without a year, like "5 March".
NodeId welcome_gift_card(Ui& ui, std::int64_t until) {
  const NodeId tile = ui.stack_pane({ui.icon("gift", dori_ui::color::Color::parse("#F7C04A"), 22, 1.9)});
  dori_ui::layout::set_fixed_size(ui, tile, 48, 48);
  ui.set_style(tile, "-fx-background-color: rgba(247,192,74,0.18); -fx-background-radius: 12;");
  const NodeId title = widgets::text_label(ui, "t-strong", "Welcome to Dori 1.0 - pick one cosmetic, free");
  ui.set_style(title, "-fx-font-size: 16px;");
  const NodeId text = widgets::text_label(
      ui, "t-muted",
      "Any cloak, wings, aura or kill effect in the Store - open it and press Claim free. One per account, until " +
          dates::format_local(until, "%-d %B") + ".",
      true);
  const NodeId column = ui.vbox({title, text}, 3);
  ui.set_hgrow(column, kGrowAlways);
  const NodeId button = button_label(ui, {"button", "buy-button"}, "Browse cloaks");
  // Tab 2 is Cloaks in the category table, matching the button's text.
  widgets::on_action(ui, button, [](Ui& u) { select_tab(u, 2); });
  const NodeId card = ui.hbox({tile, column, button}, 16);
  ui.set_alignment(card, dori_ui::css::Pos::CenterLeft);
  ui.add_class(card, "card");
  ui.set_style(card, "-fx-border-color: rgba(247,192,74,0.5); -fx-background-color: -dori-glass-tint;");
  ui.set_padding(card, {16, 18, 16, 16});
  dori_ui::glass::glass_panel(ui, card, kCardRadius);
  return card;
}

}  // namespace

// The order of the inserts is the order on the page. The hero and the gift card are left out when
// there is nothing to show, while Browse and the Daily picks go in on each build.
void build_featured(Ui& ui, NodeId box) {
  // One read of each list for the whole tab, the rows after its first frame
  // included.
  const auto lists = std::make_shared<KindLists>();
  if (std::optional<HeroChoice> hero = hero_choice(app::app()->env())) {
    ui.insert_child(box, Ui::kEnd, featured_hero(ui, hero->collection, std::move(hero->wings)));
  }
  ui.insert_child(box, Ui::kEnd, browse(ui, *lists));
  // The state can be null, so it is tested before the gift is asked about.
  if (const auto state = store_state(); state && dori_net::social::store::welcome_gift_available(*state)) {
    const std::int64_t until = state->with_fields([](const auto& f) { return f.welcome_gift_until; });
    ui.insert_child(box, Ui::kEnd, welcome_gift_card(ui, until));
  }
  // A clock before 1970 is held at 0, which keeps the day number of the UTC fallback from going
  // negative.
  ui.insert_child(box, Ui::kEnd, daily_picks(ui, std::max<std::int64_t>(dori::clock::now_millis(), 0), *lists));
  // Holding the heavier rows back lets the first frame come sooner. The callback keeps the lists
  // alive until it has run, and featured_rows itself checks that the box is still shown.
  dori_ui::anim::after_first_frame(ui, [box, lists](Ui& u) { featured_rows(u, box, *lists); });
}

}  // namespace dori_launcher::screens::store::view
