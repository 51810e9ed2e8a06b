#pragma once
// The time-limited sale that the catalogue announces: which sale runs, when
// it counts as live, its countdown texts and the file of sales whose page
// already opened by itself.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"

namespace dori_launcher::screens::store::sale {

inline constexpr std::int64_t kDayMs = 86'400'000;

// The wall clock in ms since the epoch, 0 before it.
std::int64_t now_ms();

// A copy of the catalogue's "sale" object while now < its "until"; none for
// a sale without a whole "until", a sale that ended, or no sale object.
std::optional<dori_core::Json> current(const dori_core::Json& catalog);

// "active" true, or now at or past "from" (a sale without "from" is live); a
// value that is not an object counts as live.
bool is_live(const dori_core::Json& sale);

// Whether the page may open by itself for this sale: "active" is true.
bool announced_active(const dori_core::Json& sale);

// The number with at least two digits (a leading zero below 10).
std::string two_digits(std::int64_t value);

// "[{days}d ]HH:MM:SS" of a span; the day part from a full day on; a
// negative span reads 00:00:00.
std::string format_countdown(std::int64_t ms);

// "ENDS IN {}" with the time to "until" while live, else "IN {}" with the
// time to "from".
std::string countdown_text(const dori_core::Json& sale);

// "until" while the sale is live, else "from"; 0 when missing.
std::int64_t target_of(const dori_core::Json& sale);

// The local start day of `from_ms` as seen at `now`: "today" (also for an
// earlier day or a time the calendar cannot hold), "tomorrow", or the English
// weekday name.
std::string start_day(std::int64_t from_ms, std::int64_t now);

// config/sales-seen.txt in the data folder.
std::filesystem::path seen_path(const std::filesystem::path& data_dir);

// Whether a piece of the file's text, split at every LF, equals the id byte
// for byte (the piece after the last LF is the empty string).
bool seen_in(std::string_view file_text, std::string_view id);

}  // namespace dori_launcher::screens::store::sale
