#pragma once
// The owner tools card of the coins page, shown to store staff only: give or
// take coins, give or remove one cosmetic, give every cosmetic, and look a
// player up; each reply's player summary shows in the card.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/net/social/errors.hpp"

namespace dori_net::social::store {
class StoreState;
}

namespace dori_launcher::screens::store::coins {

// The card; "Apply coins" runs `reload` after a success.
app::NodeId owner_tools(dori_ui::ui::Ui& ui, const app::UiAction& reload);

// "{name}: {balance} coins, owns {n} item(s)" and the first six ledger lines.
std::string lookup_text(const dori_core::Json& summary);

// A staff request about one player: {"target": target} posted to the path
// ("/v1/admin/store/lookup", "/v1/admin/store/grant-all"); the player
// record, or the failure.
dori_net::social::StoreResult<dori_core::Json> target_request(dori_net::social::store::StoreState& store,
                                                              std::string_view path, const std::string& target);

// The amount field read as a signed 32-bit count: trimmed, every "+"
// dropped; none for anything else.
std::optional<std::int32_t> owner_amount(std::string_view text);

}  // namespace dori_launcher::screens::store::coins
