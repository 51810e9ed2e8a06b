#pragma once
// The card that buys a store item, claims it as the welcome gift, sends the
// player for more coins, equips it or takes it off; with Gift and Wishlist
// buttons and a status line.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/result.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::locker::view {
struct WornFiles;
}

namespace dori_launcher::screens::store::item_pages {

// A purchase that runs on a background thread: none on success, else the
// text to show.
using PurchaseJob = std::function<std::optional<std::string>()>;

// Told on the equip files' writer whether an equip's or a take-off's write
// worked, once a read of the files shows what it left there.
using WriteLanded = std::function<void(bool worked)>;

// How an item page describes its item to the card. Every handler of the
// card keeps a copy; the operations are shared.
struct PurchaseSpec {
  std::string full_id;  // the store key ("wings_x", a cloak's id ...)
  std::function<bool()> is_owned;
  std::function<bool()> is_equipped;
  std::function<void(WriteLanded)> equip;
  std::function<void(WriteLanded)> remove;
  std::function<PurchaseJob()> purchase;
  // The status line after a purchase went through and the item was
  // equipped; none leaves the line empty.
  std::function<std::string()> status_after_purchase;
  std::string kind_key;  // "wings", "emote" ...: the button texts and a toast
  std::int64_t price = 0;
  bool in_store = true;  // false disables Gift
};

// The card: a VBox "card-2" of the price row, the main button, the Gift and
// Wishlist row and the status line, refreshed once. UI thread.
dori_ui::node::NodeId purchase_card(dori_ui::ui::Ui& ui, const PurchaseSpec& spec);

// The purchase action most pages share: a job that buys the id (or claims
// it as the welcome gift) through the App's store state.
std::function<PurchaseJob()> buy_item(std::string full_id);

// The equipped setting of a kind that wears one item at a time (an aura, a
// kill effect), as its cosmetics data keeps it: the kind's field of the kept
// read of the equip files, and its store.
using EquipStore = dori::Status (*)(const dori_core::Env& env, const std::optional<std::string>& id);
struct EquipSetting {
  bool (*owned)(std::string_view id);
  std::optional<std::string> locker::view::WornFiles::*worn;
  EquipStore set;
};
// What describes such an item bought with `buy_item`: owned as the setting's
// kind says, equipped when the kept read holds `id`; equip and remove set it
// in the kept read at once and queue its write for the equip files' writer
// thread, which tells the landing.
PurchaseSpec equip_purchase(const std::string& id, std::string full_id, std::int64_t price, bool in_store,
                            std::string kind_key, EquipSetting setting);
// Such an equip, or a take-off (none): the kind's field of the kept read set
// at once, `set` run on the equip files' writer thread after every write
// queued before it, and `landed` told there. UI thread.
void write_equip(std::optional<std::string> locker::view::WornFiles::*worn, EquipStore set,
                 const std::optional<std::string>& id, WriteLanded landed);

// The main button's text for this state: "Take them off", "Equip wings",
// "Claim free - welcome gift", "Get 300 more coins", "Buy for 1,500". A
// balance below 0 is unknown.
std::string main_button_text(const std::string& kind_key, bool owned, bool equipped, bool welcome_gift,
                             std::int64_t balance, std::int64_t price);

}  // namespace dori_launcher::screens::store::item_pages
