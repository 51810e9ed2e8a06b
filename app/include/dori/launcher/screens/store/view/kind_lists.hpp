#pragma once
// The catalogue's lists of one Store build. Each kind is read on its first
// ask and kept for the rest of the build, so the parts of a tab (its counts,
// its pools, its grids of ids, the rows built after its first frame) share
// one read of each list and one copy of the service's reply. The kinds'
// lists are shared with the builds before and after it as long as the
// cached catalogue document and the owned items stay what they were when
// the build first asked (the lists depend on nothing else): a tab switch
// reads no list again, a new catalogue or wallet reads them anew. UI thread.

#include <memory>
#include <optional>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wing.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/view/records.hpp"

namespace dori_launcher::screens::store::view {

class KindLists {
 public:
  // Every wing (none before the catalogue cache holds any).
  const std::vector<dori_core::data::wings::Wing>* wings();
  const std::vector<dori_core::data::auras::Aura>& auras();
  const std::vector<dori_core::data::emotes::EmoteOffer>& emotes();
  const std::vector<dori_core::data::kill_fx::KillEffect>& effects();
  const std::vector<dori_core::data::catalog::CapeOffer>& capes();
  const std::vector<dori_core::data::wear::WearItem>& wear();
  const std::vector<dori_core::data::shields::Shield>& shields();
  const std::vector<dori_core::data::pets::Pet>& pets();
  // The service's catalogue reply as the store state caches it; none
  // without the service or before a reply.
  const std::optional<dori_core::Json>& service();
  // `store_bundles` of that reply.
  const std::vector<StoreBundle>& bundles();

  // The lists of the kinds, shared between builds.
  struct Lists;

 private:
  // The kinds' lists, taken on the first ask of a kind.
  Lists& lists();

  std::shared_ptr<const std::vector<dori_core::data::wings::Wing>> wings_;
  std::shared_ptr<Lists> lists_;
  std::optional<std::optional<dori_core::Json>> service_;
  std::optional<std::vector<StoreBundle>> bundles_;
};

}  // namespace dori_launcher::screens::store::view
