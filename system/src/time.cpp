#include "dori/system/time.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "dori/clock.hpp"

namespace dori_system::time {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};

std::string two_digits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::string utc_timestamp(std::int64_t epoch_millis) {
  if (epoch_millis < 0) epoch_millis = 0;
  const std::time_t seconds = static_cast<std::time_t>(epoch_millis / 1000);
  std::tm tm{};
  ::gmtime_r(&seconds, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(epoch_millis % 1000));
  return text;
}

std::string utc_timestamp() { return utc_timestamp(dori::clock::now_millis()); }

std::optional<std::tm> local_time(std::int64_t epoch_millis) {
  std::int64_t seconds = epoch_millis / 1000;
  if (epoch_millis % 1000 < 0) --seconds;
  const auto converted = static_cast<std::time_t>(seconds);
  if (static_cast<std::int64_t>(converted) != seconds) return std::nullopt;
  std::tm out{};
  if (::localtime_r(&converted, &out) == nullptr) return std::nullopt;
  const long long year = static_cast<long long>(out.tm_year) + 1900;
  if (year < static_cast<int>(std::chrono::year::min()) || year > static_cast<int>(std::chrono::year::max())) {
    return std::nullopt;
  }
  return out;
}

std::string_view month_name(int month) { return kMonths[static_cast<std::size_t>(((month % 12) + 12) % 12)]; }

std::string_view month_abbreviation(int month) { return month_name(month).substr(0, 3); }

std::string format_local(std::int64_t epoch_millis, std::string_view pattern) {
  const std::optional<std::tm> local = local_time(epoch_millis);
  if (!local) return "";
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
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

}  // namespace dori_system::time
