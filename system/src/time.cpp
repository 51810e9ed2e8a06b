/*
 * Formats epoch milliseconds, given or read from the clock, as a UTC timestamp with three
 * millisecond digits; 1500 becomes 1970-01-01T00:00:01.500Z.
 */
#include "dori/system/time.hpp"

#include <cstdio>
#include <ctime>

#include "dori/clock.hpp"

namespace dori_system::time {

std::string utc_timestamp(std::int64_t epoch_millis) {
  // Clamping to the epoch keeps the remainder below from going negative, which would put a minus
  // sign into the milliseconds.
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

}  // namespace dori_system::time
