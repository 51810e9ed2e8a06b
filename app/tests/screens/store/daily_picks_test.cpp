// The Daily picks' choice, its seeded order, the local day and the
// countdown text.

#include "dori/launcher/screens/store/view/daily_picks.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "dori/testsupport/scoped_env.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_core::Json;

// Times and spans in these tests are all in milliseconds.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kDay = 86'400'000;

// The zone for a test's length.
struct Zone {
  dori::testsupport::ScopedEnv tz;
  // The member is initialised before the body runs, so TZ already holds the new name when `tzset`
  // reads it.
  explicit Zone(const char* name) : tz("TZ", name) { ::tzset(); }
  ~Zone() { ::tzset(); }
  Zone(const Zone&) = delete;
  Zone& operator=(const Zone&) = delete;
};

// Partial minutes are dropped, so 59,999 ms left already reads "00h 00m", as does a deadline that
// has passed. Hours and minutes have two digits each, while days are unpadded and grow without a
// larger unit.
TEST(StoreCountdown, DaysOnlyFromAFullDayOnTwoDigitClock) {
  const std::int64_t now = 1'700'000'000'000;
  const struct {
    std::int64_t left;
    const char* text;
  } cases[] = {{-5 * kMinute, "00h 00m"},
               {59'999, "00h 00m"},
               {kDay - 1, "23h 59m"},
               {kDay, "1d 00h 00m"},
               {3 * kDay + 4 * 60 * kMinute + 5 * kMinute, "3d 04h 05m"},
               {400 * kDay, "400d 00h 00m"}};
  for (const auto& c : cases) EXPECT_EQ(countdown_at(now + c.left, now), c.text) << c.left;
}

// The catalogue's "endsAt" is any 64-bit number: a difference past the
// ends is held there, never overflows.
TEST(StoreCountdown, AnyDeadlineAndTimeGiveAText) {
  // The largest value, 9223372036854775807 ms, is 106751991167 days, 7 hours and 12 minutes.
  // Deadline `kMax` with now at -1 would be one more than fits, so it is held there and gives the
  // same text as now at 0. Differences past the negative end count as expired.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::int64_t deadline, now;
    const char* text;
  } cases[] = {{kMin, 1'700'000'000'000, "00h 00m"},
               {kMin, kMax, "00h 00m"},
               {kMax, -1, "106751991167d 07h 12m"},
               {kMax, kMin, "106751991167d 07h 12m"},
               {kMax, 0, "106751991167d 07h 12m"}};
  for (const auto& c : cases) EXPECT_EQ(countdown_at(c.deadline, c.now), c.text) << c.deadline << " " << c.now;
}

// Days are counted from 1970-01-01, negative before it. The 2000-03-01 row lies just after the
// leap day: 10957 days up to January 1, then 31 and 29, make 11017.
TEST(StoreDailyPicks, CivilDaysAndTheJavaShuffle) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
  EXPECT_EQ(days_from_civil(2026, 12, 17), 20804);
  EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
  // Fewer than two ids are left as they are.
  EXPECT_EQ(java_shuffle({"a"}, 42), (std::vector<std::string>{"a"}));
  EXPECT_EQ(java_shuffle({}, 42), (std::vector<std::string>{}));
}

// The expected picks below depend on exactly these ids, so changing the pool means working them
// out again.
std::vector<std::string> pinned_pool() {
  return {"wings_bat", "aura_red", "cape_b", "killfx_boom", "aura_blue", "emote_wave", "cape_a", "wings_angel"};
}

// The day is passed in as a number, so the pick repeats without any clock. At most four ids are
// chosen, and a smaller pool is used whole. The last argument comes back unchanged as the end of
// the choice.
TEST(StoreDailyPicks, TheOwnPickIsTheSameForADateAndChangesTheNext) {
  const std::int64_t day = days_from_civil(2026, 12, 17);
  EXPECT_EQ(31 * day + 7, 644931);
  EXPECT_EQ(choose_daily(std::nullopt, pinned_pool(), day, 1).items,
            (std::vector<std::string>{"aura_red", "cape_a", "aura_blue", "wings_bat"}));
  // Neighbouring days may share ids, here three of the four; what has to change is the list as a
  // whole.
  EXPECT_EQ(choose_daily(std::nullopt, pinned_pool(), day + 1, 1).items,
            (std::vector<std::string>{"aura_red", "aura_blue", "wings_bat", "wings_angel"}));
  EXPECT_EQ(choose_daily(std::nullopt, {"only"}, day, 7), (DailyChoice{{"only"}, 7})) << "one id: no shuffle";
  EXPECT_EQ(choose_daily(std::nullopt, {"c", "a", "b"}, day, 7).items.size(), 3u);
  std::vector<std::string> forty;
  for (int i = 0; i < 40; ++i) forty.push_back("aura_" + std::to_string(i));
  EXPECT_EQ(choose_daily(std::nullopt, forty, day, 7).items.size(), 4u);
  EXPECT_TRUE(choose_daily(std::nullopt, {}, day, 7).items.empty());
}

// Items and end fall back separately. An empty item list gives the same pick as no catalogue but
// keeps its own end of -5, while an end that is not a whole 64-bit number becomes 99 and the items
// stay. Entries that are not strings are skipped. If "daily" is not an object, both fall back.
TEST(StoreDailyPicks, TheServicesItemsAndEnd) {
  const std::int64_t day = days_from_civil(2026, 12, 17);
  const struct {
    const char* catalog;
    DailyChoice expected;
  } cases[] = {
      {R"({"daily":{"items":["wings_a",5,"aura_b"],"endsAt":1800000000000}})", {{"wings_a", "aura_b"}, 1800000000000}},
      {R"({"daily":{"items":[],"endsAt":-5}})", {{"aura_red", "cape_a", "aura_blue", "wings_bat"}, -5}},
      {R"({"daily":{"items":["x"],"endsAt":1.7e12}})", {{"x"}, 99}},
      {R"({"daily":{"items":["x"],"endsAt":18446744073709551615}})", {{"x"}, 99}},
      {R"({"daily":["x"]})", {{"aura_red", "cape_a", "aura_blue", "wings_bat"}, 99}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_daily(Json::parse(c.catalog), pinned_pool(), day, 99), c.expected) << c.catalog;
  }
}

// The pick changes at local midnight, and so does the countdown end: west
// of UTC it no longer stands at 00h 00m for the evening's hours.
TEST(StoreDailyPicks, TheDayAndItsEndAreLocal) {
  // At this moment it is 20:00 on the 17th in New York, five hours behind UTC, and 10:00 on the
  // 18th in Tokyo, nine hours ahead. That leaves 4 and 14 hours until the local midnight.
  const std::int64_t evening = 1'797'555'600'000;  // 2026-12-18 01:00 UTC
  {
    // `local_day` is given only the time, so the zone has to be in place before the call. Separate
    // blocks keep the two zones from overlapping.
    const Zone zone("America/New_York");
    const auto day = local_day(evening);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->today, days_from_civil(2026, 12, 17));
    EXPECT_EQ(day->next_midnight, evening + 4 * 60 * kMinute);
    EXPECT_EQ(countdown_at(day->next_midnight, evening), "04h 00m");
  }
  {
    const Zone zone("Asia/Tokyo");
    const auto day = local_day(evening);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->today, days_from_civil(2026, 12, 18));
    EXPECT_EQ(countdown_at(day->next_midnight, evening), "14h 00m");
  }
}

}  // namespace
}  // namespace dori_launcher::screens::store::view
