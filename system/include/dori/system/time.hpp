#pragma once
// Time stamps as texts, and local dates as the pages show them: English
// month names whatever the process locale.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace dori_system::time {

// The current time in UTC as 2025-03-07T09:05:03.042Z; a clock before 1970
// gives 1970-01-01T00:00:00.000Z.
std::string utc_timestamp();
// The same for a time in milliseconds since 1970-01-01 UTC.
std::string utc_timestamp(std::int64_t epoch_millis);

// The local calendar time of milliseconds since 1970 (whole seconds rounded
// towards minus infinity); none when the system cannot convert it or the
// year lies outside the calendar's -32767 to 32767.
std::optional<std::tm> local_time(std::int64_t epoch_millis);

// "January" ... "December" and "Jan" ... "Dec" for months 0 to 11.
std::string_view month_name(int month);
std::string_view month_abbreviation(int month);

// The local time formatted with a strftime-style pattern of %B, %b, %Y,
// %d, %-d, %H, %M and %% (any other character as it is), with English
// month names; empty when the time cannot be converted.
std::string format_local(std::int64_t epoch_millis, std::string_view pattern);

}  // namespace dori_system::time
