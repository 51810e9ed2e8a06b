#pragma once
// The catalogue tile of one store item id. Until the catalogue's own tiles
// come, a stand-in card shows the item's name and price.

#include <optional>
#include <string>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

// The tile of a wings, aura, emote, kill-effect or cloak id (searched in
// that order, byte for byte), detached; none for an id no kind knows.
std::optional<dori_ui::node::NodeId> tile_for_id(dori_ui::ui::Ui& ui, const std::string& item_id);

}  // namespace dori_launcher::screens::store::view
