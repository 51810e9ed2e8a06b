#pragma once
// Dates as the player reads them: the machine's local time zone and English
// month and weekday names, whatever the process locale.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace dori_launcher::dates {

// The local calendar time of `millis` (ms since the epoch, whole seconds
// rounded towards minus infinity); none for a time the calendar cannot
// hold (a year outside -32767 to 32767).
std::optional<std::tm> local_time(std::int64_t millis);

// "January" to "December" and "Jan" to "Dec" for tm_mon 0 to 11 (other
// values wrap).
std::string_view month_name(int month);
std::string_view month_abbreviation(int month);
// "Sunday" to "Saturday" for tm_wday 0 to 6 (other values wrap).
std::string_view weekday_name(int weekday);

// The local time with a strftime-style pattern of %B, %b, %Y, %d, %-d, %H,
// %M and %% (any other character as it is), with English month names;
// empty for a time the calendar cannot hold.
std::string format_local(std::int64_t millis, std::string_view pattern);

}  // namespace dori_launcher::dates
