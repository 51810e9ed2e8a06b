#pragma once
// The "Free every day" card of the coins page: the login streak with its
// daily claim, the day's quests, the rewarded-ad row and the time until the
// quests reset, built from the rewards reply. Every successful claim reports
// into the page's status line and reloads the page.

#include <cstdint>
#include <optional>
#include <string>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"

namespace dori_launcher::screens::store::coins {

// The card from the rewards reply; its actions report into `status` and run
// `reload` after a success.
app::NodeId free_coins(dori_ui::ui::Ui& ui, const dori_core::Json& rewards, app::NodeId status,
                       const app::UiAction& reload);

// Appends the rewarded-ad row to the card when the reply enables ads.
void ad_card(dori_ui::ui::Ui& ui, app::NodeId card, const dori_core::Json& rewards, app::NodeId status,
             const app::UiAction& reload);

// A row of the card: the left node growing, the small button at its end.
app::NodeId reward_row(dori_ui::ui::Ui& ui, app::NodeId left, app::NodeId button);

// Claims the login reward (no quest) or the quest and takes the reply's
// balance into the store state. Blocks: worker threads only.
StoreReply claim_reward(dori_net::social::store::StoreState& store, const std::optional<std::string>& quest);

// Grouped digits below 10,000 ("9,999"), then thousands with one decimal
// ("12.3k").
std::string short_amount(std::int64_t count);

// How many of the seven day cells are filled for the streak.
std::int64_t filled_days(std::int64_t streak, bool claimed_today);

}  // namespace dori_launcher::screens::store::coins
