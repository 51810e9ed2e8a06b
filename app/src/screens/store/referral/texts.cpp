/*
 * Turns the numbers of the referral reply into the words on the invite-friends page and holds the
 * rules about tiers. The functions keep no state: they work from their arguments. A tier is read
 * from JSON once, and the tile text and its done and current marks are then derived from it; an
 * upper end of 0 means the tier is open-ended.
 */
#include "dori/launcher/screens/store/referral/texts.hpp"

#include <algorithm>
#include <cmath>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/common/dates.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::store::referral {

namespace reply = coins::reply;

// Counts whole hours and drops the rest: 5400 gives 1 hour, 7200 gives 2 hours and 1800 gives 0
// hours.
std::string target_time_text(std::int64_t seconds) {
  const std::int64_t hours = seconds / 3600;
  return std::to_string(hours) + (seconds >= 3600 && seconds <= 7199 ? " hour" : " hours");
}

// Seconds are dropped: 3599 gives 59 min, 5000 gives 1 h 23 min.
std::string played_time_text(std::int64_t seconds) {
  const std::int64_t minutes = seconds / 60;
  if (seconds > 3599) return std::to_string(seconds / 3600) + " h " + std::to_string(minutes % 60) + " min";
  return std::to_string(minutes) + " min";
}

std::string short_date(std::int64_t epoch_ms) { return dates::format_local(epoch_ms, "%b %-d"); }

std::string initial_of(std::string_view name) {
  if (name.empty()) return "?";
  // Broken bytes are repaired before cutting, so the cut falls between whole characters. A name of
  // one character has no cut and is used whole.
  const std::string valid = dori::utf8::lossy(name);
  const std::size_t cut = dori::utf8::code_point_cut(valid, 1).value_or(valid.size());
  return dori_core::unicode_case::upper(std::string_view(valid).substr(0, cut));
}

Tier tier_of(const dori_core::Json& element) {
  return {reply::integer(element, "from"), reply::integer(element, "to"), reply::integer(element, "coins")};
}

std::string tier_text(const Tier& tier) {
  if (tier.to == 0) return "Friend " + std::to_string(tier.from) + "+";
  if (tier.from == tier.to) return "Friend " + std::to_string(tier.from);
  return "Friends " + std::to_string(tier.from) + "-" + std::to_string(tier.to);
}

bool tier_current(const Tier& tier, std::int64_t paid, std::int64_t max_invites) {
  // The count of paid friends is the service's; one past the largest value
  // can't name a next friend.
  if (paid >= max_invites) return false;
  const std::int64_t next = paid + 1;
  return tier.from <= next && (tier.to == 0 || next <= tier.to);
}

// An open-ended tier is never done.
bool tier_done(const Tier& tier, std::int64_t paid) { return tier.to != 0 && paid >= tier.to; }

std::int64_t top_reward(const dori_core::Json& reply) {
  // Starting at 0 makes a missing or empty ladder give 0.
  std::int64_t top = 0;
  if (const dori_core::Json* ladder = reply::array(reply, "ladder")) {
    for (const dori_core::Json& element : *ladder) top = std::max(top, tier_of(element).coins);
  }
  return top;
}

double played_share(std::int64_t played, std::int64_t target) {
  const double share = static_cast<double>(played) / static_cast<double>(target);
  // A target and play time of 0 divide to NaN, which the clamp would let through; it counts as a
  // full bar.
  if (std::isnan(share)) return 1;
  return std::clamp(share, 0.0, 1.0);
}

std::string invite_message(std::string_view code, std::int64_t friend_coins, std::string_view website) {
  return "Play with me on Dori Client! Enter my code " + std::string(code) + " in the launcher and you get " +
         std::to_string(friend_coins) + " Dori Coins: " + std::string(website);
}

}  // namespace dori_launcher::screens::store::referral
