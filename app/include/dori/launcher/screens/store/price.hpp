#pragma once
// The store's coin picture and price row: a coin, the price in gold and,
// for an item on sale, its old price struck through.

#include <cstdint>
#include <optional>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store {

// A Label with no text whose graphic is the coin picture fitted to
// `size` x `size` (taken at min(2 * size, 96) px); its minimum, preferred
// and maximum sizes are all `size`.
dori_ui::node::NodeId coin_icon(dori_ui::ui::Ui& ui, double size);

// An HBox (spacing 6, centred left) of the coin picture at `size` + 3 and the
// price in gold at `size` px, with thousands commas. An old price is given
// only for an item on sale; it is appended struck through at `size` - 2 px
// when it is above the price.
dori_ui::node::NodeId price_label(dori_ui::ui::Ui& ui, std::int64_t price, std::optional<std::int64_t> old_price,
                                  double size);

}  // namespace dori_launcher::screens::store
