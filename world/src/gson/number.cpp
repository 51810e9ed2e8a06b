/*
 * Accepts or refuses number texts and reads the accepted ones. unsigned_float_form checks the
 * whole text by hand and strips the sign; is_float_literal stops there, while float_literal hands
 * the digits to std::from_chars and puts the sign back. An out-of-range result is settled by
 * magnitude_at_least_one, which relies on the form having been checked already. integer_literal
 * shares none of this and leaves the digits to from_chars.
 */
#include "gson/number.hpp"

#include <charconv>
#include <limits>

#include "dori/ascii.hpp"

namespace dori_world::gson {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits_from(std::string_view text, std::size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

// The decimal exponent of the first non-zero digit of a valid mantissa
// with exponent: whether an out-of-range value is an overflow.
bool magnitude_at_least_one(std::string_view text) {
  std::size_t i = 0;
  std::int64_t first = 0;  // the power of ten of the first non-zero digit
  bool found = false;
  const std::size_t int_end = digits_from(text, 0);
  for (; i < int_end; ++i) {
    if (text[i] != '0') {
      first = static_cast<std::int64_t>(int_end - i) - 1;
      found = true;
      break;
    }
  }
  i = int_end;
  if (!found && i < text.size() && text[i] == '.') {
    const std::size_t frac_end = digits_from(text, i + 1);
    for (std::size_t k = i + 1; k < frac_end; ++k) {
      if (text[k] != '0') {
        // For "0.001e5", i is 1 and k is 4, so first is -3; adding the exponent gives 2, so the
        // value is at least one.
        first = -static_cast<std::int64_t>(k - i);
        break;
      }
    }
  }
  std::int64_t exponent = 0;
  const std::size_t e = text.find_first_of("eE");
  if (e != std::string_view::npos) {
    std::size_t k = e + 1;
    const bool negative = text[k] == '-';
    if (text[k] == '+' || text[k] == '-') ++k;
    // Stopping at 100000 keeps a long run of exponent digits from overflowing: the result stays
    // below 1,000,000, already far beyond a double's range.
    for (; k < text.size() && exponent < 100000; ++k) exponent = exponent * 10 + (text[k] - '0');
    if (negative) exponent = -exponent;
  }
  return first + exponent >= 0;
}

}  // namespace

namespace {

// The text after an optional sign, when it has the form of a float literal.
std::optional<std::string_view> unsigned_float_form(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (dori::ascii::equal_ignoring_case(text, "inf") || dori::ascii::equal_ignoring_case(text, "infinity") ||
      dori::ascii::equal_ignoring_case(text, "nan")) {
    return text;
  }
  std::size_t i = digits_from(text, 0);
  // Digits on both sides of the point are counted together, so "5." and ".5" pass and a lone "."
  // is refused.
  std::size_t mantissa_digits = i;
  if (i < text.size() && text[i] == '.') {
    const std::size_t end = digits_from(text, i + 1);
    mantissa_digits += end - i - 1;
    i = end;
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t end = digits_from(text, i);
    if (end == i) return std::nullopt;
    i = end;
  }
  if (i != text.size()) return std::nullopt;
  return text;
}

}  // namespace

bool is_float_literal(std::string_view text) { return unsigned_float_form(text).has_value(); }

std::optional<double> float_literal(std::string_view text) {
  const std::optional<std::string_view> form = unsigned_float_form(text);
  if (!form) return std::nullopt;
  const double sign = text[0] == '-' ? -1.0 : 1.0;
  const std::string_view digits = *form;
  if (dori::ascii::equal_ignoring_case(digits, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (!digits.empty() && (digits[0] == 'i' || digits[0] == 'I')) return sign * std::numeric_limits<double>::infinity();
  double value = 0;
  // from_chars takes no leading plus, so it gets the text without its sign. When the result is out
  // of range it leaves value unchanged, and the text itself must tell overflow from underflow.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    value = magnitude_at_least_one(digits) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  // Multiplying, rather than testing for a negative value, also keeps the sign of zero: "-0" gives
  // -0.0.
  return sign * value;
}

std::optional<std::int64_t> integer_literal(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  std::int64_t value = 0;
  // from_chars stops at the first character it cannot use, so "12.5" ends at the point and is
  // refused here; Value::as_long then tries it as a float.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace dori_world::gson
