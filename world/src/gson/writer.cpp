/*
 * Appends a value tree to a string as compact JSON and turns numbers into text. write_value and
 * write_object call each other down the tree, while string quoting and the digits of finite
 * numbers come from dori_core::gson. The text already in out is kept, so callers can build around
 * it.
 */
#include <cmath>

#include "dori/core/gson.hpp"
#include "dori/world/gson.hpp"

namespace dori_world::gson {

void write_string(std::string& out, std::string_view text) { dori_core::gson::write_string(out, text); }

void write_object(std::string& out, const JsonObject& object) {
  out += '{';
  bool first = true;
  // Members come out in their stored order.
  for (const Member& m : object.members()) {
    if (!first) out += ',';
    first = false;
    write_string(out, m.name);
    out += ':';
    write_value(out, m.value);
  }
  out += '}';
}

void write_value(std::string& out, const Value& value) {
  struct Visit {
    std::string& out;
    void operator()(const Value::Null&) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    // Written unquoted and unchanged, so a stored NaN or -Infinity comes out bare; parse_token
    // accepts both when reading.
    void operator()(const Value::Num& n) const { out += n.text; }
    void operator()(const Value::Str& s) const { write_string(out, s.text); }
    void operator()(const Array& a) const {
      out += '[';
      bool first = true;
      for (const Value& v : a) {
        if (!first) out += ',';
        first = false;
        write_value(out, v);
      }
      out += ']';
    }
    void operator()(const JsonObject& o) const { write_object(out, o); }
  };
  std::visit(Visit{out}, value.data());
}

std::string int_to_string(std::int32_t value) { return std::to_string(value); }

namespace {

// Java's names of the values without digits; none for finite values.
const char* non_finite(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return nullptr;
}

}  // namespace

std::string format_double(double value) {
  if (const char* name = non_finite(value)) return name;
  return dori_core::gson::double_text(value);
}

std::string format_float(float value) {
  // Widening to double keeps NaN and the infinities. The digits are made from the float itself,
  // since 0.1f widened would show as 0.10000000149011612.
  if (const char* name = non_finite(value)) return name;
  return dori_core::gson::float_text(value);
}

}  // namespace dori_world::gson
