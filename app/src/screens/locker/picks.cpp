// The preview picks: small rules over the page's state record, the equipped
// ids of the last read of the cosmetics files and the owned lists.

#include "dori/launcher/screens/locker/picks.hpp"

#include <algorithm>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/view/kind_lists.hpp"
#include "screens/locker/cosmetics.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

namespace data = dori_core::data;

// Settles which item id each kind shows, from the stored pick, the worn id and the owned ids.
// Wings and auras go through resolve_pick, which wants an owned id and writes its choice back.
// Pets and shields keep their first answer, owned or not, while the kill effect is worked out
// without storing anything. In the picks an empty string means no item, which is not the same as a
// pick that was never set.
bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The equipped id read before the record is taken; a pick made while
// nothing was worn stays the empty text.
std::string first_pick(std::optional<std::string> LockerState::*field, const std::optional<std::string>& equipped) {
  auto s = state();
  std::optional<std::string>& chosen = (*s).*field;
  // Only an unset pick is filled in. With "fox" worn the first call stores and returns "fox"; with
  // nothing worn it stores "", and that stays even if something is put on later.
  if (!chosen) chosen = equipped.value_or("");
  return *chosen;
}

}  // namespace

// The order of the tests is the rule: an owned pick, a deliberate none, the worn id, then the
// first owned. With pick "b", worn "a" and owned {c, a}, "b" is not owned, so "a" is stored and
// returned; with nothing worn it would be "c".
std::string resolve_pick(std::optional<std::string>& pick, const std::optional<std::string>& equipped,
                         const std::vector<std::string>& owned) {
  if (pick && !pick->empty() && contains(owned, *pick)) return *pick;
  if (pick && pick->empty() && !equipped) return "";
  if (equipped && contains(owned, *equipped)) return *(pick = *equipped);
  if (!owned.empty()) return *(pick = owned.front());
  // Unset rather than emptied: an empty pick would read as a choice of none on a later call, even
  // once something is owned.
  pick.reset();
  return "";
}

std::vector<std::string> owned_wing_ids(const dori_core::Env& environment) {
  const auto backend = dori_core::network::backend();
  std::vector<std::string> ids;
  const auto wings = data::wings::list(environment);  // held: the catalogue may be read again meanwhile
  for (const data::wings::Wing& wing : *wings) {
    // The backend knows wings under a prefixed id, while the list returned here holds the bare
    // ones.
    if (backend->is_owned("wings_" + wing.id)) ids.push_back(wing.id);
  }
  return ids;
}

std::vector<std::string> owned_aura_ids(const dori_core::Env& environment) {
  std::vector<std::string> ids;
  for (const data::auras::Aura& aura : data::auras::all(environment)) {
    if (data::auras::is_owned(aura.id)) ids.push_back(aura.id);
  }
  return ids;
}

std::vector<data::emotes::EmoteOffer> owned_emotes() {
  screens::store::view::KindLists lists;
  std::vector<data::emotes::EmoteOffer> out;
  for (const data::emotes::EmoteOffer& offer : lists.emotes()) {
    if (data::emotes::is_owned(offer.id)) out.push_back(offer);
  }
  return out;
}

std::optional<data::emotes::EmoteOffer> find_emote(std::string_view id) {
  screens::store::view::KindLists lists;
  for (const data::emotes::EmoteOffer& offer : lists.emotes()) {
    if (offer.id == id) return offer;
  }
  return std::nullopt;
}

std::vector<data::kill_fx::KillEffect> kill_effects() {
  screens::store::view::KindLists lists;
  return lists.effects();
}

std::optional<data::kill_fx::KillEffect> find_kill_effect(std::string_view id) {
  screens::store::view::KindLists lists;
  for (const data::kill_fx::KillEffect& effect : lists.effects()) {
    if (effect.id == id) return effect;
  }
  return std::nullopt;
}

std::string kill_effect_name(std::string_view id) {
  // Free effects are tried first, then the offers; an id found in neither is returned as its own
  // name.
  if (auto name = data::kill_fx::free_effect_name(id)) return *name;
  if (auto effect = find_kill_effect(id)) return effect->name;
  return std::string(id);
}

std::string wings_pick() {
  const std::vector<std::string> owned = owned_wing_ids(cosmetics());
  // resolve_pick writes through a reference into the record, so the record is held until this
  // statement ends. The owned list is built beforehand to keep the catalogue read out of that
  // time.
  return resolve_pick(state()->chosen_wings, worn_kept().wings_stored, owned);
}

std::string aura_pick() {
  const std::vector<std::string> owned = owned_aura_ids(cosmetics());
  return resolve_pick(state()->chosen_aura, worn_kept().aura_stored, owned);
}

std::string emote_pick() {
  std::optional<std::string> chosen;
  std::size_t slot = 0;
  {
    // The inner scope lets go of the record before the ownership and wheel lookups and before
    // state() is called again below.
    auto s = state();
    chosen = s->chosen_emote;
    slot = s->chosen_wheel_slot;
  }
  if (chosen && data::emotes::is_owned(*chosen)) return *chosen;
  const auto& wheel = worn_kept().wheel_slots;
  // A slot number past the end of the wheel counts as an empty slot.
  std::optional<std::string> shown = slot < wheel.size() ? wheel[slot] : std::nullopt;
  if (!shown) {
    const std::vector<data::emotes::EmoteOffer> owned = owned_emotes();
    if (!owned.empty()) shown = owned.front().id;
  }
  // Stored even when it is none, so a player without emotes gets a fresh lookup on the next call.
  state()->chosen_emote = shown;
  return shown.value_or("");
}

std::string pet_pick() { return first_pick(&LockerState::chosen_pet, worn_kept().pet); }

std::string shield_pick() { return first_pick(&LockerState::chosen_shield, worn_kept().shield); }

std::string kill_fx_pick() {
  const auto chosen = state()->chosen_kill_effect;
  return chosen ? *chosen : worn_kept().kill_effect.value_or("");
}

}  // namespace dori_launcher::screens::locker::view
