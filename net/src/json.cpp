#include "dori/net/json.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "dori/clock.hpp"
#include "dori/core/gson.hpp"

namespace dori_net::json {

std::optional<std::string> as_string(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return value.get<std::string>();
    case Json::value_t::boolean: return value.get<bool>() ? std::string("true") : std::string("false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.dump();
    default: return std::nullopt;
  }
}

std::optional<std::string> get_string(const Json& value, std::string_view key) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find(key);
  if (it == value.end()) return std::nullopt;
  return as_string(*it);
}

namespace {

std::int64_t saturate(double d) {
  if (std::isnan(d)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (d >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (d < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);  // truncates toward zero
}

std::optional<std::int64_t> parse_decimal(std::string_view text) {
  // An optional sign, then digits only.
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t out = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return out;
}

}  // namespace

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

std::optional<std::string> string_field(std::string_view body, std::string_view key) {
  Json parsed;
  if (!dori_core::gson::parse_strict(body, parsed) || !parsed.is_object()) return std::nullopt;
  auto it = parsed.find(key);
  if (it == parsed.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace dori_net::json

namespace dori_net::http {

std::string json_body(const dori_core::Json& value) { return dori_core::gson::to_json_string(value); }

}  // namespace dori_net::http

namespace dori_net::time {

std::int64_t now_millis() { return dori::clock::now_millis(); }

}  // namespace dori_net::time
