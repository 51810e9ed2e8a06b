/*
 * Tests the date arithmetic beneath the date picker without building any nodes: reading and
 * writing date text, month lengths, the grid place of each day, steps between months and today's
 * date. Weekdays and columns count from Sunday as 0, and row 0 of the grid belongs to the
 * headings. Only the last test needs a clock, which it sets before each reading.
 */
#include "dori/ui/pickers/date.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "dori/testsupport/fake_clock.hpp"

namespace dori_ui::pickers {
namespace {

TEST(DateText, ReadsMonthDayYearByTheTypedRules) {
  const struct {
    std::string text;
    std::optional<Date> date;
  } cases[] = {
      {"3/7/2024", Date{2024, 3, 7}},
      {"2/29/2023", std::nullopt},  // 2023 is no leap year
      {"2/29/2024", Date{2024, 2, 29}},
      {"2/29/1900", std::nullopt},
      {"2/29/2000", Date{2000, 2, 29}},
      {"12.31.1999", Date{1999, 12, 31}},
      {"1.2/2024", Date{2024, 1, 2}},
      {" 1 / 2 / 2024 ", Date{2024, 1, 2}},
      {"03/07/2024", Date{2024, 3, 7}},
      {"1/2", std::nullopt},
      {"1/2/", std::nullopt},
      {"1/2/2024/x", Date{2024, 1, 2}},
      {"13/1/2024", std::nullopt},
      {"0/1/2024", std::nullopt},
      {"1/0/2024", std::nullopt},
      {"1/32/2024", std::nullopt},
      {"4/31/2024", std::nullopt},
      {"+1/+2/-50", Date{-50, 1, 2}},
      {"2/29/-4", Date{-4, 2, 29}},
      {"2/29/-100", std::nullopt},
      {"1/2/+-5", std::nullopt},
      {"1/2/20x4", std::nullopt},
      {"1/2/2147483648", std::nullopt},
      {"1/2/-2147483648", Date{-2147483647 - 1, 1, 2}},
      {"", std::nullopt},
  };
  // Slash and dot both separate and may be mixed, spaces around a part are dropped, and whatever
  // follows a third separator is ignored. One sign is allowed, so "+-5" fails. The year must fit
  // in 32 signed bits: -2147483648 is read, 2147483648 is not. Leap years follow the Gregorian
  // rule below zero too, so -4 has a 29 February and -100 has none.
  for (const auto& c : cases) EXPECT_EQ(parse_date_text(c.text), c.date) << '"' << c.text << '"';
}

TEST(DateText, ShowsMonthDayYearWithoutLeadingZeros) {
  EXPECT_EQ(date_text(Date{2024, 3, 7}), "3/7/2024");
  EXPECT_EQ(date_text(Date{-50, 1, 2}), "1/2/-50");
  // No date gives empty text, which is what a cleared picker shows.
  EXPECT_EQ(date_text(std::nullopt), "");
}

TEST(Calendar, MonthLengthsAndFirstWeekdays) {
  EXPECT_EQ(month_length(2024, 2), 29u);
  EXPECT_EQ(month_length(2023, 2), 28u);
  EXPECT_EQ(month_length(2024, 9), 30u);
  // A month outside 1 to 12 has length 0, so a loop over its days would do nothing.
  EXPECT_EQ(month_length(2024, 13), 0u);
  const struct {
    std::int32_t year;
    std::uint32_t month;
    std::uint32_t weekday;
  } cases[] = {{2024, 2, 4}, {2024, 9, 0}, {2025, 3, 6}, {2000, 1, 6}, {1970, 1, 4}, {2023, 12, 5}};
  for (const auto& c : cases) EXPECT_EQ(first_weekday(c.year, c.month), c.weekday) << c.year << "-" << c.month;
}

TEST(Calendar, DayCellsFillRowsAfterTheHeader) {
  // February 2024 starts on a Thursday; its 29 days span rows 1 to 5.
  EXPECT_EQ(day_cell(2024, 2, 1), (GridCell{4, 1}));
  // The column is the remainder and the row the quotient of (first weekday + day - 1) by 7, plus
  // one row for the headings: 4 + 28 = 32 gives column 4 and row 4 + 1 = 5.
  EXPECT_EQ(day_cell(2024, 2, 29), (GridCell{4, 5}));
  EXPECT_EQ(day_cell(2024, 9, 1), (GridCell{0, 1}));
  // March 2025 starts on a Saturday and needs six rows.
  EXPECT_EQ(day_cell(2025, 3, 1), (GridCell{6, 1}));
  // 6 + 30 = 36 gives column 1 and row 5 + 1 = 6.
  EXPECT_EQ(day_cell(2025, 3, 31), (GridCell{1, 6}));
}

TEST(Calendar, MonthStepsCrossYearEnds) {
  EXPECT_EQ(step_month(2024, 1, -1), (YearMonth{2023, 12}));
  EXPECT_EQ(step_month(2023, 12, 1), (YearMonth{2024, 1}));
  EXPECT_EQ(step_month(2024, 6, 1), (YearMonth{2024, 7}));
  // More than a year back: twelve steps reach January 2023 and the thirteenth December 2022.
  EXPECT_EQ(step_month(2024, 1, -13), (YearMonth{2022, 12}));
  EXPECT_EQ(month_title(2024, 3), "March 2024");
}

TEST(Calendar, TodayIsTheUtcDateOfTheClock) {
  dori::testsupport::FakeClock clock;
  using std::chrono::seconds;
  const struct {
    long long epoch_seconds;
    Date date;
  } cases[] = {
      {0, {1970, 1, 1}},
      {-86400 * 400, {1970, 1, 1}},  // before the epoch
      {951782400, {2000, 2, 29}},
      {1709855999, {2024, 3, 7}},  // 23:59:59 UTC
      {1709856000, {2024, 3, 8}},
      {4107542400, {2100, 3, 1}},
  };
  for (const auto& c : cases) {
    // The clock moves both ways between cases, so today() must read it on every call. A time
    // before the epoch gives 1 January 1970, and one second across midnight moves 7 March to 8
    // March.
    clock.set_wall(dori::clock::WallTime(seconds(c.epoch_seconds)));
    EXPECT_EQ(today(), c.date) << c.epoch_seconds;
  }
}

}  // namespace
}  // namespace dori_ui::pickers
