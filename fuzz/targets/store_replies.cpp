// The store's replies as the launcher reads them: a catalogue's Daily picks
// with their countdown at any time, its bundles, its sale with its texts,
// an invite reply's reward ladder, and a wallet or rewards reply taken into
// the store's state.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/referral/texts.hpp"
#include "dori/launcher/screens/store/sale/rules.hpp"
#include "dori/launcher/screens/store/view/daily_picks.hpp"
#include "dori/launcher/screens/store/view/records.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "fuzz_support.hpp"

// Most results are discarded, so apart from parsing the reply these calls look only for crashes
// and undefined behaviour. Input that isn't JSON ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace store = dori_launcher::screens::store;
  namespace social_store = dori_net::social::store;
  constexpr std::int64_t kToday = 20'000;
  // The first millisecond of day 20,001: 20,001 * 86,400,000 = 1,728,086,400,000. It has to stay
  // one day after kToday for the two arguments to agree.
  constexpr std::int64_t kMidnight = (kToday + 1) * 86'400'000;
  // Static, so it outlives one input: a wallet or balance taken from an earlier input is still
  // there when the next is applied.
  static social_store::StoreState state(std::make_shared<const dori_net::core::SharedCore>(), dori_net::http::Agent{});

  const auto reply = dori_core::parse_json(dori_fuzz::text_of(data, size));
  if (!reply) return 0;
  const store::view::DailyChoice daily =
      store::view::choose_daily(*reply, {"wings_a", "aura_b", "cape_c", "emote_d", "killfx_e"}, kToday, kMidnight);
  // The ends of the range are where plain arithmetic would overflow: a positive ends_at minus the
  // smallest value doesn't fit in 64 bits.
  for (const std::int64_t now : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0},
                                 kMidnight, std::numeric_limits<std::int64_t>::max()}) {
    (void)store::view::countdown_at(daily.ends_at, now);
  }
  (void)store::view::bundles_in(*reply);
  if (const std::optional<dori_core::Json> sale = store::sale::current(*reply)) {
    (void)store::sale::countdown_text(*sale);
    if (!store::sale::is_live(*sale)) (void)store::sale::start_day(store::sale::target_of(*sale), store::sale::now_ms());
  }
  (void)store::referral::top_reward(*reply);
  // A reply that isn't an object yields end() itself, so find is not called on it and the
  // condition fails.
  if (const auto ladder = reply->is_object() ? reply->find("ladder") : reply->end();
      ladder != reply->end() && ladder->is_array()) {
    for (const dori_core::Json& element : *ladder) (void)store::referral::tier_text(store::referral::tier_of(element));
  }
  (void)social_store::apply_wallet(state, *reply);
  (void)social_store::apply_balance(state, *reply);
  return 0;
}
