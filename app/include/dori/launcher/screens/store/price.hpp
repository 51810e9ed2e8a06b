#pragma once
// The price row of a store item: the coin price in gold and, for an item on
// sale, its old price struck through. A plain form until the coins screens
// give it their coin art.

#include <cstdint>
#include <optional>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store {

// An HBox [coin price of class "store-price"], followed by the old price of
// class "store-price-old" when one is given and it is above the price; the
// texts at `size` px, with thousands commas.
dori_ui::node::NodeId price_label(dori_ui::ui::Ui& ui, std::int64_t price, std::optional<std::int64_t> old_price,
                                  double size);

}  // namespace dori_launcher::screens::store
