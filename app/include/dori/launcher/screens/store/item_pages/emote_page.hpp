#pragma once
// What the emote page hands to the purchase card: the emote's operations on
// the wallet and the emote wheel, and the purchase that also puts the
// emote on the wheel. Ids are the emotes' own, without "emote_"; the wheel
// is the App's data folder's, as the kept read of the equip files has it
// (an equip or a removal made here changes that too once written). UI
// thread, except the purchase job.

#include <cstdint>
#include <functional>
#include <string>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"

namespace dori_launcher::screens::store::item_pages {

// The card's status line after a purchase that found no free slot.
inline constexpr const char* kWheelFullStatus = "Your emote wheel is full - swap one in the Locker";

// Owned: the wallet holds "emote_" followed by the id.
bool emote_is_owned(const std::string& id);
// Equipped: some wheel slot holds the id.
bool emote_is_equipped(const std::string& id);
// Puts the emote into the lowest slot without an owned emote, unless a slot
// holds it already; the writer tells `landed` whether it worked.
void emote_equip(const std::string& id, WriteLanded landed);
// Empties the slot that holds the emote; `landed` is told the same.
void emote_remove(const std::string& id, WriteLanded landed);
// Every slot holds an owned emote other than this one.
bool emote_wheel_full(const std::string& id);
// The purchase of `full_id` that, once through, puts `id` on the wheel.
std::function<PurchaseJob()> buy_emote(std::string full_id, std::string id);
// The purchase card's description of the emote at that price.
PurchaseSpec emote_purchase(const dori_core::data::emotes::EmoteOffer& emote, std::int64_t price);

}  // namespace dori_launcher::screens::store::item_pages
