#pragma once
// Time stamps as texts.

#include <cstdint>
#include <string>

namespace dori_system::time {

// The current time in UTC as 2025-03-07T09:05:03.042Z; a clock before 1970
// gives 1970-01-01T00:00:00.000Z.
std::string utc_timestamp();
// The same for a time in milliseconds since 1970-01-01 UTC.
std::string utc_timestamp(std::int64_t epoch_millis);

}  // namespace dori_system::time
