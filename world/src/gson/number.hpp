#pragma once
// The number texts the arcade's JSON accepts.

#include <cstdint>
#include <optional>
#include <string_view>

namespace dori_world::gson {

// An optional + or -, then inf, infinity or nan in any case, or a decimal
// mantissa (digits with an optional point, a digit on at least one side)
// with an optional exponent: the nearest double, out-of-range magnitudes
// infinity or zero. No hexadecimal forms or digit separators.
std::optional<double> float_literal(std::string_view text);
// The same form, without reading the value.
bool is_float_literal(std::string_view text);
// An optional + or -, then one or more decimal digits, within 64 bits.
std::optional<std::int64_t> integer_literal(std::string_view text);

}  // namespace dori_world::gson
