#pragma once
// The owner tools card of the coins page, shown to store staff only: give or
// take coins, give or remove one cosmetic, give every cosmetic, and look a
// player up; each reply's player summary shows in the card.

#include <cstdint>
#include <optional>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::store::coins {

// The card; "Apply coins" runs `reload` after a success.
app::NodeId owner_tools(dori_ui::ui::Ui& ui, const app::UiAction& reload);

// "{name}: {balance} coins, owns {n} item(s)" and the first six ledger lines.
std::string lookup_text(const dori_core::Json& summary);

// The amount field read as a signed 32-bit count: trimmed, every "+"
// dropped; none for anything else.
std::optional<std::int32_t> owner_amount(std::string_view text);

}  // namespace dori_launcher::screens::store::coins
