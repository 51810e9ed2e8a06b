#pragma once
// The rows lower on the Featured tab: for now the coins row, whose card
// shows three coin packs with the best bonus highlighted. UI thread.

#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

// "€" for "EUR", "$" for "USD", any other code as it is.
std::string currency_symbol(std::string_view code);

// The coins row: the "Dori Coins" card (shown only while the row is wider
// than 900 px) with the packs of the cached catalogue, fetched once in the
// catalogue's flight when none is cached.
dori_ui::node::NodeId coins_row(dori_ui::ui::Ui& ui);

// Replaces the prices row's children with the first three packs of the
// catalogue, or "Sign in to buy coins." without any.
void coin_pack_tiles(dori_ui::ui::Ui& ui, dori_ui::node::NodeId row, const std::optional<dori_core::Json>& catalog);

}  // namespace dori_launcher::screens::store::view
