#pragma once
// The invite-friends page: the player's code with its copy actions, the
// statistics, the reward ladder, the inviter or the redeem card, the invited
// friends and the fair-play rules, built into its body from one background
// read of the referral reply and built again after a redeemed code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_net::social::store {
class StoreState;
}

namespace dori_launcher::screens::store::referral {

using app::NodeId;

// Opens the page, or the sign-in dialog for a player who is signed out.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// The reply, or the failure's one sentence.
using LoadResult = std::variant<dori_core::Json, std::string>;
LoadResult load_work(const dori_net::social::store::StoreState* store);
// One background read whose completion rebuilds the live body.
void load(dori_ui::ui::Ui& ui, NodeId body);

// The body's sections, in order, with their handlers.
std::vector<NodeId> page(dori_ui::ui::Ui& ui, const dori_core::Json& reply, NodeId body);

// The blocks the sections share.
NodeId section(dori_ui::ui::Ui& ui, std::string_view title, std::optional<std::string> subtitle, NodeId content);
NodeId stat_tile(dori_ui::ui::Ui& ui, std::string_view caption, std::string_view value, bool with_coin);
NodeId initial_avatar(dori_ui::ui::Ui& ui, std::string_view name);

// The sections of the ladder, the people and the redeem card.
NodeId ladder(dori_ui::ui::Ui& ui, const dori_core::Json& reply);
NodeId inviter_card(dori_ui::ui::Ui& ui, const dori_core::Json& reply, const dori_core::Json& inviter);
NodeId invites_section(dori_ui::ui::Ui& ui, const dori_core::Json& reply);
NodeId redeem_card(dori_ui::ui::Ui& ui, const dori_core::Json& reply, NodeId body);

// The redeem request's work: success, or the failure's one sentence.
std::optional<std::string> redeem_work(dori_net::social::store::StoreState* store, const std::string& code);

}  // namespace dori_launcher::screens::store::referral
