/*
 * Reads loosely typed JSON values as strings or integers, and writes JSON values out as request
 * bodies. The readers return an empty result instead of throwing when a field is missing or has an
 * unsuitable type, and the get_ functions are the as_ functions with a key lookup in front. On the
 * writing side, json_body runs the recursive write_value and then escapes two line separators.
 * float_text serves both directions, so a number reads the same as text and in a body.
 */
#include "dori/net/json.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "dori/clock.hpp"
#include "dori/core/gson.hpp"
#include "dori/utf8.hpp"

namespace dori_net::json {

// Scalars convert to text: 12 gives "12", 12.0 gives "12.0" and true gives "true". Null, arrays
// and objects give nothing, though a non-finite float gives the text "null".
std::optional<std::string> as_string(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return value.get<std::string>();
    case Json::value_t::boolean: return value.get<bool>() ? std::string("true") : std::string("false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return value.dump();
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      return std::isfinite(d) ? float_text(d) : std::string("null");
    }
    default: return std::nullopt;
  }
}

// Takes the shortest digits that read back as the same double and places the decimal point itself.
// The value must be finite, which as_string and write_value check first, because the parsing below
// relies on an exponent being there.
std::string float_text(double value) {
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));  // "-1.25e+21"
  std::string out;
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  const auto e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view exponent_text = text.substr(e + 1);
  // from_chars accepts a leading "-" but not a "+".
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  // 10^(point - 1) <= |value| < 10^point
  const int length = static_cast<int>(digits.size());
  // For 12.5 the text is "1.25e+01": digits "125", exponent 1, point 2, meaning two digits stand
  // before the decimal point.
  const int point = exponent + 1;
  // A whole number is padded with zeros: 1500 has digits "15" and point 4, giving "1500.0".
  if (point >= length && point <= 16) {
    out += digits + std::string(static_cast<std::size_t>(point - length), '0') + ".0";
  } else if (point > 0 && point <= 16) {
    // The point falls inside the digits: "125" with point 2 gives "12.5".
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    // Small fractions get leading zeros: 0.00125 has point -2, giving "0." + "00" + "125".
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else {
    // Everything else keeps an exponent: -1.25e21 has point 22 and becomes "-1.25e21", and
    // 0.000001 has point -5 and becomes "1e-6".
    out += digits.substr(0, 1);
    if (length > 1) out += "." + digits.substr(1);
    out += "e" + std::to_string(point - 1);
  }
  return out;
}

std::optional<std::string> get_string(const Json& value, std::string_view key) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find(key);
  if (it == value.end()) return std::nullopt;
  return as_string(*it);
}

namespace {

// Casting NaN or an out-of-range double to an integer is undefined behaviour, so those cases are
// settled before the cast.
std::int64_t saturate(double d) {
  if (std::isnan(d)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (d >= kLimit) return std::numeric_limits<std::int64_t>::max();
  // Strictly less, because -2^63 itself fits in the type.
  if (d < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);  // truncates toward zero
}

// Unlike the float path, a number too large for 64 bits gives nothing rather than the nearest
// limit.
std::optional<std::int64_t> parse_decimal(std::string_view text) {
  // An optional sign, then digits only.
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // Refuses a second sign. Without this, "+-5" would lose its plus below and parse as -5.
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t out = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return out;
}

}  // namespace

// Floats lose their fraction, so 2.9 gives 2 and -2.9 gives -2, whereas the string "2.5" gives
// nothing because strings must be whole decimals.
std::optional<std::int64_t> as_i64(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer: return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
      return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: return saturate(value.get<double>());
    case Json::value_t::string: return parse_decimal(value.get_ref<const std::string&>());
    default: return std::nullopt;
  }
}

std::optional<std::int64_t> get_i64(const Json& value, std::string_view key) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find(key);
  if (it == value.end()) return std::nullopt;
  return as_i64(*it);
}

// Stricter than get_string: a number or boolean under the key is not turned into text.
std::optional<std::string> string_field(std::string_view body, std::string_view key) {
  Json parsed;
  if (!dori_core::gson::parse_strict(body, parsed) || !parsed.is_object()) return std::nullopt;
  auto it = parsed.find(key);
  if (it == parsed.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace dori_net::json

namespace dori_net::http {

namespace {

// Returns false for invalid UTF-8, before anything is appended.
bool write_string(std::string_view text, std::string& out) {
  if (!dori::utf8::valid(text)) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return true;
}

// On false, out may hold half a value, so the caller must discard it. One bad string or key deep
// inside fails the entire document.
bool write_value(const dori_core::Json& value, std::string& out) {
  using dori_core::Json;
  switch (value.type()) {
    case Json::value_t::null: out += "null"; return true;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: out += value.dump(); return true;
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      out += std::isfinite(d) ? json::float_text(d) : "null";
      return true;
    }
    case Json::value_t::string: return write_string(value.get_ref<const std::string&>(), out);
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        if (!write_value(element, out)) return false;
      }
      out += ']';
      return true;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        if (!write_string(key, out)) return false;
        out += ':';
        if (!write_value(member, out)) return false;
      }
      out += '}';
      return true;
    }
    default: return false;
  }
}

}  // namespace

std::string json_body(const dori_core::Json& value) {
  std::string text;
  text.reserve(128);
  // A value that cannot be written becomes the body "null" as a whole, not a partial document.
  if (!write_value(value, text)) return "null";
  // U+2028 and U+2029 occur only inside strings: escaping them keeps the text
  // valid JSON of the same meaning.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both separators are three bytes in UTF-8, E2 80 A8 and E2 80 A9. The extra step of two
    // below, plus the loop's own, skips all three.
    if (text.compare(i, 2, "\xE2\x80") == 0 && i + 2 < text.size() &&
        (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace dori_net::http

namespace dori_net::time {

std::int64_t now_millis() { return dori::clock::now_millis(); }

}  // namespace dori_net::time
