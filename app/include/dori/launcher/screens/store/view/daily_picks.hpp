#pragma once
// The Daily picks' choice: the day's items the service names, else four of
// the store's own items in an order every player with the same catalogue
// gets on the same local date; and the remaining-time text of time-limited
// offers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::view {

class KindLists;

// The time left until `deadline` (epoch ms) at `now`: "{d}d {hh}h {mm}m"
// with a day or more left, else "{hh}h {mm}m"; never negative.
std::string countdown_at(std::int64_t deadline, std::int64_t now);
// The same at the wall clock (0 before the epoch).
std::string countdown(std::int64_t deadline);

// Days since 1970-01-01 of a proleptic Gregorian date (negative before).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);

// The list in java.util.Collections.shuffle's order with a
// java.util.Random of that seed.
std::vector<std::string> java_shuffle(std::vector<std::string> list, std::int64_t seed);

// What the section shows and until when.
struct DailyChoice {
  std::vector<std::string> items;
  std::int64_t ends_at = 0;
  bool operator==(const DailyChoice&) const = default;
};

// The catalogue's "daily" items and integer "endsAt" when it names items;
// else the pool sorted, shuffled with 31 x today + 7 (today: the local date
// as days since 1970-01-01) and cut to four, with the catalogue's end or
// `default_end`.
DailyChoice choose_daily(const std::optional<dori_core::Json>& catalog, std::vector<std::string> pool,
                         std::int64_t today, std::int64_t default_end);

// The store's own pool: wings, cloaks, auras, emotes and kill effects in
// the store, by store item id in that order.
std::vector<std::string> daily_pool(KindLists& lists);

// The local date at `now` as days since 1970-01-01, and the next local
// midnight as epoch ms (when the pick changes); none for a time the
// calendar cannot hold.
struct LocalDay {
  std::int64_t today = 0;
  std::int64_t next_midnight = 0;
};
std::optional<LocalDay> local_day(std::int64_t now);

// The "Daily picks" section: the header with "refreshes in" (set again
// every 30 s while shown) over the tiles of the day's items, entering 25 ms
// apart unless motion is reduced. `now` is the wall clock's epoch ms; the
// service's items, the pool and the tiles come from the build's lists.
dori_ui::node::NodeId daily_picks(dori_ui::ui::Ui& ui, std::int64_t now, KindLists& lists);

}  // namespace dori_launcher::screens::store::view
