/*
 * Turns whole amounts into display text, in full with commas or shortened to thousands with a "k".
 */
#include "dori/launcher/screens/store/format.hpp"

#include "dori/core/files/text.hpp"

namespace dori_launcher::screens::store {

std::string format_thousands(std::int64_t value) {
  // The magnitude as unsigned: the most negative value has one too.
  const std::uint64_t magnitude =
      value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string out = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1 and
    // i = 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::optional<std::string> thousands_short(std::int64_t value) {
  // Negative amounts end here too, so short_amount() writes them out as plain digits.
  if (value < 10000) return std::nullopt;
  return dori_core::files::format_decimal(static_cast<double>(value) / 1000.0, 1) + "k";
}

}  // namespace dori_launcher::screens::store

namespace dori_launcher::screens::store::rewards_strip {

std::string short_amount(std::int64_t value) { return thousands_short(value).value_or(std::to_string(value)); }

}  // namespace dori_launcher::screens::store::rewards_strip
