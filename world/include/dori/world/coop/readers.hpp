#pragma once
// Reading the members of received party messages: array elements as
// integers or numbers, values as arrays or objects, area names, and player
// ids without their dashes. Each failure is the message text the handler
// passes on ("short array", "not a number: {}", "not an array: {}",
// "not an object: {}", "out of range: {}").
//
// A peer's number is read through one checked reader before it makes
// anything: a number is finite and within a bound, an integer (a fraction
// cut toward zero, beyond the 64-bit range saturated, as Java's (long)
// cast) within the range of the type it becomes. Anything else refuses
// the message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dori/world/gson.hpp"
#include "dori/world/world_game/level.hpp"

namespace dori_world::coop {

// The farthest from column 0 (and row 0) a peer's position may lie, in
// tiles: a tile change beyond 99,999,999 changes nothing, and no player
// walks this far.
inline constexpr double kWorldReach = 100'000'000;

// The range of the integer types a peer's integers become.
struct IntRange {
  std::int64_t low;
  std::int64_t high;
};
inline constexpr IntRange kInt32{INT32_MIN, INT32_MAX};
inline constexpr IntRange kUint32{0, UINT32_MAX};
inline constexpr IntRange kInt64{INT64_MIN, INT64_MAX};

// The value as a finite number within [-limit, limit].
gson::Checked<double> number_within(const gson::Value& value, double limit);
// The value as an integer within the range.
gson::Checked<std::int64_t> integer_within(const gson::Value& value, IntRange range);
// The same for a member ("missing member {}") and an array element
// ("short array").
gson::Checked<double> number_member(const gson::JsonObject& object, std::string_view name, double limit);
gson::Checked<std::int64_t> integer_member(const gson::JsonObject& object, std::string_view name, IntRange range);
gson::Checked<double> number_element(const gson::Array& values, std::size_t place, double limit);
gson::Checked<std::int64_t> integer_element(const gson::Array& values, std::size_t place, IntRange range);

// The text without any '-'.
std::string strip_dashes(std::string_view text);

// Element `place` read as an integer (a fraction cut toward zero).
gson::Checked<std::int64_t> int_at(const gson::Array& values, std::size_t place);
// Element `place` read as a number.
gson::Checked<double> number_at(const gson::Array& values, std::size_t place);
gson::Checked<const gson::Array*> as_array(const gson::Value& value);
gson::Checked<const gson::JsonObject*> as_object(const gson::Value& value);

// Whether the text is exactly the name of the area ("world", "dungeon{}").
bool same_area_name(const world_game::Level& level, std::string_view text);
// The member's text as the area it is exactly the name of ("no such
// level" for any other text): a peer's area is stored and sent on only in
// the form the game writes it.
gson::Checked<world_game::Level> area_member(const gson::JsonObject& object, std::string_view name);

}  // namespace dori_world::coop
