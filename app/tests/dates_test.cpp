// Local dates with English month names, whatever the time zone's offset or
// the process locale.

#include "dori/launcher/common/dates.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "dori/testsupport/scoped_env.hpp"

namespace {

using dori::testsupport::ScopedEnv;
namespace t = dori_launcher::dates;

// 2024-03-05 14:07:09.250 UTC.
constexpr std::int64_t kMarch5 = 1'709'647'629'250;

// %M is the minute, not the month, so "%d.%M" gives 05.07 at 14:07 on the 5th. An unknown letter
// such as %q stays as written. The time of -1 ms must round down to a second, since rounding
// towards zero would give January 1, 00:00.
TEST(LocalDate, PatternsOfThePages) {
  ScopedEnv tz("TZ", "UTC");
  const struct {
    std::int64_t millis;
    const char* pattern;
    const char* text;
  } cases[] = {
      {kMarch5, "%B %Y", "March 2024"},
      {kMarch5, "%b %-d, %H:%M", "Mar 5, 14:07"},
      {kMarch5, "%d.%M %% %q", "05.07 % %q"},
      {0, "%B %Y", "January 1970"},
      // One millisecond before the epoch is the last second of 1969.
      {-1, "%b %-d, %H:%M", "Dec 31, 23:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(t::format_local(c.millis, c.pattern), c.text) << c.pattern;
}

TEST(LocalDate, TheZonesOffsetAtThatInstant) {
  // In a POSIX zone string the sign is reversed: CET-1 is one hour ahead of UTC. The rules after
  // it start and end summer time on the last Sundays of March and October.
  ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(t::format_local(kMarch5, "%b %-d, %H:%M"), "Mar 5, 15:07");
  // 120 days after March 5 is July 3, and 14:07 UTC plus two hours is 16:07. The LL keeps the
  // product, 10,368,000,000, from overflowing an int.
  EXPECT_EQ(t::format_local(kMarch5 + 120LL * 86'400'000, "%b %-d, %H:%M"), "Jul 3, 16:07") << "summer time";
}

TEST(LocalDate, EnglishUnderAnotherLocale) {
  ScopedEnv tz("TZ", "UTC");
  // Copied into a string because a later setlocale call may overwrite the text it returned.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const std::string text = t::format_local(kMarch5, "%B %Y");
  // Put back before the check, so the tests that follow run under the earlier locale.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(text, "March 2024");
}

TEST(LocalDate, OutOfTheCalendarsRangeIsEmpty) {
  ScopedEnv tz("TZ", "UTC");
  EXPECT_EQ(t::format_local(std::numeric_limits<std::int64_t>::max(), "%B %Y"), "");
  EXPECT_EQ(t::format_local(std::numeric_limits<std::int64_t>::min(), "%B %Y"), "");
  EXPECT_EQ(t::format_local(1'000'000'000'000'000, "%B %Y"), "") << "the year 33658";
  EXPECT_EQ(t::format_local(900'000'000'000'000, "%Y"), "30489");
  // Months count from 0, so 11 is December and 8 is September.
  EXPECT_EQ(t::month_name(11), "December");
  EXPECT_EQ(t::month_abbreviation(8), "Sep");
}

}  // namespace
