/*
 * Does the date arithmetic and text handling behind the calendar. Months and days count from 1,
 * and weekdays from 0 for Sunday. Typed text passes through parse_int32 and month_length before it
 * becomes a Date, and day_cell finds a day's place from first_weekday. The functions keep no
 * state; today() alone reads the clock and turns its day count into a date with civil_from_days.
 */
#include "dori/ui/pickers/date.hpp"

#include <chrono>
#include <limits>
#include <type_traits>
#include <vector>

#include "dori/clock.hpp"

namespace dori_ui::pickers {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_leap_year(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::uint32_t month_length(std::int32_t year, std::uint32_t month) {
  static constexpr std::uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 has no days, so no day number can be valid in it.
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

std::string date_text(const std::optional<Date>& date) {
  if (!date) return {};
  return std::to_string(date->month) + "/" + std::to_string(date->day) + "/" + std::to_string(date->year);
}

namespace {

// An optional sign, then decimal digits only, within the type's range.
template <class Int>
std::optional<Int> parse_signed(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude, counted in the unsigned type: one more than the largest
  // value fits for a negative number.
  using Magnitude = std::make_unsigned_t<Int>;
  const Magnitude limit = negative ? Magnitude(std::numeric_limits<Int>::max()) + 1
                                   : Magnitude(std::numeric_limits<Int>::max());
  Magnitude value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<Magnitude>(c - '0');
    // Asks whether value * 10 + digit would pass the limit without computing it, so the test
    // cannot overflow. For 32 bits, 214748364 may take a further 7 but an 8 only after a minus
    // sign.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Negating in the unsigned type also reaches the smallest value, whose magnitude 2147483648 does
  // not fit a signed 32-bit number.
  return negative ? static_cast<Int>(Magnitude(0) - value) : static_cast<Int>(value);
}

}  // namespace

std::optional<std::int32_t> parse_int32(std::string_view text) { return parse_signed<std::int32_t>(text); }

std::optional<std::int64_t> parse_int64(std::string_view text) { return parse_signed<std::int64_t>(text); }

std::optional<Date> parse_date_text(std::string_view text) {
  text = trim(text);
  std::vector<std::string_view> pieces;
  // Splits at dots or slashes and stops at the third piece, so "3/14/2024" and "3. 14. 2024" read
  // alike. What follows a third separator is ignored.
  while (pieces.size() < 3) {
    const std::size_t cut = text.find_first_of("./");
    pieces.push_back(trim(text.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  if (pieces.size() < 3) return std::nullopt;
  const auto month = parse_int32(pieces[0]);
  const auto day = parse_int32(pieces[1]);
  const auto year = parse_int32(pieces[2]);
  // Both numbers are known to be positive before the casts below, where a negative one would wrap
  // to a large unsigned value.
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  const auto m = static_cast<std::uint32_t>(*month);
  const auto d = static_cast<std::uint32_t>(*day);
  if (d > month_length(*year, m)) return std::nullopt;
  return Date{*year, m, d};
}

std::string month_title(std::int32_t year, std::uint32_t month) {
  const std::string_view name = month >= 1 && month <= 12 ? MONTH_NAMES[month - 1] : std::string_view();
  return std::string(name) + " " + std::to_string(year);
}

std::uint32_t first_weekday(std::int32_t year, std::uint32_t month) {
  static constexpr std::int64_t kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, which puts a leap day at the end of the
  // counted year. For March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and the remainder
  // 5 is a Friday.
  const std::int64_t y = month < 3 ? std::int64_t{year} - 1 : year;
  const std::int64_t t = month >= 1 && month <= 12 ? kOffsets[month - 1] : 0;
  std::int64_t w = (y + y / 4 - y / 100 + y / 400 + t + 1) % 7;
  // The remainder of a negative sum is negative in C++, so it is moved back into 0 to 6.
  if (w < 0) w += 7;
  return static_cast<std::uint32_t>(w);
}

// Row 0 is left for the weekday names. 10 March 2024 has slot 9 + 5 = 14, which is column 0 of row
// 2.
GridCell day_cell(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  const std::uint32_t slot = day - 1 + first_weekday(year, month);
  return {slot % 7, slot / 7 + 1};
}

YearMonth step_month(std::int32_t year, std::uint32_t month, std::int32_t step) {
  const std::int64_t m0 = std::int64_t{month} + step - 1;
  std::int64_t years = m0 / 12;
  std::int64_t rest = m0 % 12;
  // Division rounds towards zero, so a negative remainder borrows a year: January 2024 with step
  // -1 gives -1, which becomes 11 and one year less, December 2023.
  if (rest < 0) {
    rest += 12;
    years -= 1;
  }
  return {static_cast<std::int32_t>(year + years), static_cast<std::uint32_t>(rest + 1)};
}

Date civil_from_days(std::int64_t days) {
  // Eras of 146097 days counted from 0000-03-01.
  const std::int64_t z = days + 719468;
  // Taking off 146096 first makes the division round down for days before the first era.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Removes the leap days passed so far, so that dividing by 365 gives the year within the era, 0
  // to 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March, where each run of five months has 153 days. Day 0 of the epoch
  // has doy 306, so mp is 10, the day 1 and the month January.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year: 369 + 1600 + 1 = 1970.
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<std::int32_t>(year), static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day)};
}

Date today() {
  const auto since_epoch = dori::clock::wall_now().time_since_epoch();
  const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock before the epoch reads as 1970-01-01.
  return civil_from_days(seconds < 0 ? 0 : seconds / 86400);
}

}  // namespace dori_ui::pickers
