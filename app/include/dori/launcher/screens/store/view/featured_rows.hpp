#pragma once
// The rows lower on the Featured tab, built after the tab's first frame:
// the bundles with their cards, the coins row whose card shows three coin
// packs with the best bonus highlighted, the Discord banner, and rows of
// auras, emotes and animated cloaks. UI thread.

#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/view/records.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

class KindLists;

// "€" for "EUR", "$" for "USD", any other code as it is.
std::string currency_symbol(std::string_view code);

// The coins row: the "Dori Coins" card (shown only while the row is wider
// than 900 px) with the packs of the cached catalogue, fetched once in the
// catalogue's flight when none is cached.
dori_ui::node::NodeId coins_row(dori_ui::ui::Ui& ui, KindLists& lists);

// Replaces the prices row's children with the first three packs of the
// catalogue, or "Sign in to buy coins." without any.
void coin_pack_tiles(dori_ui::ui::Ui& ui, dori_ui::node::NodeId row, const std::optional<dori_core::Json>& catalog);

// Appends the rows to the Featured tab's content box, unless the box went
// or is no longer in a window (the player left the Store meanwhile); they
// read the catalogue through the tab's lists.
void featured_rows(dori_ui::ui::Ui& ui, dori_ui::node::NodeId box, KindLists& lists);

// The card of one bundle: up to three item previews and the rest as "+{}",
// its name, description, item count with those owned, and the price with
// the saving (or "Together" for a bundle without a price of its own). A
// click, or "View bundle", opens the bundle.
dori_ui::node::NodeId bundle_card(dori_ui::ui::Ui& ui, const StoreBundle& bundle, KindLists& lists);

// A 70 x 70 tile holding the picture over a glow of `colour` ("#rrggbb").
dori_ui::node::NodeId preview_tile(dori_ui::ui::Ui& ui, dori_ui::node::NodeId picture, const std::string& colour);

}  // namespace dori_launcher::screens::store::view
