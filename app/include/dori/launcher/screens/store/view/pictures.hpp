#pragma once
// The pictures the Store's cards show of a cloak and of a pair of wings.
// UI thread.

#include <optional>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/wings/wing.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

// The cloak's card picture in a holder of `size` (a spinner until it is
// loaded); its animation runs while the pointer is on `hover` (the holder
// when none is given).
dori_ui::node::NodeId card_picture(dori_ui::ui::Ui& ui, const dori_core::data::catalog::CapeOffer& cape,
                                   std::optional<dori_ui::node::NodeId> hover, double size);

// The animated picture of the wings at `size`. Seam: the store's still wing
// picture until the animated one comes.
dori_ui::node::NodeId wing_card_view(dori_ui::ui::Ui& ui, const dori_core::data::wings::Wing& wing, double size);

}  // namespace dori_launcher::screens::store::view
