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
#include "dori/launcher/screens/store/item_pages/sending.hpp"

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

// Claims the login reward (no quest) or the quest on a worker unless a claim
// of it is on its way already, from this page or another: one at a time.
// The button, unless disabled, is held until the answer, which goes to
// `landed` (none on success, else the failure's text, maybe empty); without
// a client the failure's text is `unreachable`.
void start_claim(dori_ui::ui::Ui& ui, const std::optional<std::string>& quest, app::NodeId button,
                 item_pages::sending::Landed landed, const std::string& unreachable);
// While a claim of it is on its way: the button held and `landed` called
// with the answer. False, with nothing changed, when none is.
bool hold_claim(dori_ui::ui::Ui& ui, const std::optional<std::string>& quest, app::NodeId button,
                item_pages::sending::Landed landed);

// Grouped digits below 10,000 ("9,999"), then thousands with one decimal
// ("12.3k").
std::string short_amount(std::int64_t count);

// How many of the seven day cells are filled for the streak.
std::int64_t filled_days(std::int64_t streak, bool claimed_today);

}  // namespace dori_launcher::screens::store::coins
