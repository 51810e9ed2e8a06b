#pragma once
// JSON helpers of the service clients: values read by key, loosely typed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"

namespace dori_net::json {

using dori_core::Json;

// A string as it is, a boolean as "true"/"false", a number as its JSON text
// (a float as float_text writes it); nothing for null, arrays and objects.
std::optional<std::string> as_string(const Json& value);
// as_string of the key's value in an object; nothing when not an object or missing.
std::optional<std::string> get_string(const Json& value, std::string_view key);
// An integer as it is; a fraction cut toward zero and saturated (NaN gives 0);
// a string holding a decimal integer parsed; nothing otherwise.
std::optional<std::int64_t> as_i64(const Json& value);
// as_i64 of the key's value in an object; nothing when not an object or missing.
std::optional<std::int64_t> get_i64(const Json& value, std::string_view key);
// The shortest decimal text that reads back as `value`, in the service's JSON
// form: 1.0, 0.1, 12.5, 1e21, 1.5e-7. `value` must be finite.
std::string float_text(double value);
// Parses `body` as a JSON object and gives the key's value when it is a string.
std::optional<std::string> string_field(std::string_view body, std::string_view key);

}  // namespace dori_net::json

namespace dori_net::http {

// The compact JSON text of every body and note the service client writes:
// no white space, keys in insertion order, floats as json::float_text
// (null when not finite), U+2028 and U+2029 escaped; "null" when the value
// holds text that is not UTF-8.
std::string json_body(const dori_core::Json& value);

}  // namespace dori_net::http

namespace dori_net::time {

// Wall-clock milliseconds since 1970-01-01 UTC.
std::int64_t now_millis();

}  // namespace dori_net::time
