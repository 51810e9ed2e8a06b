#pragma once
// The catalogue tiles of the store's items, one builder per kind, and the
// grids that lay them out. A tile is a card of the item's picture over its
// accent glow, with the rarity bar and, on sale, the discount badge; under it
// the rarity and kind, the name, and the price or "Owned", "Equipped" or "Not
// for sale" as the tile is built (what is worn as the kept read of the equip
// files says, and again once a read the Store asked for lands). Hovering shows "Try on" (wings come alive
// instead; pet and shield sheets play), a click opens the kind's item page
// with the tile's copy of the record. UI thread.

#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wing.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

using dori_ui::node::NodeId;
class KindLists;

// The tile of one item (detached); it keeps its own copy of the record.
NodeId tile(dori_ui::ui::Ui& ui, const dori_core::data::pets::Pet& pet);
NodeId tile(dori_ui::ui::Ui& ui, const dori_core::data::wear::WearItem& item);
NodeId tile(dori_ui::ui::Ui& ui, const dori_core::data::emotes::EmoteOffer& emote);
NodeId tile(dori_ui::ui::Ui& ui, const dori_core::data::kill_fx::KillEffect& effect);
NodeId tile(dori_ui::ui::Ui& ui, const dori_core::data::shields::Shield& shield);
NodeId tile(dori_ui::ui::Ui& ui, const dori_core::data::auras::Aura& aura);
NodeId tile(dori_ui::ui::Ui& ui, const dori_core::data::catalog::CapeOffer& cape);
NodeId tile(dori_ui::ui::Ui& ui, const dori_core::data::wings::Wing& wing);

// The tile of a wings, aura, emote, kill-effect or cloak id (searched in
// that order, byte for byte), detached; none for an id no kind knows.
std::optional<NodeId> tile_for_id(dori_ui::ui::Ui& ui, const std::string& item_id);

// A FlowPane with gaps of 16 under the column rule of that minimum tile
// width, filled with one tile per record in order, over frames.
NodeId aura_grid(dori_ui::ui::Ui& ui, std::vector<dori_core::data::auras::Aura> auras, double minimum);
NodeId cloak_grid(dori_ui::ui::Ui& ui, std::vector<dori_core::data::catalog::CapeOffer> capes, double minimum);
NodeId emote_row(dori_ui::ui::Ui& ui, std::vector<dori_core::data::emotes::EmoteOffer> emotes, double minimum);
// The same grid for wings, with a minimum tile width of 210.
NodeId wings_grid(dori_ui::ui::Ui& ui, std::vector<dori_core::data::wings::Wing> wings);
// The same grid for any kind with a `tile` above (pets, wear, kill effects
// and shields have no ready grid of their own).
template <class Record>
NodeId tile_grid(dori_ui::ui::Ui& ui, std::vector<Record> records, double minimum);

// A FlowPane with gaps of 16 under the column rule of that minimum tile
// width, holding the tile of each id that names an item (`tile_for_id`), in
// order, the ids looked up in the build's lists; unless motion is reduced,
// the first 24 enter 25 ms apart.
NodeId id_grid(dori_ui::ui::Ui& ui, const std::vector<std::string>& item_ids, double minimum, KindLists& lists);

// Puts each tile of an `id_grid` built from `item_ids` in the state a new
// build would show (its price, "Owned" or "Equipped"), replacing only the
// pills that change, so its picture and the rest stay. False, with nothing
// changed, when the ids no longer name the tiles the grid holds (an item
// shown or hidden since): the grid must be built again.
bool show_tile_states(dori_ui::ui::Ui& ui, dori_ui::node::NodeId grid, const std::vector<std::string>& item_ids,
                      KindLists& lists);

}  // namespace dori_launcher::screens::store::view
