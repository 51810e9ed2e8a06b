/*
 * Converts RFC 3339 times and file modification times to milliseconds since 1970, and reads the
 * system's names from uname. The time parser moves one position through the text with digits and
 * take, checks the ranges, then counts days with days_from_civil. Unusable input gives nullopt,
 * while the uname functions fall back to a fixed text.
 */
#include "dori/system/platform.hpp"

#include <sys/stat.h>
#include <sys/utsname.h>

namespace dori_system::platform {

namespace {

// Reads a run of at least one digit at `at` (at most 9, so it fits).
std::optional<std::int64_t> digits(std::string_view s, std::size_t& at) {
  const std::size_t start = at;
  std::int64_t value = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 9) value = value * 10 + (s[at++] - '0');
  // A tenth digit makes the whole number invalid instead of being left for the next step.
  if (at == start || (at < s.size() && s[at] >= '0' && s[at] <= '9')) return std::nullopt;
  return value;
}

// Moves on only when the character matches, so an optional part such as the fraction can be tried
// without losing the position.
bool take(std::string_view s, std::size_t& at, char c) {
  if (at >= s.size() || s[at] != c) return false;
  ++at;
  return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Check with 1970-01-01: year 1969 gives era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080
  // - 719468 is 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<std::int64_t> parse_rfc3339_millis(std::string_view text) {
  const std::size_t t = text.find_first_of("Tt");
  if (t == std::string_view::npos) return std::nullopt;
  const std::string_view date = text.substr(0, t);
  const std::string_view time = text.substr(t + 1);

  std::size_t at = 0;
  std::int64_t sign = 1;
  if (!date.empty() && (date[0] == '+' || date[0] == '-')) sign = date[at++] == '-' ? -1 : 1;
  const auto year = digits(date, at);
  if (!year || !take(date, at, '-')) return std::nullopt;
  const auto month = digits(date, at);
  if (!month || !take(date, at, '-')) return std::nullopt;
  const auto day = digits(date, at);
  if (!day || at != date.size()) return std::nullopt;

  at = 0;
  const auto hour = digits(time, at);
  if (!hour || !take(time, at, ':')) return std::nullopt;
  const auto minute = digits(time, at);
  if (!minute || !take(time, at, ':')) return std::nullopt;
  const auto second = digits(time, at);
  if (!second) return std::nullopt;
  std::int64_t millis = 0;
  if (take(time, at, '.')) {
    const std::size_t start = at;
    // The scale runs 100, 10, 1, 0, so digits after the third are accepted but add nothing: ".5"
    // gives 500 and ".1239" gives 123.
    for (std::int64_t scale = 100; at < time.size() && time[at] >= '0' && time[at] <= '9'; ++at, scale /= 10) {
      millis += (time[at] - '0') * scale;
    }
    if (at == start) return std::nullopt;
  }
  std::int64_t offset_minutes = 0;
  const std::string_view zone = time.substr(at);
  // A zone is required, and nothing may follow it: either Z or exactly the form +hh:mm or -hh:mm.
  if (zone != "Z" && zone != "z") {
    const auto digit = [&](std::size_t i) { return zone[i] >= '0' && zone[i] <= '9'; };
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !digit(1) || !digit(2) ||
        !digit(4) || !digit(5)) {
      return std::nullopt;
    }
    const int oh = (zone[1] - '0') * 10 + (zone[2] - '0');
    const int om = (zone[4] - '0') * 10 + (zone[5] - '0');
    offset_minutes = (oh * 60 + om) * (zone[0] == '-' ? -1 : 1);
  }
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  // The day is added to the first of the month, so 31 April is counted as 1 May.
  const std::int64_t days = days_from_civil(sign * *year, *month, 1) + (*day - 1);
  // Local time is ahead of UTC for a positive offset, hence the subtraction: 12:00 at +02:30
  // becomes 09:30 UTC.
  const std::int64_t seconds = days * 86'400 + *hour * 3600 + *minute * 60 + *second - offset_minutes * 60;
  return seconds * 1000 + millis;
}

// Follows symbolic links, so the time is that of the target.
std::optional<std::int64_t> modified_millis(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return modified_millis(st);
}

std::optional<std::int64_t> modified_millis(const struct stat& st) {
  // Times before 1970 count as unknown.
  if (st.st_mtim.tv_sec < 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

std::string os_version() {
  struct utsname names {};
  return ::uname(&names) == 0 ? names.release : "";
}

std::string machine() {
  struct utsname names {};
  return ::uname(&names) == 0 ? names.machine : "x86_64";
}

}  // namespace dori_system::platform
