// The Daily picks' choice of items with its seeded shuffle, the local day
// it belongs to, and the countdown text.

#include "dori/launcher/screens/store/view/daily_picks.hpp"

#include "parts.hpp"

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>

#include "dori/clock.hpp"
#include "dori/java_random.hpp"
#include "dori/launcher/common/dates.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/screens/store/view/kind_lists.hpp"
#include "dori/launcher/screens/store/view/tiles.hpp"
#include "dori/launcher/widgets/repeat.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {
namespace {

// Picks a handful of cosmetics for the day and shows them in a grid under a countdown to the next
// change. daily_picks ties the steps together: local_day gives the day number and the coming
// midnight, daily_pool gathers the ids on sale, and choose_daily prefers the service's own list
// over a local shuffle. The day number seeds that shuffle, so every build on one day picks the
// same items from the same pool. The chosen end time then feeds the countdown label, which a
// repeating task rewrites.
constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::size_t kPicks = 4;

std::string two_digits(std::int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// Seconds are dropped and the day part appears from exactly 24 hours on. With 90,061,000 ms left
// there are 1501 minutes, which reads "1d 01h 01m"; 5,430,000 ms reads "01h 30m". A deadline
// already past reads "00h 00m".
std::string countdown_at(std::int64_t deadline, std::int64_t now) {
  // The catalogue's "endsAt" may be any 64-bit number: a difference past
  // the ends is held there.
  std::int64_t left = 0;
  if (__builtin_sub_overflow(deadline, now, &left)) {
    left = deadline < now ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  const std::int64_t minutes = std::max<std::int64_t>(left / 60'000, 0);
  const std::int64_t days = minutes / 1440;
  const std::string clock = two_digits((minutes % 1440) / 60) + "h " + two_digits(minutes % 60) + "m";
  return left > kDayMs - 1 ? std::to_string(days) + "d " + clock : clock;
}

std::string countdown(std::int64_t deadline) { return countdown_at(deadline, std::max<std::int64_t>(dori::clock::now_millis(), 0)); }

// Counts days from 1970-01-01, which is day 0, in the Gregorian calendar. For that date the year
// becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // January and February count to the year before, so a leap day is the last day of its shifted
  // year and needs no case of its own.
  year -= month <= 2;
  // Division truncates towards zero, so negative years are moved down by 399 first; yoe then stays
  // within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::vector<std::string> java_shuffle(std::vector<std::string> list, std::int64_t seed) {
  dori::JavaRandom(seed).shuffle(list);
  return list;
}

DailyChoice choose_daily(const std::optional<dori_core::Json>& catalog, std::vector<std::string> pool,
                         std::int64_t today, std::int64_t default_end) {
  DailyChoice choice{{}, default_end};
  const dori_core::Json* daily = nullptr;
  if (catalog && catalog->is_object()) {
    if (const auto it = catalog->find("daily"); it != catalog->end() && it->is_object()) daily = &*it;
  }
  if (daily) {
    if (const auto items = daily->find("items"); items != daily->end() && items->is_array()) {
      for (const auto& item : *items) {
        if (item.is_string()) choice.items.push_back(item.get<std::string>());
      }
    }
    if (const auto ends = daily->find("endsAt"); ends != daily->end()) {
      // The end time is taken even when the catalogue names no usable items, so locally shuffled
      // picks can carry the service's deadline.
      if (const auto at = whole_value(*ends)) choice.ends_at = *at;
    }
  }
  if (!choice.items.empty()) return choice;
  if (pool.size() >= 2) {
    // Sorted first so that the shuffle depends on which ids are on sale, not on the order the
    // lists hold them in.
    std::sort(pool.begin(), pool.end());
    // Unsigned arithmetic wraps where a signed product could overflow. Day 20000 gives the seed
    // 620007.
    pool = java_shuffle(std::move(pool), static_cast<std::int64_t>(31 * static_cast<std::uint64_t>(today) + 7));
  }
  pool.resize(std::min(pool.size(), kPicks));
  choice.items = std::move(pool);
  return choice;
}

// The prefixes keep ids of different kinds apart; a cape goes in under its bare id.
std::vector<std::string> daily_pool(KindLists& lists) {
  std::vector<std::string> pool;
  if (const auto* wings = lists.wings()) {
    for (const auto& wing : *wings) {
      if (wing.in_store) pool.push_back("wings_" + wing.id);
    }
  }
  for (const auto& cape : lists.capes()) {
    if (cape.in_store) pool.push_back(cape.id);
  }
  for (const auto& aura : lists.auras()) {
    if (aura.in_store) pool.push_back("aura_" + aura.id);
  }
  for (const auto& emote : lists.emotes()) {
    if (emote.in_store) pool.push_back("emote_" + emote.id);
  }
  for (const auto& effect : lists.effects()) {
    if (effect.in_store) pool.push_back("killfx_" + effect.id);
  }
  return pool;
}

std::optional<LocalDay> local_day(std::int64_t now) {
  const std::optional<std::tm> local = dates::local_time(now);
  if (!local) return std::nullopt;
  const std::int64_t today = days_from_civil(static_cast<std::int64_t>(local->tm_year) + 1900,
                                             static_cast<unsigned>(local->tm_mon + 1),
                                             static_cast<unsigned>(local->tm_mday));
  // Tomorrow at 00:00 in the local zone, whatever its offset is then.
  std::tm midnight{};
  midnight.tm_year = local->tm_year;
  midnight.tm_mon = local->tm_mon;
  // mktime carries a day past the month's end, so 31 January becomes day 32 and then 1 February.
  midnight.tm_mday = local->tm_mday + 1;
  midnight.tm_isdst = -1;
  const std::time_t at = std::mktime(&midnight);
  if (at == static_cast<std::time_t>(-1)) return std::nullopt;
  return LocalDay{today, static_cast<std::int64_t>(at) * 1000};
}

dori_ui::node::NodeId daily_picks(dori_ui::ui::Ui& ui, std::int64_t now, KindLists& lists) {
  const std::optional<LocalDay> day = local_day(now);
  // Without a local time the day is the UTC one: at 100,000,000 ms that is day 1, ending at
  // 172,800,000.
  const DailyChoice choice = choose_daily(lists.service(), daily_pool(lists), day ? day->today : now / kDayMs,
                                         day ? day->next_midnight : (now / kDayMs + 1) * kDayMs);

  const dori_ui::node::NodeId strip = id_grid(ui, choice.items, 220, lists);
  const dori_ui::node::NodeId left = widgets::text_label(ui, "t-mono", "refreshes in " + countdown(choice.ends_at));
  const dori_ui::node::NodeId header = ui.hbox({widgets::text_label(ui, "t-title-sm", "Daily picks"), left}, 12);
  ui.set_alignment(header, dori_ui::css::Pos::BaselineLeft);
  widgets::repeat_while_shown(ui, strip, 30'000, [left, end = choice.ends_at](dori_ui::ui::Ui& u) {
    // The label may be gone by the time the task runs. Only the text changes here; the picks stay
    // until the page is built again.
    if (u.live(left)) u.set_text(left, "refreshes in " + countdown(end));
  });
  return ui.vbox({header, strip}, 14);
}

}  // namespace dori_launcher::screens::store::view
