/*
 * Converts epoch milliseconds to local calendar time, with nothing returned when the system can't
 * convert them, and names months in English whatever the locale.
 */
#include "dori/launcher/dates.hpp"

#include <array>

namespace dori_launcher::dates {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::optional<std::tm> local_time(std::int64_t millis) {
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm out{};
  if (::localtime_r(&seconds, &out) == nullptr) return std::nullopt;
  return out;
}

std::string_view month_abbreviation(int month) {
  // Wraps any int into 0 to 11: 12 gives Jan, -1 gives Dec.
  return kMonths[static_cast<std::size_t>(((month % 12) + 12) % 12)];
}

}  // namespace dori_launcher::dates
