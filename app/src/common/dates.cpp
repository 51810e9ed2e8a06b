/*
 * Turns milliseconds since the epoch into local calendar time and English text. The conversion and
 * its range check sit in one function, and the formatter fills a small strftime-like pattern from
 * its result. Names come from fixed tables, so the process locale does not change them.
 */
#include "dori/launcher/common/dates.hpp"

#include <array>
#include <chrono>
#include <cstdio>

namespace dori_launcher::dates {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};

constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                        "Thursday", "Friday", "Saturday"};

std::string two_digits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::optional<std::tm> local_time(std::int64_t millis) {
  std::int64_t seconds = millis / 1000;
  // Division truncates toward zero, so a negative remainder moves down one second: -1 ms gives 0,
  // then -1, while -1000 ms stays at -1.
  if (millis % 1000 < 0) --seconds;
  const auto converted = static_cast<std::time_t>(seconds);
  std::tm out{};
  if (::localtime_r(&converted, &out) == nullptr) return std::nullopt;
  // Widened before the addition, since tm_year near the top of int would overflow.
  const long long year = static_cast<long long>(out.tm_year) + 1900;
  if (year < static_cast<int>(std::chrono::year::min()) || year > static_cast<int>(std::chrono::year::max())) {
    return std::nullopt;
  }
  return out;
}

// Zero-based, and any int wraps into the table: 12 is January again, -1 becomes 11, December.
std::string_view month_name(int month) { return kMonths[static_cast<std::size_t>(((month % 12) + 12) % 12)]; }

std::string_view month_abbreviation(int month) { return month_name(month).substr(0, 3); }

std::string_view weekday_name(int weekday) { return kWeekdays[static_cast<std::size_t>(((weekday % 7) + 7) % 7)]; }

std::string format_local(std::int64_t millis, std::string_view pattern) {
  const std::optional<std::tm> local = local_time(millis);
  if (!local) return "";
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A "%" that ends the pattern has no letter to read and is copied as text.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char next = pattern[++i];
    switch (next) {
      case 'B': out += month_name(local->tm_mon); break;
      case 'b': out += month_abbreviation(local->tm_mon); break;
      case 'Y': out += std::to_string(static_cast<long long>(local->tm_year) + 1900); break;
      case 'd': out += two_digits(local->tm_mday); break;
      case 'H': out += two_digits(local->tm_hour); break;
      case 'M': out += two_digits(local->tm_min); break;
      case '%': out += '%'; break;
      case '-':
        // "%-d" drops the padding: the fifth is "5", where "%d" gives "05".
        if (i + 1 < pattern.size() && pattern[i + 1] == 'd') {
          ++i;
          out += std::to_string(local->tm_mday);
          break;
        }
        [[fallthrough]];
      default:
        out += '%';
        out += next;
    }
  }
  return out;
}

}  // namespace dori_launcher::dates
