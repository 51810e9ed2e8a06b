#pragma once
// What the cosmetics files share: their indented text form and the number
// conversions between JSON values and the kinds' fields.

#include <cstdint>
#include <optional>
#include <string>

#include "dori/core/json.hpp"

namespace dori_core::data::json {

// A copy without the object members that hold null, at every depth (null
// array elements stay).
Json without_nulls(const Json& value);

// The indented text of the equip files: `without_nulls`, then the file form
// of gson::to_file_text (two-space indent, & ' < = > U+2028 U+2029 escaped).
std::string pretty_text(const Json& value);

// The float as a JSON number printed with its own shortest digits (0.1f is
// written 0.1); NaN and the infinities give null.
Json from_f32(float value);

// An integer as it is; any other number truncated toward zero and held at
// the 64-bit ends (NaN gives 0); a string trimmed and read as a decimal
// floating-point literal, then the same. Nothing for null, booleans,
// containers and strings that are no number.
std::optional<std::int64_t> as_i64(const Json& value);

// The flag rule of loosely typed files: JSON true, or a string equal to
// "true" ignoring ASCII case.
bool is_true(const Json& value);

// A decimal floating-point literal as the kinds write them by hand: an
// optional sign, digits with an optional point and exponent, or "inf",
// "infinity" and "nan" in any letter case. Nothing for anything else.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace dori_core::data::json
