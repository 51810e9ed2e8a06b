/*
 * Converts between JSON values and plain numbers, flags and file text, tolerating loosely typed
 * input. Integer reads go through as_i64, which sends strings to parse_decimal and holds
 * fractional results within the 64-bit range. On the way out, pretty_text drops null members
 * first, so setting a member to null removes it from the written file.
 */
#include "dori/core/data/json.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "dori/ascii.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::data::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Truncated toward zero, held at the 64-bit ends; NaN gives 0.
std::int64_t saturating_i64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is the first double past the range.
  constexpr double kLimit = 9223372036854775808.0;
  // The limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined. -2^63 itself fits, hence the strict comparison on the low side.
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

Json without_nulls(const Json& value) {
  Json out = value;
  record_io::drop_null_members(out);
  return out;
}

std::string pretty_text(const Json& value) { return gson::to_file_text(without_nulls(value)); }

// JSON has no infinity or NaN, so these become null, which pretty_text then leaves out as an
// object member.
Json from_f32(float value) {
  if (!std::isfinite(value)) return nullptr;
  return gson::float_value(value);
}

// "TRUE" counts as true, but strings are not trimmed and numbers never count, not even 1.
bool is_true(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  return value.is_string() && dori::ascii::equal_ignoring_case(value.get_ref<const std::string&>(), "true");
}

// The whole text must be one number: "5.", ".5" and "+1e3" pass, while ".", "1e", "0x10" and text
// with spaces give nullopt.
std::optional<double> parse_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    // The sign is taken off here because from_chars rejects a leading '+'. A second sign fails
    // below, since no digit follows directly.
    text.remove_prefix(1);
  }
  const auto signed_value = [negative](double v) { return negative ? -v : v; };
  if (dori::ascii::equal_ignoring_case(text, "inf") || dori::ascii::equal_ignoring_case(text, "infinity")) {
    return signed_value(std::numeric_limits<double>::infinity());
  }
  if (dori::ascii::equal_ignoring_case(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // digits [. digits] or . digits, then an optional exponent.
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == exponent_start) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out of range: from_chars leaves the value alone; the literal still means
  // a number too large (or too small) for a double.
  if (ec == std::errc::result_out_of_range) {
    // "1e999" gives infinity and "1e-999" gives 0; the sign of the exponent decides.
    const auto e = text.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && text.substr(e + 1).starts_with('-');
    return signed_value(tiny ? 0.0 : std::numeric_limits<double>::infinity());
  }
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return signed_value(value);
}

// Fractions are cut toward zero, so 3.9 gives 3 and " -2.5 " gives -2. Values past the range stop
// at its ends: the string "1e999" gives the largest 64-bit integer. Booleans, null, arrays and
// objects give nullopt.
std::optional<std::int64_t> as_i64(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer: return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      return u > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: return saturating_i64(value.get<double>());
    case Json::value_t::string: {
      const auto parsed = parse_decimal(unicode_space::trim(value.get_ref<const std::string&>()));
      if (!parsed) return std::nullopt;
      return saturating_i64(*parsed);
    }
    default: return std::nullopt;
  }
}

}  // namespace dori_core::data::json
