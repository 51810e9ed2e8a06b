/*
 * Hands out the store's lists of cosmetics, each read when it is first asked for and kept from
 * then on. Seven of them sit in a set that KindLists objects on one thread share, as long as the
 * catalogue document and the owned ids stay the same. The wings, the service document and the
 * bundles made from it are kept by each object for itself.
 */
#include "dori/launcher/screens/store/view/kind_lists.hpp"

#include <string>

#include "dori/core/data/wings/wings.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/net/social/store.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {

namespace data = dori_core::data;

// An empty optional means not read yet; an empty vector is a finished read and is not repeated.
struct KindLists::Lists {
  std::optional<std::vector<data::auras::Aura>> auras;
  std::optional<std::vector<data::emotes::EmoteOffer>> emotes;
  std::optional<std::vector<data::kill_fx::KillEffect>> effects;
  std::optional<std::vector<data::catalog::CapeOffer>> capes;
  std::optional<std::vector<data::wear::WearItem>> wear;
  std::optional<std::vector<data::shields::Shield>> shields;
  std::optional<std::vector<data::pets::Pet>> pets;
};

namespace {

const dori_core::Env& env() { return app::app()->env(); }

// The lists of the last build and what they were read from: one set, of
// the size of the catalogue the cache holds (itself capped).
struct Shared {
  std::weak_ptr<const dori_core::Json> catalogue;
  // Tells a document that is gone from one that was never there. Both make the weak pointer lock
  // to null, which would equal a cache that now holds no catalogue; this address is null only in
  // the second case.
  const dori_core::Json* catalogue_at = nullptr;
  std::vector<std::string> owned;
  std::shared_ptr<KindLists::Lists> lists;
};

Shared& shared() {
  thread_local Shared s;
  return s;
}

template <class List, class Read>
const List& once(std::optional<List>& slot, const Read& read) {
  if (!slot) slot = read();
  return *slot;
}

}  // namespace

KindLists::Lists& KindLists::lists() {
  // The comparison below runs once per object. After that the object holds its set, so references
  // it handed out stay valid even when a newer set replaces the shared one.
  if (lists_) return *lists_;
  // The items of a kind come from the cached catalogue document, which is
  // replaced, never changed, and from the owned items (a hidden item stays
  // for its owner).
  const std::shared_ptr<const dori_core::Json> catalogue = data::catalog::lock_cache(env())->catalog;
  std::vector<std::string> owned = dori_core::network::backend()->owned_ids();
  Shared& s = shared();
  // The owned ids are compared in order, so the same ids in another order also start a new set.
  const bool same = s.lists && s.catalogue.lock() == catalogue && s.catalogue_at == catalogue.get() && s.owned == owned;
  if (!same) s = Shared{catalogue, catalogue.get(), std::move(owned), std::make_shared<Lists>()};
  lists_ = s.lists;
  return *lists_;
}

const std::vector<data::wings::Wing>* KindLists::wings() {
  if (!wings_) wings_ = data::wings::list(env());
  return wings_.get();
}

const std::vector<data::auras::Aura>& KindLists::auras() {
  return once(lists().auras, [] { return data::auras::all(env()); });
}

const std::vector<data::emotes::EmoteOffer>& KindLists::emotes() {
  return once(lists().emotes, [] { return data::emotes::catalog(env()); });
}

const std::vector<data::kill_fx::KillEffect>& KindLists::effects() {
  return once(lists().effects, [] { return data::kill_fx::all(env()); });
}

const std::vector<data::catalog::CapeOffer>& KindLists::capes() {
  return once(lists().capes, [] { return data::catalog::load(env()); });
}

const std::vector<data::wear::WearItem>& KindLists::wear() {
  return once(lists().wear, [] { return data::wear::catalog_items(env()); });
}

const std::vector<data::shields::Shield>& KindLists::shields() {
  return once(lists().shields, [] { return data::shields::all(env()); });
}

const std::vector<data::pets::Pet>& KindLists::pets() {
  return once(lists().pets, [] { return data::pets::all(env()); });
}

const std::optional<dori_core::Json>& KindLists::service() {
  // Two levels of optional: the outer one says the lookup was done, the inner one whether it found
  // a document, so a miss is remembered too.
  if (!service_) {
    const auto state = store_state();
    service_ = state ? dori_net::social::store::cached_object(*state) : std::nullopt;
  }
  return *service_;
}

const std::vector<StoreBundle>& KindLists::bundles() {
  if (!bundles_) bundles_ = store_bundles(service());
  return *bundles_;
}

}  // namespace dori_launcher::screens::store::view
