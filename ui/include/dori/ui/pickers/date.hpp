#pragma once
// The date picker's calendar: dates of the proleptic Gregorian calendar,
// their month/day/year text, the calendar grid of a month and today's date.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dori_ui::pickers {

struct Date {
  std::int32_t year = 1970;
  std::uint32_t month = 1;  // 1 to 12
  std::uint32_t day = 1;    // 1 to the month's length

  friend bool operator==(const Date&, const Date&) = default;
};

inline constexpr std::array<std::string_view, 12> MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
inline constexpr std::array<std::string_view, 7> WEEKDAY_NAMES = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

// Divisible by 4 and not by 100, or by 400 (negative years too).
bool is_leap_year(std::int32_t year);
// 0 for a month outside 1 to 12.
std::uint32_t month_length(std::int32_t year, std::uint32_t month);

// "month/day/year" without leading zeros ("3/7/2024"); empty for no date.
std::string date_text(const std::optional<Date>& date);
// Reads month, day and year separated by '.' or '/' (pieces trimmed, text
// after a third separator ignored); nothing when it is no valid date.
std::optional<Date> parse_date_text(std::string_view text);
// An optional sign, then decimal digits only, within 32 bits.
std::optional<std::int32_t> parse_int32(std::string_view text);
// The same rule within 64 bits.
std::optional<std::int64_t> parse_int64(std::string_view text);

// "March 2024".
std::string month_title(std::int32_t year, std::uint32_t month);
// The weekday of the month's first day, 0 Sunday to 6 Saturday.
std::uint32_t first_weekday(std::int32_t year, std::uint32_t month);

// A day's place in the calendar grid: the header row is row 0.
struct GridCell {
  std::uint32_t column = 0;
  std::uint32_t row = 0;

  friend bool operator==(const GridCell&, const GridCell&) = default;
};
GridCell day_cell(std::int32_t year, std::uint32_t month, std::uint32_t day);

// The month `step` months away from (year, month).
struct YearMonth {
  std::int32_t year = 0;
  std::uint32_t month = 1;

  friend bool operator==(const YearMonth&, const YearMonth&) = default;
};
YearMonth step_month(std::int32_t year, std::uint32_t month, std::int32_t step);

// The civil date `days` days after 1970-01-01.
Date civil_from_days(std::int64_t days);
// Today's date in UTC from the process clock (1970-01-01 before the epoch).
Date today();

}  // namespace dori_ui::pickers
