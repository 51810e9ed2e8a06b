// The rows lower on the Featured tab: the bundles section with its cards,
// the coins row with its coin packs (filled from the cached catalogue or
// from one fetch in the catalogue's flight), the Discord banner and the
// category rows.

#include "dori/launcher/screens/store/view/featured_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/files/text.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/screens/store/view/banner.hpp"
#include "dori/launcher/screens/store/view/kind_lists.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/pictures.hpp"
#include "dori/launcher/screens/store/view/tasks.hpp"
#include "dori/launcher/screens/store/view/tiles.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/unicode_space.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/store.hpp"
#include "dori/saturating.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace data = dori_core::data;

// Builds the lower half of the Featured tab and appends it to the box it is given. featured_rows
// adds the bundles, the coins row, the banner and the category rows in that order, all reading one
// shared KindLists. The coins row can be filled twice: at once from the cached catalogue, and
// again from a background fetch when nothing was cached. Clicks on bundles and section links go
// through open_bundle and select_tab, which show the page again, so handlers hold copies of ids
// and tab numbers rather than references into the lists.
constexpr std::size_t kShownPacks = 3;
constexpr std::size_t kShownBundles = 3;
constexpr std::size_t kShownPreviews = 3;
constexpr std::size_t kRowItems = 6;
constexpr double kRowCardWidth = 180;
constexpr double kPreview = 70;
constexpr const char* kDefaultGlow = "#8a7dff";
// The card shows only on a row wider than this.
constexpr double kCardRoom = 900;

struct Pack {
  std::int64_t coins = 0;
  std::int64_t bonus = 0;
  double price = 0;
};

// A malformed entry still yields a pack: a value that is not an object gives all zeros, and a
// price that is not a number, such as a quoted one, stays 0.
Pack pack_of(const Json& value) {
  if (!value.is_object()) return {};
  Pack p{whole_number(value, "coins"), whole_number(value, "bonus"), 0};
  if (const auto price = value.find("price"); price != value.end() && price->is_number()) p.price = price->get<double>();
  return p;
}

void to_coins(Ui& ui, NodeId node) {
  ui.set_event_handler(node, dori_ui::event::EventType::Clicked,
                       [](Ui& u, dori_ui::event::InputEvent&) { app::app()->navigate(u, "coins"); });
}

NodeId pack_tile(Ui& ui, const Pack& pack, const std::string& symbol, bool best) {
  // The big figure is the total the player receives: 1000 coins with a bonus of 150 show as 1150.
  // The sum saturates because the catalogue's numbers have no upper bound here.
  const NodeId coins = ui.label(dori_ui::node::kLabel, "Label", {"label"}, format_thousands(dori::saturating_add(pack.coins, pack.bonus)));
  ui.set_style(coins, "-fx-text-fill: -dori-gold; -fx-font-family: 'Geist'; -fx-font-weight: bold; -fx-font-size: 15px;");
  const NodeId price =
      widgets::text_label(ui, "t-muted", dori_core::files::format_decimal(pack.price, 2) + " " + symbol);
  const NodeId text = ui.vbox({coins, price}, 3);
  ui.set_alignment(text, dori_ui::css::Pos::Center);
  const NodeId tile = ui.stack_pane({text});
  ui.set_min_height(tile, 70);
  ui.set_hgrow(tile, dori_ui::layout::kGrowAlways);
  // An unbounded width together with the grow priority lets the tiles stretch to fill the row.
  ui.set_max_width(tile, dori_ui::layout::kUnbounded);
  // The string ends at the open background colour, so both branches must begin with a colour value
  // and then add their own border colour.
  ui.set_style(tile, std::string("-fx-background-radius: 12; -fx-border-radius: 12; -fx-cursor: hand; "
                                 "-fx-background-color: ") +
                         (best ? "rgba(247,192,74,0.08); -fx-border-color: rgba(247,192,74,0.4);"
                               : "-dori-surface-2; -fx-border-color: -dori-hairline;"));
  if (best) {
    const NodeId badge = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "+" + format_thousands(pack.bonus) + " BONUS");
    ui.set_style(badge,
                 "-fx-background-color: -dori-gold; -fx-text-fill: -dori-gold-ink; -fx-background-radius: 4; "
                 "-fx-padding: 1 6 1 6; -fx-font-family: 'Geist'; -fx-font-weight: bold; -fx-font-size: 9px;");
    ui.set_child_alignment(badge, dori_ui::css::Pos::TopCenter);
    // The negative top margin lifts the badge over the tile's upper edge.
    widgets::set_margin(ui, badge, -8, 0, 0, 0);
    ui.insert_child(tile, Ui::kEnd, badge);
  }
  to_coins(ui, tile);
  ui.add_class(tile, "motion-card");
  return tile;
}

// The result has to be a colour that preview_tile can append two alpha digits to, so an empty
// accent must not get through.
std::string glow_of(const std::string& accent) { return accent.empty() ? kDefaultGlow : accent; }

// Strips the kind's prefix and looks for an exact id in what remains: "aura_x" with the prefix
// "aura_" finds the record "x". The result points into the list and lasts no longer than it does;
// a wrong prefix or an unknown id gives null.
template <class List>
const typename List::value_type* with_prefix(const List& list, std::string_view prefix, const std::string& item_id) {
  if (!item_id.starts_with(prefix)) return nullptr;
  const std::string_view id = std::string_view(item_id).substr(prefix.size());
  for (const auto& record : list) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

// The picture of one bundle item and its glow colour; none for an id no
// kind knows.
std::optional<NodeId> preview_of(Ui& ui, KindLists& lists, const std::string& id) {
  // The wings list can be absent, in which case a "wings_" id falls through to the other kinds.
  if (const auto* wings = lists.wings()) {
    if (const auto* wing = with_prefix(*wings, "wings_", id)) {
      return preview_tile(ui, wing_card_view(ui, wing->id, 54.6), glow_of(wing->accent));
    }
  }
  if (const auto* aura = with_prefix(lists.auras(), "aura_", id)) {
    return preview_tile(ui, art::aura_art(ui, aura->id, kPreview, kPreview), glow_of(aura->accent));
  }
  if (const auto* emote = with_prefix(lists.emotes(), "emote_", id)) {
    return preview_tile(ui,
                        dori_ui::emote_figure::create_with(ui, app::app()->env().data_dir, *emote, false, kPreview,
                                                           kPreview),
                        glow_of(emote->accent));
  }
  // Capes carry no prefix, so the whole id is compared, after the prefixed kinds have had their
  // turn.
  if (const auto* cape = with_prefix(lists.capes(), "", id)) {
    return preview_tile(ui, card_picture(ui, dori_core::Json{{"id", cape->id}}, std::nullopt, 56), kDefaultGlow);
  }
  return std::nullopt;
}

// Shows the first three items that have a picture and sums up the rest in a "+N" tile. Five known
// items give three pictures and "+2".
NodeId previews_row(Ui& ui, const StoreBundle& bundle, KindLists& lists) {
  const NodeId row = ui.hbox({}, 8);
  ui.set_min_width(row, 0);
  std::size_t made = 0;
  for (const std::string& id : bundle.items) {
    // Checked before the picture is made, so no node is created that would never join the row.
    if (made == kShownPreviews) break;
    if (const std::optional<NodeId> tile = preview_of(ui, lists, id)) {
      ui.insert_child(row, Ui::kEnd, *tile);
      ++made;
    }
  }
  // Ids that no kind knows are skipped above but still counted here: two items with one of them
  // unknown give one picture and "+1".
  if (made < bundle.items.size()) {
    const NodeId more = ui.stack_pane({widgets::text_label(ui, "t-title-sm", "+" + std::to_string(bundle.items.size() - made))});
    dori_ui::layout::set_fixed_size(ui, more, kPreview, kPreview);
    ui.set_style(more, "-fx-background-color: -dori-surface-2; -fx-background-radius: 12;");
    ui.insert_child(row, Ui::kEnd, more);
  }
  return row;
}

NodeId bundle_price_row(Ui& ui, const StoreBundle& bundle, KindLists& lists) {
  // Coin, price, old price, saving and the button share one row of the
  // narrowest card: 8 apart and the price at 15 px, nothing is cut.
  const NodeId row = ui.hbox({}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  bundle_price(ui, row, bundle, 15, 15, lists);
  // The growing spacer goes in between the price and the button, which pushes the button to the
  // right edge.
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, dori_ui::layout::kGrowAlways);
  const NodeId view = button_label(ui, {"button", "ghost-button"}, "View bundle");
  // The id is copied because the handler can run long after this build's bundle reference has
  // ended.
  widgets::on_action(ui, view, [id = bundle.id](Ui& u) { open_bundle(u, id); });
  ui.insert_child(row, Ui::kEnd, spacer);
  ui.insert_child(row, Ui::kEnd, view);
  return row;
}

std::optional<NodeId> bundles_section(Ui& ui, KindLists& lists) {
  std::vector<const StoreBundle*> priced;
  for (const StoreBundle& bundle : lists.bundles()) {
    // A negative price keeps a bundle out of the row, while a price of 0 stays in. The pointers
    // serve this call only; the card's handlers copy what they need.
    if (bundle.price >= 0) priced.push_back(&bundle);
  }
  // No priced bundle means no section at all, not a heading over an empty grid.
  if (priced.empty()) return std::nullopt;
  const NodeId cards = bundle_card_grid(ui);
  for (std::size_t i = 0; i < std::min(priced.size(), kShownBundles); ++i) {
    ui.insert_child(cards, Ui::kEnd, bundle_card(ui, *priced[i], lists));
  }
  std::optional<SectionLink> link;
  // The link appears only when the row leaves something out, so from the fourth priced bundle on.
  if (priced.size() > kShownBundles) link = SectionLink{"All bundles", [](Ui& u) { select_tab(u, kBundlesTab); }};
  return section(ui, "Bundles", "Whole sets for less", std::move(link), cards);
}

// Copies the first six records on sale in list order and stops there. The copies let the caller
// move them into its grid without touching the shared lists.
template <class Record>
std::vector<Record> first_in_store(const std::vector<Record>& all) {
  std::vector<Record> kept;
  for (const Record& record : all) {
    if (kept.size() == kRowItems) break;
    if (record.in_store) kept.push_back(record);
  }
  return kept;
}

SectionLink tab_link(std::string text, std::uint8_t tab) {
  return SectionLink{std::move(text), [tab](Ui& u) { select_tab(u, tab); }};
}

// These numbers must agree with the tabs in the Browse grid's category table, since both are
// handed to select_tab.
constexpr std::uint8_t kCloaksTab = 2;
constexpr std::uint8_t kAurasTab = 3;
constexpr std::uint8_t kEmotesTab = 4;

// Each kind gets its section only if something of it is on sale, so an empty kind leaves neither a
// heading nor a gap.
void category_rows(Ui& ui, NodeId box, KindLists& lists) {
  if (auto auras = first_in_store(lists.auras()); !auras.empty()) {
    ui.insert_child(box, Ui::kEnd,
                    section(ui, "Auras", "Animated effects around you \u00b7 your colour, size and speed",
                            tab_link("All auras", kAurasTab), aura_grid(ui, std::move(auras), kRowCardWidth)));
  }
  if (auto emotes = first_in_store(lists.emotes()); !emotes.empty()) {
    ui.insert_child(box, Ui::kEnd,
                    section(ui, "Emotes", "Hold B in game \u00b7 each with its own particles and sounds",
                            tab_link("All emotes", kEmotesTab), emote_row(ui, std::move(emotes), kRowCardWidth)));
  }
  if (auto capes = first_in_store(lists.capes()); !capes.empty()) {
    ui.insert_child(box, Ui::kEnd,
                    section(ui, "Animated cloaks", std::nullopt, tab_link("All cloaks", kCloaksTab),
                            cloak_grid(ui, std::move(capes), kRowCardWidth)));
  }
}

}  // namespace

// A code without a symbol here is shown as it stands, so a pack then reads like "4.99 GBP".
std::string currency_symbol(std::string_view code) {
  if (code == "EUR") return "\u20ac";
  if (code == "USD") return "$";
  return std::string(code);
}

void coin_pack_tiles(Ui& ui, NodeId row, const std::optional<Json>& catalog) {
  // The row is emptied first because the same row is filled again when the background fetch lands;
  // without this the new tiles would follow the old text.
  ui.replace_children(row, {});
  const Json* packs = nullptr;
  if (catalog && catalog->is_object()) {
    if (const auto it = catalog->find("coinPacks"); it != catalog->end() && it->is_array()) packs = &*it;
  }
  // Reached with no catalogue and also with one that has no "coinPacks" array. An empty array
  // passes and leaves the row empty.
  if (!packs) {
    ui.insert_child(row, Ui::kEnd, widgets::text_label(ui, "t-muted", "Sign in to buy coins."));
    return;
  }
  // The catalogue needs no check of its own here: packs is set only when it exists and is an
  // object.
  const auto code = catalog->find("currency");
  const std::string symbol = currency_symbol(code != catalog->end() && code->is_string() ? code->get<std::string>() : "EUR");
  std::vector<Pack> shown;
  for (std::size_t i = 0; i < std::min(packs->size(), kShownPacks); ++i) shown.push_back(pack_of((*packs)[i]));
  std::size_t best = 0;
  for (std::size_t i = 1; i < shown.size(); ++i) {
    // Strictly greater, so the first of equal bonuses wins: 0, 50 and 50 mark the second pack.
    if (shown[i].bonus > shown[best].bonus) best = i;
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Without the check for a positive bonus, packs that all have none would mark the first one
    // with "+0 BONUS".
    ui.insert_child(row, Ui::kEnd, pack_tile(ui, shown[i], symbol, i == best && shown[i].bonus > 0));
  }
}

NodeId coins_row(Ui& ui, KindLists& lists) {
  const NodeId title = widgets::text_label(ui, "t-heading", "Dori Coins");
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, dori_ui::layout::kGrowAlways);
  const NodeId link = widgets::text_label(ui, "t-link", "Free coins");
  to_coins(ui, link);
  const NodeId header = ui.hbox({title, spacer, link}, 0);
  ui.set_alignment(header, dori_ui::css::Pos::BaselineLeft);
  const NodeId prices = ui.hbox({}, 10);
  const NodeId card = ui.vbox({header, prices}, 14);
  ui.add_class(card, "card");
  ui.set_padding(card, {18, 20, 18, 20});
  ui.set_min_width(card, 380);
  ui.set_max_width(card, 420);
  dori_ui::glass::glass_panel(ui, card, kCardRadius);

  const auto state = store_state();
  // Absent when the service's catalogue has not been cached; the tiles then show the sign-in line
  // until a fetch brings something better.
  const std::optional<Json>& cached = lists.service();
  coin_pack_tiles(ui, prices, cached);
  // Without a store state there is nothing to fetch with, so the sign-in line stays. The task
  // captures its own copy of the state because it outlives this call.
  if (state && !cached) {
    widgets::background(
        ui, [state] { return catalog_after_flight(*state); },
        [prices](Ui& u, std::optional<Json> catalog) {
          // The page may have been replaced while the fetch ran, and its row with it.
          if (u.live(prices)) coin_pack_tiles(u, prices, catalog);
        });
  }
  const NodeId row = ui.hbox({card}, 16);
  // Runs on a change of the row's width: at 900 the card is hidden, just above it the card shows.
  // It is taken out of the layout too, as an invisible but managed card would still hold its
  // space.
  ui.on(row, dori_ui::event::kWidthChanged, [card](Ui& u, NodeId r) {
    const dori_ui::node::Node* n = u.node(r);
    const bool room = n && n->width > kCardRoom;
    u.set_visible(card, room);
    u.set_managed(card, room);
  });
  return row;
}

// The colour must be in the six-digit "#rrggbb" form, because "44" is appended as its alpha:
// "#8a7dff" becomes "#8a7dff44", about 27 percent opaque at the centre of the glow.
NodeId preview_tile(Ui& ui, NodeId picture, const std::string& colour) {
  const NodeId tile = ui.stack_pane({picture});
  dori_ui::layout::set_fixed_size(ui, tile, kPreview, kPreview);
  ui.set_style(tile, "-fx-background-color: radial-gradient(center 50% 60%, radius 70%, " + colour +
                         "44 0%, transparent 100%), -dori-surface-2; -fx-background-radius: 12;");
  return tile;
}

NodeId bundle_card(Ui& ui, const StoreBundle& bundle, KindLists& lists) {
  const NodeId title = widgets::text_label(ui, "t-heading", bundle.name, true);
  const NodeId description = widgets::text_label(ui, "t-muted", bundle.description, true);
  // A description of nothing but white space counts as none. The label is then also unmanaged, so
  // the column does not keep a line and its spacing for it.
  const bool described = !dori::unicode_space::trim(bundle.description).empty();
  ui.set_visible(description, described);
  ui.set_managed(description, described);
  const std::size_t owned = owned_items(bundle);
  // Counts all the bundle's items, also those without a picture: five items with two owned read "5
  // items  ·  you own 2".
  const NodeId count = widgets::text_label(
      ui, "t-muted",
      std::to_string(bundle.items.size()) + " items" +
          (owned > 0 ? "  \u00b7  you own " + std::to_string(owned) : std::string()));
  // The price row at the card's foot: a card as tall as its row's tallest
  // keeps it in line with its neighbours'.
  const NodeId foot = ui.region();
  ui.set_vgrow(foot, dori_ui::layout::kGrowAlways);
  const NodeId card =
      ui.vbox({previews_row(ui, bundle, lists), title, description, count, foot, bundle_price_row(ui, bundle, lists)}, 12);
  ui.add_class(card, "card");
  ui.add_class(card, "card-hover");
  ui.set_padding(card, {18, 18, 18, 18});
  ui.set_min_width(card, 0);
  ui.set_event_handler(card, dori_ui::event::EventType::Clicked,
                       [id = bundle.id, card](Ui& u, dori_ui::event::InputEvent& e) {
                         // A click on the View bundle button is left to the button's own action,
                         // which opens the same bundle; otherwise one press could open it twice.
                         if (!widgets::inside_button(u, e.target, card)) open_bundle(u, id);
                       });
  dori_ui::glass::glass_panel(ui, card, kCardRadius);
  return card;
}

void featured_rows(Ui& ui, NodeId box, KindLists& lists) {
  // This runs after the tab's first frame, when the player may already have moved on; nothing is
  // built for a box that is no longer on the shown page.
  if (!on_shown_page(ui, box)) return;
  if (const std::optional<NodeId> bundles = bundles_section(ui, lists)) ui.insert_child(box, Ui::kEnd, *bundles);
  ui.insert_child(box, Ui::kEnd, coins_row(ui, lists));
  ui.insert_child(box, Ui::kEnd, discord_banner(ui));
  category_rows(ui, box, lists);
}

}  // namespace dori_launcher::screens::store::view
