#pragma once
// The texts the invite-friends page writes from its reply: play times, short
// dates, the initial of a name, the reward ladder's tiers and the invite
// message.

#include <cstdint>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"

namespace dori_launcher::screens::store::referral {

// The whole hours of the play time a friend needs: "1 hour" for 3600 to
// 7199 seconds, "{} hours" for any other value ("0 hours" below an hour).
std::string target_time_text(std::int64_t seconds);
// "{} h {} min" from an hour on, else "{} min".
std::string played_time_text(std::int64_t seconds);
// The local date as "Oct 19"; empty for an instant no calendar holds.
std::string short_date(std::int64_t epoch_ms);
// The first character upper-cased by the full Unicode rule ("ß" gives
// "SS"), or "?" for an empty name.
std::string initial_of(std::string_view name);

// One tier of the reward ladder; an element that is no object reads as 0s.
struct Tier {
  std::int64_t from = 0;
  std::int64_t to = 0;  // 0: no upper end
  std::int64_t coins = 0;
};
Tier tier_of(const dori_core::Json& element);
// "Friend {}+", "Friend {}" or "Friends {}-{}".
std::string tier_text(const Tier& tier);
// The tier the next paid friend falls into, while friends still pay out.
bool tier_current(const Tier& tier, std::int64_t paid, std::int64_t max_invites);
// Every friend of the tier has been paid out.
bool tier_done(const Tier& tier, std::int64_t paid);
// The largest tier pay of the ladder, 0 for none or only negative ones.
std::int64_t top_reward(const dori_core::Json& reply);

// How far a pending friend has played toward the target, 0 to 1.
double played_share(std::int64_t played, std::int64_t target);

// The text "Copy invite message" puts on the clipboard.
std::string invite_message(std::string_view code, std::int64_t friend_coins, std::string_view website);

}  // namespace dori_launcher::screens::store::referral
