// The coins row of the Featured tab: the "Dori Coins" card with its coin
// packs, filled from the cached catalogue or from one fetch in the
// catalogue's flight.

#include "dori/launcher/screens/store/view/featured_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dori/core/files/text.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/view/tasks.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::size_t kShownPacks = 3;
// The card shows only on a row wider than this.
constexpr double kCardRoom = 900;

struct Pack {
  std::int64_t coins = 0;
  std::int64_t bonus = 0;
  double price = 0;
};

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
  const NodeId coins = ui.label(dori_ui::node::kLabel, "Label", {"label"}, format_thousands(pack.coins + pack.bonus));
  ui.set_style(coins, "-fx-text-fill: -dori-gold; -fx-font-family: 'Geist'; -fx-font-weight: bold; -fx-font-size: 15px;");
  const NodeId price =
      widgets::text_label(ui, "t-muted", dori_core::files::format_decimal(pack.price, 2) + " " + symbol);
  const NodeId text = ui.vbox({coins, price}, 3);
  ui.set_alignment(text, dori_ui::css::Pos::Center);
  const NodeId tile = ui.stack_pane({text});
  ui.set_min_height(tile, 70);
  ui.set_hgrow(tile, dori_ui::layout::kGrowAlways);
  ui.set_max_width(tile, dori_ui::layout::kUnbounded);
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
    widgets::set_margin(ui, badge, -8, 0, 0, 0);
    ui.insert_child(tile, Ui::kEnd, badge);
  }
  to_coins(ui, tile);
  ui.add_class(tile, "motion-card");
  return tile;
}

}  // namespace

std::string currency_symbol(std::string_view code) {
  if (code == "EUR") return "\u20ac";
  if (code == "USD") return "$";
  return std::string(code);
}

void coin_pack_tiles(Ui& ui, NodeId row, const std::optional<Json>& catalog) {
  ui.replace_children(row, {});
  const Json* packs = nullptr;
  if (catalog && catalog->is_object()) {
    if (const auto it = catalog->find("coinPacks"); it != catalog->end() && it->is_array()) packs = &*it;
  }
  if (!packs) {
    ui.insert_child(row, Ui::kEnd, widgets::text_label(ui, "t-muted", "Sign in to buy coins."));
    return;
  }
  const auto code = catalog->find("currency");
  const std::string symbol = currency_symbol(code != catalog->end() && code->is_string() ? code->get<std::string>() : "EUR");
  std::vector<Pack> shown;
  for (std::size_t i = 0; i < std::min(packs->size(), kShownPacks); ++i) shown.push_back(pack_of((*packs)[i]));
  std::size_t best = 0;
  for (std::size_t i = 1; i < shown.size(); ++i) {
    if (shown[i].bonus > shown[best].bonus) best = i;
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ui.insert_child(row, Ui::kEnd, pack_tile(ui, shown[i], symbol, i == best && shown[i].bonus > 0));
  }
}

NodeId coins_row(Ui& ui) {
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

  const auto state = store_state();
  const std::optional<Json> cached = state ? dori_net::social::store::cached_object(*state) : std::nullopt;
  coin_pack_tiles(ui, prices, cached);
  if (state && !cached) {
    widgets::background(
        ui, [state] { return catalog_after_flight(*state); },
        [prices](Ui& u, std::optional<Json> catalog) {
          if (u.live(prices)) coin_pack_tiles(u, prices, catalog);
        });
  }
  const NodeId row = ui.hbox({card}, 16);
  ui.on(row, dori_ui::event::kWidthChanged, [card](Ui& u, NodeId r) {
    const dori_ui::node::Node* n = u.node(r);
    const bool room = n && n->width > kCardRoom;
    u.set_visible(card, room);
    u.set_managed(card, room);
  });
  return row;
}

}  // namespace dori_launcher::screens::store::view
