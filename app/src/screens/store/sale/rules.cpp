/*
 * Picks the sale out of the catalogue and works out its phase, its countdown and the day it
 * starts. current lets a sale through while its end lies ahead; is_live then tells the announced
 * phase from the running one, and target_of and countdown_text follow that choice. Times are in
 * milliseconds and the clock is read afresh on each call. start_day compares local calendar dates
 * instead, so a start shortly after midnight already reads as tomorrow.
 */
#include "dori/launcher/screens/store/sale/rules.hpp"

#include <cstdio>

#include "dori/clock.hpp"
#include "dori/launcher/common/dates.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"

namespace dori_launcher::screens::store::sale {
namespace {

namespace reply = coins::reply;


// Days since the epoch of the local calendar date, none when the calendar
// cannot hold the time.
std::optional<std::int64_t> local_day(std::int64_t millis) {
  const std::optional<std::tm> t = dates::local_time(millis);
  if (!t) return std::nullopt;
  // Days from civil (proleptic Gregorian), so that months and years of any
  // length count right.
  std::int64_t y = static_cast<std::int64_t>(t->tm_year) + 1900;
  const std::int64_t m = t->tm_mon + 1;
  // January and February count to the year before, so a leap day falls at the end of the shifted
  // year.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of a year that begins in March: 1 March gives 0, 1 January gives 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t->tm_mday - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1970, era is 4 and doe is 135080; 584388 + 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::int64_t now_ms() { return dori::clock::now_millis(); }

std::string two_digits(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
  return text;
}

std::optional<dori_core::Json> current(const dori_core::Json& catalog) {
  if (!catalog.is_object()) return std::nullopt;
  const auto it = catalog.find("sale");
  if (it == catalog.end() || !it->is_object()) return std::nullopt;
  // A sale whose end equals the present moment is already over.
  if (!(now_ms() < reply::integer(*it, "until"))) return std::nullopt;
  return *it;
}

bool is_live(const dori_core::Json& sale) {
  if (!sale.is_object()) return true;
  return reply::flag(sale, "active") || now_ms() >= reply::integer(sale, "from");
}

bool announced_active(const dori_core::Json& sale) { return reply::flag(sale, "active"); }

std::string format_countdown(std::int64_t ms) {
  // Time already past counts as zero. 90,061,000 ms makes s 90061: 1 day, then 01, 01 and 01.
  const std::int64_t s = ms / 1000 < 0 ? 0 : ms / 1000;
  const std::string days = ms >= kDayMs ? std::to_string(s / 86400) + "d " : "";
  return days + two_digits((s / 3600) % 24) + ":" + two_digits((s / 60) % 60) + ":" + two_digits(s % 60);
}

std::int64_t target_of(const dori_core::Json& sale) {
  return reply::integer(sale, is_live(sale) ? "until" : "from");
}

std::string countdown_text(const dori_core::Json& sale) {
  const std::int64_t left = target_of(sale) - now_ms();
  return (is_live(sale) ? "ENDS IN " : "IN ") + format_countdown(left);
}

std::string start_day(std::int64_t from_ms, std::int64_t now) {
  const std::optional<std::int64_t> start = local_day(from_ms);
  const std::optional<std::int64_t> today = local_day(now);
  if (!start || !today || *start <= *today) return "today";
  if (*start == *today + 1) return "tomorrow";
  // The dereference holds because start was set from the same from_ms.
  return std::string(dates::weekday_name(dates::local_time(from_ms)->tm_wday));
}

std::filesystem::path seen_path(const std::filesystem::path& data_dir) {
  return data_dir / "config" / "sales-seen.txt";
}

bool seen_in(std::string_view file_text, std::string_view id) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = file_text.find('\n', start);
    const std::string_view piece =
        file_text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Whole lines are compared, so "12" does not match a line "123".
    if (piece == id) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

}  // namespace dori_launcher::screens::store::sale
