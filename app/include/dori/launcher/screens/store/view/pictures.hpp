#pragma once
// The pictures the Store's cards show of a cloak and of a pair of wings.
// UI thread.

#include <optional>
#include <string>
#include <string_view>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/wings/wing.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_core {
struct Env;
}

namespace dori_launcher::screens::store::view {

using dori_ui::node::NodeId;


// The cloak's card picture in a holder at least `size` square: a spinner
// until the card's skeleton or picture takes its place, the cloak's frames
// playing while the pointer is on `hover` (the holder when none is given).
// Only the item's "id" is read; the catalogue's texture name for it ("null"
// when it has none) is looked up on a picture worker.
dori_ui::node::NodeId card_picture(dori_ui::ui::Ui& ui, const dori_core::data::catalog::CatalogItem& item,
                                   std::optional<dori_ui::node::NodeId> hover, double size);
// The name of the cloak's texture file in the catalogue, "null" without
// one. Reads the catalogue: not on the UI thread.
std::string texture_name(const dori_core::Env& env, const std::string& cloak_id);

// The wing's picture at `height`, floating gently up and down while it hangs
// in a window, each wing in a phase of its own; the float ends with the view.
dori_ui::node::NodeId wing_card_view(dori_ui::ui::Ui& ui, std::string_view wing_id, double height);

}  // namespace dori_launcher::screens::store::view
