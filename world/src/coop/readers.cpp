#include "dori/world/coop/readers.hpp"

#include "dori/world/world_game/world_game.hpp"

namespace dori_world::coop {

std::string strip_dashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '-') out += c;
  }
  return out;
}

gson::Checked<std::int64_t> int_at(const gson::Array& values, std::size_t place) {
  if (place >= values.size()) return std::string("short array");
  return values[place].as_long();
}

gson::Checked<double> number_at(const gson::Array& values, std::size_t place) {
  if (place >= values.size()) return std::string("short array");
  return values[place].as_number();
}

gson::Checked<const gson::Array*> as_array(const gson::Value& value) {
  if (const gson::Array* a = value.as<gson::Array>()) return a;
  return "not an array: " + value.debug();
}

gson::Checked<const gson::JsonObject*> as_object(const gson::Value& value) {
  if (const gson::JsonObject* o = value.as<gson::JsonObject>()) return o;
  return "not an object: " + value.debug();
}

bool same_area_name(const world_game::Level& level, std::string_view text) { return world_game::level_name(level) == text; }

}  // namespace dori_world::coop
