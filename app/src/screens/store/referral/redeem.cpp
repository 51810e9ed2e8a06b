// The redeem card: a new player enters a friend's code; the request runs in
// the background and a success loads the page again.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/screens/store/coins/page.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/screens/store/referral/code_field_watch.hpp"
#include "dori/launcher/screens/store/referral/page.hpp"
#include "dori/launcher/screens/store/referral/texts.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::store::referral {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace reply = coins::reply;

// What the card's handlers share on the UI thread.
struct Card {
  // Held through a shared pointer because the card is copied into its handlers and into the shown
  // slot. The copies must see the same flag, or a second click could pass while a redeem is
  // running.
  std::shared_ptr<bool> busy = std::make_shared<bool>(false);
  NodeId field;
  NodeId button;
  NodeId error;
  // The page's column, not part of this card; a success reloads into it.
  NodeId body;
  // Play time in seconds needed for the coins, kept for the toast after a success.
  std::int64_t target = 0;
};

namespace on_its_way = social::on_its_way;

// One redeem on its way, whether the button or Enter in the field asked,
// also from a page built again meanwhile.
const on_its_way::Request& redeem_request() {
  static const on_its_way::Request request{"/v1/referral/redeem", ""};
  return request;
}

// The card last built, in the UI of that serial: the answer goes to it,
// also when the page was built again while the redeem was on its way.
struct ShownCard {
  // Node ids belong to one UI, so its serial is checked before the ids are used.
  std::uint64_t ui = 0;
  Card card;
};
// A single slot: building a new card overwrites the one before, and answers go to the latest.
thread_local std::optional<ShownCard> t_shown;

// Having no failure text means success. The busy flag then stays set, so this card can't send
// again before the reload replaces it. The toast comes first, while the button it is shown at
// still exists.
void finish(const Card& card, Ui& ui, const std::optional<std::string>& failure) {
  if (!failure) {
    widgets::toast(ui, card.button, "check", "#3DDC97",
                   "Code saved - play " + target_time_text(card.target) + " to get your coins");
    load(ui, card.body);
    return;
  }
  *card.busy = false;
  // Typing didn't touch the button while the flag was set, so its state is worked out again from
  // what the field holds now.
  ui.set_disable(card.button, ui.text(card.field).empty());
  ui.set_text(card.error, failure->empty() ? std::string("Something went wrong") : *failure);
}

// Both ways of sending end up here. The card's flag is tested first, so the shared request is
// begun only by a card that isn't already waiting; when the begin is refused nothing changes.
void redeem_action(const Card& card, Ui& ui) {
  if (*card.busy || !on_its_way::begin(ui, redeem_request())) return;
  *card.busy = true;
  ui.set_disable(card.button, true);
  const app::AppPtr app = app::app();
  std::shared_ptr<dori_net::social::store::StoreState> store = app->net() ? app->net()->store : nullptr;
  // The field is read and trimmed here, on the UI side, and the work gets its own copy of the
  // code. It also holds a share of the store, so both last until the request is done.
  widgets::background(
      ui,
      [store = std::move(store), code = std::string(dori::unicode_space::trim(ui.text(card.field)))]() {
        return redeem_work(store.get(), code);
      },
      [](Ui& u, std::optional<std::string> failure) {
        // Ended before looking at any card, so that the request doesn't stay pending when the page
        // is gone and block later redeems.
        on_its_way::end(u, redeem_request());
        if (t_shown && t_shown->ui == u.serial() && u.live(t_shown->card.button)) finish(t_shown->card, u, failure);
      });
}

}  // namespace

// Returns nothing on success and the text to show on failure.
std::optional<std::string> redeem_work(dori_net::social::store::StoreState* store, const std::string& code) {
  if (!store) return std::string("Couldn't reach the Dori server");
  auto redeemed = dori_net::social::store::redeem_referral(*store, code);
  if (!redeemed) return dori_net::social::api::text_or_missing(redeemed.error(), "No player has that code");
  return std::nullopt;
}

// Builds the card and connects it to a redeem that may still be running from an earlier build of
// the page. The flag has to be set before the field watch starts, because the watch reads it at
// once.
NodeId redeem_card(Ui& ui, const Json& r, NodeId body) {
  Card card;
  card.body = body;
  card.target = reply::integer(r, "targetSeconds");
  // The tests run in this order so that the value is only fetched from an object that has it.
  // Without a whole number there the sentence simply leaves out the date.
  const bool dated = r.is_object() && r.contains("redeemUntil") && reply::whole(r.at("redeemUntil"));
  const std::string until = dated ? " until " + short_date(reply::integer(r, "redeemUntil")) : std::string();
  const NodeId texts = ui.vbox({widgets::text_label(ui, "t-heading", "Got a friend's code?"),
                                widgets::text_label(ui, "t-muted",
                                                    "Enter it" + until + " and get " +
                                                        std::to_string(reply::integer(r, "friendCoins")) +
                                                        " coins after " + target_time_text(card.target) + " of play.")},
                               3);
  ui.set_hgrow(texts, dori_ui::layout::kGrowAlways);
  card.field = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(card.field, "Code or friend's name");
  ui.set_pref_width(card.field, 220);
  card.button = ui.button("Redeem");
  ui.add_class(card.button, "primary-button");
  // Disabled from the start, since the field watch leaves the button alone when a redeem is
  // already pending.
  ui.set_disable(card.button, true);
  card.error = widgets::text_label(ui, "t-muted", "");
  ui.add_class(card.error, "referral-error");
  coins::hide_when_empty(ui, card.error);

  const NodeId inputs = ui.hbox({card.field, card.button}, 8);
  ui.set_alignment(inputs, dori_ui::css::Pos::CenterRight);
  const NodeId row =
      ui.hbox({ui.icon("gift", dori_ui::color::Color::parse("#F7C04A"), 22, 1.9), texts, inputs}, 16);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  const NodeId box = ui.vbox({row, card.error}, 6);
  ui.add_class(box, "card");
  ui.add_class(box, "referral-redeem");
  ui.set_padding(box, {18, 20, 18, 20});

  *card.busy = on_its_way::pending(ui, redeem_request());
  // The copy shares the busy flag with this card, so the answer to an earlier redeem releases the
  // button shown now.
  t_shown = ShownCard{ui.serial(), card};
  code_field_watch(ui, card.field, card.busy, card.button);
  widgets::on_action(ui, card.button, [card](Ui& u) { redeem_action(card, u); });
  // Enter in the field doesn't pass through the button and its disabled state, so blank input is
  // stopped here. A redeem already running is stopped by the action itself.
  widgets::on_action(ui, card.field, [card](Ui& u) {
    if (!dori::unicode_space::is_blank(u.text(card.field))) redeem_action(card, u);
  });
  return box;
}

}  // namespace dori_launcher::screens::store::referral
