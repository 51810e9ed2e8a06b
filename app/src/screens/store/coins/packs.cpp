// The coin packs of the coins page: one card per pack of the catalogue, the
// checkout line and, while the service takes them, the code row.

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/screens/store/coins/code.hpp"
#include "dori/launcher/screens/store/coins/page.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/screens/store/sale/rules.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/saturating.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::store::coins {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

constexpr double kGap = 14;
constexpr double kMinimumCard = 190;
constexpr double kPileCoin = 34;
// Packs past this number appear without an entrance animation.
constexpr std::size_t kAnimatedCards = 8;

// The shortest text that reads back as the same double.
std::string shortest(double value) {
  // Room enough for any double, whose shortest form takes at most 24 characters, so the error code
  // needs no check. `to_chars` ignores the locale and writes a decimal point, which the style
  // string needs: 0.12 becomes "0.12", not "0,12".
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

struct Sale {
  std::int64_t percent = 0;
  std::string name;
};

// The running sale when it is one of the coins: `active` and `coins` true.
std::optional<Sale> coin_sale(const Json& catalog) {
  const std::optional<Json> sale = sale::current(catalog);
  // A sale without the `coins` flag counts as none here, so the packs show no discount and a code
  // may still be offered.
  if (!sale || !reply::flag(*sale, "active") || !reply::flag(*sale, "coins")) return std::nullopt;
  return Sale{reply::integer(*sale, "percent"), reply::text(*sale, "name")};
}

// 2, 4, 6, 8 and then 9 coins, each row 18 px higher, the middle coin of a
// row 4 px above its neighbours. Each coin is one picture placed in the pane
// (a third of a twelve-pack page's nodes are coins).
NodeId pile(Ui& ui, std::size_t index) {
  const NodeId pane = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane");
  ui.set_pref_size(pane, 120, 80);
  ui.set_max_size(pane, 120, 80);
  // Index 0 gives 0 + 2 = 2 coins and index 3 gives 6 + 2 = 8. From index 4 on, the cap of 7 holds
  // it at 9, which is three full rows.
  const std::size_t count = std::min<std::size_t>(2 * index, 7) + 2;
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t row = j / 3;
    const std::size_t column = j % 3;
    const NodeId coin = widgets::coin_image(ui, kPileCoin);
    ui.insert_child(pane, Ui::kEnd, coin);
    // Odd rows shift 12 px to the right, so their coins sit between those below. Coin 4 is in row
    // 1, column 1: x = 10 + 30 + 12 = 52 and y = 42 - 18 - 4 = 20. With nine coins of 34 px, the
    // pile still fits the 120 by 80 pane.
    const double x = 10 + 30.0 * static_cast<double>(column) + (row % 2 == 1 ? 12 : 0);
    const double y = 42 - 18.0 * static_cast<double>(row) - (column == 1 ? 4 : 0);
    ui.relocate(coin, x, y);
  }
  return pane;
}

NodeId badge(Ui& ui, std::string_view text, std::string_view kind) {
  return widgets::classed_label(ui, {"label", "badge", std::string(kind)}, text);
}

// What one card is built from. The references point at values owned by `packs`, so a view must not
// outlive that call or be captured by a handler.
struct PackView {
  const Json& pack;
  std::size_t index;
  bool best;
  bool open;
  const std::string& currency;
  const std::optional<Sale>& sale;
};

// Builds one pack's card, and adds its buy button to `prices` when checkout is open. The sale and
// best-value marks are inserted into nodes that are already assembled, so they depend on the child
// order set here.
NodeId card(Ui& ui, const PackView& v, const PriceList& prices, NodeId status, const app::UiAction& reload) {
  const NodeId art = ui.stack_pane({pile(ui, v.index)});
  ui.set_min_height(art, 104);
  ui.set_pref_height(art, 104);
  // The glow behind the coins grows with the index: its opacity starts at 0.12 and rises by 0.05
  // with each pack.
  ui.set_style(art, "-fx-background-color: radial-gradient(center 50% 60%, radius 60%, rgba(247,192,74," +
                        shortest(0.12 + 0.05 * static_cast<double>(v.index)) +
                        ") 0%, transparent 100%), -dori-surface-2; -fx-background-radius: 12;");

  const std::int64_t coins = reply::integer(v.pack, "coins");
  const std::int64_t bonus = reply::integer(v.pack, "bonus");
  // The headline number already includes the bonus, and the badge below names the bonus part of
  // it. The sum saturates, so extreme values stop at the limit and do not wrap around.
  const NodeId amount = widgets::text_label(ui, "t-title-sm", format_thousands(dori::saturating_add(coins, bonus)));
  ui.set_style(amount, "-fx-text-fill: -dori-gold;");
  const NodeId amount_row = ui.hbox({amount, widgets::text_label(ui, "t-muted", "coins")}, 6);
  ui.set_alignment(amount_row, dori_ui::css::Pos::BaselineLeft);
  // Any pack without a positive bonus gets the starter badge, wherever it stands in the list.
  const NodeId tag = bonus > 0 ? badge(ui, "+" + format_thousands(bonus) + " bonus", "badge-green")
                               : badge(ui, "Starter pack", "badge-grey");

  // An open pack's button starts without text, because `set_pack_price` fills it in further down.
  const NodeId buy = ui.button(v.open ? "" : "Coming soon");
  ui.add_class(buy, v.best ? "buy-button" : "primary-button");
  ui.set_max_width(buy, dori_ui::layout::kUnbounded);
  ui.set_disable(buy, !v.open);
  const std::string id = reply::text(v.pack, "id");
  hold_checkout(ui, id, Asking{buy, status, reload});
  // The handler copies the id, since the pack it came from may be gone by the time of a click.
  widgets::on_action(ui, buy, [id, buy, status, reload](Ui& u) { start_checkout(u, id, buy, status, reload); });

  const NodeId box = ui.vbox({art, amount_row, tag, buy}, 10);
  ui.add_class(box, "card");
  ui.add_class(box, "coins-pack");
  ui.set_padding(box, {12, 12, 14, 12});

  // The struck-through price needs both a running coin sale and a full price on this pack, so one
  // sale can mark some packs and leave others plain. A percent of 20 reads "-20%".
  if (v.sale && reply::present(v.pack, "fullPrice")) {
    const NodeId old = ui.text_node(format_money(v.currency, reply::number(v.pack, "fullPrice")));
    ui.set_style(old, "-fx-font-size: 13px; -fx-fill: #8E8E98; -fx-strikethrough: true;");
    const NodeId off = widgets::classed_label(ui, {"label"}, "-" + std::to_string(v.sale->percent) + "%");
    ui.set_style(off,
                 "-fx-background-color: white; -fx-text-fill: black; -fx-font-family: 'Archivo SemiExpanded "
                 "ExtraBold'; -fx-font-size: 12px; -fx-padding: 4 7 4 7; -fx-background-radius: 5;");
    ui.set_child_alignment(off, dori_ui::css::Pos::TopLeft);
    widgets::set_margin(ui, off, 8, 8, 8, 8);
    ui.insert_child(art, Ui::kEnd, off);
    const NodeId name = widgets::classed_label(ui, {"label"}, dori_core::unicode_case::upper(v.sale->name));
    ui.set_style(name, "-fx-text-fill: #FF6B6F; -fx-font-family: 'Geist Mono'; -fx-font-size: 11px;");
    const NodeId was = ui.hbox({old, name}, 8);
    ui.set_alignment(was, dori_ui::css::Pos::CenterLeft);
    // Index 3 puts the old price after the art, the amount and the badge, directly above the buy
    // button. It has to change if the box gets other children.
    ui.insert_child(box, 3, was);
  }
  if (v.open) {
    const double price = reply::number(v.pack, "price");
    // Only open packs enter this list. `packs` later gives it to the code row, which needs to know
    // each button with its base price and currency.
    prices->push_back(PriceRow{buy, price, v.currency});
    set_pack_price(ui, buy, v.currency, price);
  }
  if (v.best) {
    ui.set_style(box, "-fx-border-color: rgba(247,192,74,0.55); -fx-border-width: 1.5;");
    const NodeId best = badge(ui, "BEST VALUE", "badge-gold");
    // Top right, since the sale mark takes the top left and a pack can carry both.
    ui.set_child_alignment(best, dori_ui::css::Pos::TopRight);
    widgets::set_margin(ui, best, 8, 8, 8, 8);
    ui.insert_child(art, Ui::kEnd, best);
  }
  return box;
}

}  // namespace

// Returns the section with the packs and, if a code can be used, the row for it. The row is
// separate because the caller places it in the hero card and not beside the packs.
std::pair<NodeId, std::optional<NodeId>> packs(Ui& ui, const Json& catalog, NodeId status,
                                               const app::UiAction& reload) {
  const NodeId grid = ui.flow_pane({}, kGap, kGap);
  view::fit_columns(ui, grid, kGap, kMinimumCard);
  const std::optional<Sale> sale = coin_sale(catalog);
  // A running coin sale rules out the code, so the two discounts are not offered together.
  const bool code_offered = !sale && reply::present(catalog, "partnerCodePercent");

  auto prices = std::make_shared<std::vector<PriceRow>>();
  const auto list = catalog.is_object() ? catalog.find("coinPacks") : catalog.end();
  // Needs a name of its own: `packs_json` is a reference and may bind to it, so it has to live
  // until the loop is done.
  const Json none = Json::array();
  const Json& packs_json = catalog.is_object() && list != catalog.end() && list->is_array() ? *list : none;
  const std::string currency = reply::text(catalog, "currency");
  const bool open = reply::flag(catalog, "checkoutEnabled");
  const std::size_t count = packs_json.size();
  // Marks the third pack, or the last one when there are fewer: two packs give index 1, five give
  // index 2. The test for 0 keeps the unsigned `count - 1` from wrapping around.
  const std::size_t best = std::min<std::size_t>(count == 0 ? 0 : count - 1, 2);
  for (std::size_t i = 0; i < count; ++i) {
    const PackView v{packs_json[i], i, i == best, open, currency, sale};
    ui.insert_child(grid, Ui::kEnd, card(ui, v, prices, status, reload));
  }
  if (!widgets::reduced_motion()) {
    const auto cards = ui.children(grid);
    for (std::size_t k = 0; k < std::min(kAnimatedCards, cards.size()); ++k) {
      // Each card enters 25 ms after the one before it, so the eighth starts at 175.
      dori_ui::ui_motion::enter_after(ui, cards[k], 25.0 * static_cast<double>(k));
    }
  }

  const NodeId lock = ui.icon("lock", dori_ui::color::Color::parse("#A9A9B3"), 13, 1.9);
  const NodeId line_text = widgets::text_label(
      ui, "t-muted",
      open ? "Secure checkout by Tebex: cards, PayPal, paysafecard and more. Opens in your browser."
           : "Buying coins isn't open yet.",
      true);
  const NodeId line = ui.hbox({lock, line_text}, 8);
  ui.set_alignment(line, dori_ui::css::Pos::CenterLeft);
  const NodeId section = ui.vbox({grid, line}, 12);

  // The row is built after the loop, when `prices` holds each open pack.
  if (open && code_offered) return {section, code_row(ui, prices)};
  // With no row on the page, a code applied earlier is cleared, as the player could neither see
  // nor change it.
  set_applied_code(std::nullopt);
  return {section, std::nullopt};
}

}  // namespace dori_launcher::screens::store::coins
