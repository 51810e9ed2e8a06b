#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"

#include <mutex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../view/parts.hpp"
#include "card_state.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/item_pages/sending.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/screens/store/worn_state.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/thread.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUnbounded;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace social_store = dori_net::social::store;
namespace wishlist = dori_net::social::wishlist;

constexpr const char* kGreen = "#3DDC97";
constexpr const char* kAmber = "#E9C65A";
constexpr const char* kNotEquipped = "Couldn't equip it - try again";
constexpr const char* kIconGrey = "#E4E4E8";
constexpr const char* kHeartRed = "#FF7A7E";

dori_ui::color::Color card_colour(const char* text) { return dori_ui::color::Color::parse(text); }

NodeId button(Ui& ui, std::string_view text) {
  const NodeId b = ui.label(dori_ui::node::kButton, "Button", {"button"}, text);
  ui.set_max_width(b, kUnbounded);
  return b;
}

std::int64_t balance_now() {
  const auto state = view::store_state();
  return state ? social_store::balance(*state) : -1;
}

bool welcome_gift_now() {
  const auto state = view::store_state();
  return state && social_store::welcome_gift_available(*state);
}

bool ask(const std::function<bool()>& question) { return question && question(); }

NodeId owned_pill(Ui& ui) {
  const NodeId pill = widgets::classed_label(ui, {"label", "pill", "pill-green"}, "Owned");
  ui.set_style(pill, "-fx-font-size: 15px; -fx-padding: 7 14 7 12;");
  ui.set_graphic(pill, ui.icon("check", card_colour(kGreen), 15, 2.6));
  return pill;
}

// "Wings" for "wings": only the first character is raised.
std::string capitalised(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// The Wishlist button as the list has the item: its text and its heart (the
// heart it had goes with it).
void draw_wishlist(Ui& ui, NodeId button, bool listed) {
  const dori_ui::node::Node* n = ui.node(button);
  const auto* label = n ? n->kind.get<dori_ui::node::LabelData>() : nullptr;
  const std::optional<NodeId> old = label ? label->graphic : std::nullopt;
  ui.set_text(button, listed ? "On your wishlist" : "Wishlist");
  ui.set_graphic(button, ui.icon("heart", card_colour(listed ? kHeartRed : kIconGrey), 15, 1.9));
  if (old) ui.destroy(*old);
}

void show_wishlist_state(Ui& ui, const CardState& card) {
  const auto state = view::store_state();
  if (state && !wishlist::is_loaded(*state)) {
    // A page opened before the Store has read the file: it is read off the
    // UI thread, and the heart turns red then if the item is on it.
    draw_wishlist(ui, card.wishlist, false);
    widgets::background(
        ui, [state, id = card.spec.full_id] { return wishlist::load(*state)->contains(id); },
        [button = card.wishlist](Ui& u, bool listed) {
          if (listed && u.live(button)) draw_wishlist(u, button, true);
        });
    return;
  }
  draw_wishlist(ui, card.wishlist, state && wishlist::load(*state)->contains(card.spec.full_id));
}

// The list is changed and its file written on a worker; the button, the
// toast and the service hear of it once the file is written. A press while
// that is on its way is dropped, so each press changes the list once.
void toggle_wishlist(Ui& ui, const Card& card) {
  const auto state = view::store_state();
  if (!state || card->wishlist_saving) return;
  card->wishlist_saving = true;
  widgets::background(
      ui,
      [state, id = card->spec.full_id] {
        // The list's lock is let go before the file is written (the UI thread
        // reads the list); the writes keep the order of the changes.
        static std::mutex writing;
        const std::lock_guard in_order(writing);
        wishlist::Wishlist changed;
        bool added = false;
        {
          auto list = wishlist::load(*state);
          added = !list->contains(id);
          if (added) {
            list->add(id);
          } else {
            list->remove(id);
          }
          changed = *list;
        }
        if (const dori::Status saved = wishlist::save(*state, changed); !saved) {
          log_info("Couldn't save the wishlist: " + saved.error().message);
        }
        return added;
      },
      [state, card](Ui& u, bool added) {
        card->wishlist_saving = false;
        const std::string& id = card->spec.full_id;
        const dori::Status started = dori::thread::spawn_detached(
            "dori-wishlist", [state, id, added] { wishlist::post_change(*state, id, added); });
        if (!started) log_info("Couldn't send the wishlist change: " + started.error().text());
        if (!u.live(card->wishlist)) return;
        show_wishlist_state(u, *card);
        if (added) widgets::toast(u, card->wishlist, "heart", kHeartRed, "Added to your wishlist");
      });
}

// The answer on a card still shown (the item was equipped once already).
void purchase_done(Ui& ui, const CardState& card, const std::optional<std::string>& failure) {
  if (!ui.live(card.main)) return;
  ui.set_disable(card.main, false);
  if (failure) {
    ui.set_text(card.status, *failure);
  } else {
    ui.set_text(card.status, card.spec.status_after_purchase ? card.spec.status_after_purchase() : "");
    widgets::toast(ui, card.main, "check", kGreen, "It's yours - added to your Locker and equipped");
  }
  purchase_card_actions::refresh(ui, card);
}

// While a purchase of the card's item is on its way, from this card or one
// built before it: Buy held, "Buying...", and the answer shown when it comes.
void hold_while_buying(Ui& ui, const Card& card) {
  const bool held = sending::hold(ui, sending::Request::Purchase, card->spec.full_id, card->main,
                                  [card](Ui& u, const std::optional<std::string>& failure) {
                                    purchase_done(u, *card, failure);
                                  });
  if (held) ui.set_text(card->status, "Buying...");
}

// What an equip's or a take-off's write does as it lands: a failure is told
// on the card and the equip files are read again, so the card and the page
// show what the files hold. Nothing waits for a write that works.
WriteLanded told_if_not_written(Ui& ui, const CardState& card, std::string failure) {
  return [wake = ui.waker(), main = card.main, status = card.status, page = card.card, id = card.spec.full_id,
          failure = std::move(failure)](bool written) {
    if (written) return;
    // Only plain values go to the UI thread.
    (void)wake.post([main, status, page, id, failure](Ui& u) {
      log_warn("[store] equip file not written", id);
      worn_state::read_again(u, page);
      if (!u.live(main)) return;
      u.set_text(status, failure);
      widgets::toast(u, main, "info", kAmber, failure);
    });
  };
}

void act(Ui& ui, const Card& card) {
  const PurchaseSpec& spec = card->spec;
  const std::int64_t balance = balance_now();
  if (ask(spec.is_equipped)) {
    if (spec.remove) spec.remove(told_if_not_written(ui, *card, "Couldn't take it off - try again"));
    ui.set_text(card->status, "Taken off.");
  } else if (ask(spec.is_owned)) {
    if (spec.equip) spec.equip(told_if_not_written(ui, *card, kNotEquipped));
    widgets::toast(ui, card->main, "check", kGreen,
                   capitalised(spec.kind_key) + " equipped - shows in your next game");
    ui.set_text(card->status, "");
  } else if (balance >= 0 && !welcome_gift_now() && spec.price > balance) {
    app::app()->navigate(ui, "coins");
    return;
  } else {
    const auto equip_bought = [card](Ui& u, const std::optional<std::string>& failure) {
      if (!failure && card->spec.equip) card->spec.equip(told_if_not_written(u, *card, kNotEquipped));
    };
    if (sending::start(ui, sending::Request::Purchase, spec.full_id, spec.purchase ? spec.purchase() : PurchaseJob{},
                       equip_bought)) {
      hold_while_buying(ui, card);
    }
    return;
  }
  purchase_card_actions::refresh(ui, *card);
}

}  // namespace

std::string main_button_text(const std::string& kind_key, bool owned, bool equipped, bool welcome_gift,
                             std::int64_t balance, std::int64_t price) {
  if (equipped) return kind_key.ends_with('s') ? "Take them off" : "Take it off";
  if (owned) return "Equip " + kind_key;
  if (welcome_gift) return "Claim free - welcome gift";
  if (balance >= 0 && price > balance) return "Get " + format_thousands(price - balance) + " more coins";
  return "Buy for " + format_thousands(price);
}

namespace purchase_card_actions {

void refresh(Ui& ui, const CardState& card) {
  const PurchaseSpec& spec = card.spec;
  const std::int64_t balance = balance_now();
  const bool owned = ask(spec.is_owned);
  const bool equipped = ask(spec.is_equipped);
  NodeId part;
  if (owned) {
    part = owned_pill(ui);
  } else {
    const auto state = view::store_state();
    const std::optional<std::int32_t> full = state ? social_store::full_price_of(*state, spec.full_id) : std::nullopt;
    part = price_label(ui, spec.price, full ? std::optional<std::int64_t>(*full) : std::nullopt, 26);
  }
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, kGrowAlways);
  ui.detach(card.balance);
  ui.replace_children(card.price_row, {part, gap, card.balance});
  ui.set_text(card.balance, balance >= 0 ? "You have " + format_thousands(balance) : "");
  for (const char* cls : {"primary-button", "buy-button", "glass-button"}) ui.remove_class(card.main, cls);
  ui.set_text(card.main, main_button_text(spec.kind_key, owned, equipped, welcome_gift_now(), balance, spec.price));
  ui.add_class(card.main, equipped ? "glass-button" : owned ? "primary-button" : "buy-button");
}

}  // namespace purchase_card_actions

NodeId purchase_card(Ui& ui, const PurchaseSpec& spec) {
  auto card = std::make_shared<CardState>();
  card->spec = spec;
  card->price_row = ui.hbox({}, 0);
  ui.set_alignment(card->price_row, dori_ui::css::Pos::CenterLeft);
  card->balance = widgets::classed_label(ui, {"label", "t-muted"}, "");
  card->main = button(ui, "");
  ui.set_min_height(card->main, 50);
  card->gift = button(ui, "Gift");
  ui.set_graphic(card->gift, ui.icon("gift", card_colour(kIconGrey), 15, 1.9));
  ui.set_hgrow(card->gift, kGrowAlways);
  ui.set_disable(card->gift, !spec.in_store);
  card->wishlist = button(ui, "");
  ui.set_hgrow(card->wishlist, kGrowAlways);
  // From no width of their own, the two share the row in equal halves.
  for (const NodeId half : {card->gift, card->wishlist}) ui.set_pref_width(half, 0);
  card->actions = ui.hbox({card->gift, card->wishlist}, 10);
  card->status = widgets::classed_label(ui, {"label", "t-muted"}, "", true);
  card->card = ui.vbox({card->price_row, card->main, card->actions, card->status}, 14);
  // What is worn may change with a read of the equip files the page asked for.
  worn_state::follow(ui, card->card, [card](Ui& u) { purchase_card_actions::refresh(u, *card); });
  ui.add_class(card->card, "card-2");
  ui.set_padding(card->card, {20, 20, 20, 20});
  purchase_card_actions::refresh(ui, *card);
  widgets::on_action(ui, card->main, [card](Ui& u) { act(u, card); });
  hold_while_buying(ui, card);
  show_wishlist_state(ui, *card);
  widgets::on_action(ui, card->wishlist, [card](Ui& u) { toggle_wishlist(u, card); });
  widgets::on_action(ui, card->gift, [card](Ui& u) { gift_prompt::open(u, card); });
  return card->card;
}

void write_equip(std::optional<std::string> locker::view::WornFiles::*worn, EquipStore set,
                 const std::optional<std::string>& id, WriteLanded landed) {
  const auto& env = app::app()->env();
  const auto note = locker::view::stored_note(worn, id);
  locker::view::write_worn(
      env.data_dir, note, [env, set, id] { return static_cast<bool>(set(env, id)); }, std::move(landed));
  locker::view::note_written(note);
}

PurchaseSpec equip_purchase(const std::string& id, std::string full_id, std::int64_t price, bool in_store,
                            std::string kind_key, EquipSetting setting) {
  PurchaseSpec spec;
  spec.purchase = buy_item(full_id);
  spec.full_id = std::move(full_id);
  spec.price = price;
  spec.in_store = in_store;
  spec.kind_key = std::move(kind_key);
  spec.is_owned = [id, setting] { return setting.owned(id); };
  spec.is_equipped = [id, setting] { return (locker::view::worn_kept().*setting.worn) == id; };
  spec.equip = [id, setting](WriteLanded landed) { write_equip(setting.worn, setting.set, id, std::move(landed)); };
  spec.remove = [setting](WriteLanded landed) {
    write_equip(setting.worn, setting.set, std::nullopt, std::move(landed));
  };
  return spec;
}

std::function<PurchaseJob()> buy_item(std::string full_id) {
  return [full_id = std::move(full_id)]() -> PurchaseJob {
    const auto state = view::store_state();
    return [state, full_id]() -> std::optional<std::string> {
      if (!state) return std::string("Something went wrong");
      auto bought = social_store::claim_item(*state, full_id);
      if (bought) return std::nullopt;
      return shown_failure(bought.error().message);
    };
  };
}

}  // namespace dori_launcher::screens::store::item_pages
