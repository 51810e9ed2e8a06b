#pragma once
// Dates as the player reads them: the machine's local time zone and English
// month names, whatever the process locale.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace dori_launcher::dates {

// The local calendar time of `millis` (ms since the epoch); none for a time
// the calendar cannot hold.
std::optional<std::tm> local_time(std::int64_t millis);

// "Jan" to "Dec" for tm_mon 0 to 11 (other values wrap).
std::string_view month_abbreviation(int month);

}  // namespace dori_launcher::dates
