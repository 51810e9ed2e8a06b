#include "dori/world/coop/readers.hpp"

#include <cmath>

#include "dori/world/world_game/save.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::coop {
namespace {

std::string out_of_range(const gson::Value& value) {
  if (const auto* n = value.as<gson::Value::Num>()) return "out of range: " + n->text;
  if (const auto* s = value.as<gson::Value::Str>()) return "out of range: " + s->text;
  return "out of range: " + value.debug();
}

}  // namespace

gson::Checked<double> number_within(const gson::Value& value, double limit) {
  const auto n = value.as_number();
  if (!n) return n.error();
  if (!std::isfinite(*n) || std::abs(*n) > limit) return out_of_range(value);
  return *n;
}

gson::Checked<std::int64_t> integer_within(const gson::Value& value, IntRange range) {
  const auto n = value.as_long();
  if (!n) return n.error();
  if (*n < range.low || *n > range.high) return out_of_range(value);
  return *n;
}

gson::Checked<double> number_member(const gson::JsonObject& object, std::string_view name, double limit) {
  const gson::Value* v = object.get(name);
  if (v == nullptr) return "missing member " + std::string(name);
  return number_within(*v, limit);
}

gson::Checked<std::int64_t> integer_member(const gson::JsonObject& object, std::string_view name, IntRange range) {
  const gson::Value* v = object.get(name);
  if (v == nullptr) return "missing member " + std::string(name);
  return integer_within(*v, range);
}

gson::Checked<double> number_element(const gson::Array& values, std::size_t place, double limit) {
  if (place >= values.size()) return std::string("short array");
  return number_within(values[place], limit);
}

gson::Checked<std::int64_t> integer_element(const gson::Array& values, std::size_t place, IntRange range) {
  if (place >= values.size()) return std::string("short array");
  return integer_within(values[place], range);
}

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

gson::Checked<world_game::Level> area_member(const gson::JsonObject& object, std::string_view name) {
  const auto text = object.get_str(name);
  if (!text) return text.error();
  const std::optional<world_game::Level> level = world_game::parse_dungeon_key(*text);
  if (!level || !same_area_name(*level, *text)) return std::string("no such level");
  return *level;
}

}  // namespace dori_world::coop
