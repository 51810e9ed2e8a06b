#include "dori/launcher/screens/store/view/kind_lists.hpp"

#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/net/social/store.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

namespace data = dori_core::data;

const dori_core::Env& env() { return app::app()->env(); }

template <class List, class Read>
const List& once(std::optional<List>& slot, const Read& read) {
  if (!slot) slot = read();
  return *slot;
}

}  // namespace

const std::vector<data::wings::Wing>* KindLists::wings() {
  if (!wings_) wings_ = data::wings::list(env());
  return wings_.get();
}

const std::vector<data::auras::Aura>& KindLists::auras() { return once(auras_, [] { return data::auras::all(env()); }); }

const std::vector<data::emotes::EmoteOffer>& KindLists::emotes() {
  return once(emotes_, [] { return data::emotes::catalog(env()); });
}

const std::vector<data::kill_fx::KillEffect>& KindLists::effects() {
  return once(effects_, [] { return data::kill_fx::all(env()); });
}

const std::vector<data::catalog::CapeOffer>& KindLists::capes() {
  return once(capes_, [] { return data::catalog::load(env()); });
}

const std::vector<data::wear::WearItem>& KindLists::wear() {
  return once(wear_, [] { return data::wear::catalog_items(env()); });
}

const std::vector<data::shields::Shield>& KindLists::shields() {
  return once(shields_, [] { return data::shields::all(env()); });
}

const std::optional<dori_core::Json>& KindLists::service() {
  return once(service_, [] {
    const auto state = store_state();
    return state ? dori_net::social::store::cached_object(*state) : std::nullopt;
  });
}

const std::vector<StoreBundle>& KindLists::bundles() {
  return once(bundles_, [this] { return store_bundles(service()); });
}

}  // namespace dori_launcher::screens::store::view
