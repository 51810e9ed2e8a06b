#pragma once
// Reading the members of received party messages: array elements as
// integers or numbers, values as arrays or objects, area names, and player
// ids without their dashes. Each failure is the message text the handler
// passes on ("short array", "not a number: {}", "not an array: {}",
// "not an object: {}").

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dori/world/gson.hpp"
#include "dori/world/world_game/level.hpp"

namespace dori_world::coop {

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

}  // namespace dori_world::coop
