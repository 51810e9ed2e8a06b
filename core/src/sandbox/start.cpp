/*
 * Writes a start record as JSON text and reads it back with strict checks. Parsing builds the
 * whole document while a callback watches for repeated keys, then hands each value to a reader
 * picked by its position in the field table. Both an object with named members and an array of
 * four values in table order are accepted. The first problem met ends the parse with an error that
 * names it.
 */
#include <array>
#include <optional>

#include "dori/core/json.hpp"
#include "dori/core/sandbox/sandbox.hpp"

namespace dori_core::sandbox {

namespace {

// The order is part of the format: it fixes the positions in the array form and must match the
// cases in read_field.
constexpr std::array<const char*, 4> kFields = {"java", "args", "game_dir", "env"};

dori::Error invalid_type(const char* field, const Json& value, const char* expected) {
  return dori::Error(std::string("invalid type for `") + field + "`: " + value.type_name() + ", expected " + expected);
}

dori::Status read_text(const char* field, const Json& value, std::string& out) {
  if (!value.is_string()) return invalid_type(field, value, "a string");
  out = value.get<std::string>();
  return dori::ok();
}

dori::Status read_args(const Json& value, std::vector<std::string>& out) {
  if (!value.is_array()) return invalid_type("args", value, "an array of strings");
  out.clear();
  // Elements before a bad one are already in the output when this fails; parse_start then drops
  // the whole record.
  for (const Json& item : value) {
    if (!item.is_string()) return invalid_type("args", item, "a string");
    out.push_back(item.get<std::string>());
  }
  return dori::ok();
}

dori::Status read_env(const Json& value, std::map<std::string, std::string>& out) {
  if (!value.is_object()) return invalid_type("env", value, "an object of strings");
  out.clear();
  for (const auto& [name, item] : value.items()) {
    if (!item.is_string()) return invalid_type("env", item, "a string");
    out[name] = item.get<std::string>();
  }
  return dori::ok();
}

// Field i of kFields.
dori::Status read_field(std::size_t i, const Json& value, Start& start) {
  // Callers pass an index below 4, so the default case stands for index 3, the environment.
  switch (i) {
    case 0: return read_text(kFields[0], value, start.java);
    case 1: return read_args(value, start.args);
    case 2: return read_text(kFields[2], value, start.game_dir);
    default: return read_env(value, start.env);
  }
}

}  // namespace

std::string to_json(const Start& start) {
  Json env = Json::object();
  for (const auto& [name, value] : start.env) env[name] = value;
  const Json out = {{"java", start.java}, {"args", start.args}, {"game_dir", start.game_dir}, {"env", env}};
  // Compact output. Bytes that aren't valid UTF-8 are replaced, where the library's default
  // handler would throw.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

dori::Result<Start> parse_start(std::string_view text) {
  // A document keeps only the last of repeated keys, so the top level's keys
  // are watched while it is built.
  JsonKeysSeen seen;
  // Holds the first repeated top-level key only; repeats inside the environment object sit deeper
  // and are not recorded.
  std::optional<std::string> duplicate;
  const Json::parser_callback_t watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    // The tracker comes first in the condition so that it is given every event, nested ones
    // included. Keys of the outermost object arrive at depth 1.
    if (seen.again(event, parsed) && depth == 1 && !duplicate) duplicate = parsed.get<std::string>();
    return true;
  };
  auto parsed = parse_json(text, watch);

  Start start;
  // Checked before the parse result, so a repeated known field is reported even when the text
  // breaks further on. A repeated unknown key is let through.
  if (duplicate) {
    for (const char* field : kFields)
      if (*duplicate == field) return dori::Error("duplicate field `" + *duplicate + "`");
  }
  if (!parsed) return parsed.error();
  const Json& doc = *parsed;

  // The array form has no names: ["java", [], "dir", {}] fills the fields by position, and any
  // other length is refused.
  if (doc.is_array()) {
    if (doc.size() != kFields.size())
      return dori::Error("invalid length " + std::to_string(doc.size()) + ", expected an array of 4 values");
    for (std::size_t i = 0; i < kFields.size(); ++i)
      if (auto st = read_field(i, doc[i], start); !st) return st.error();
    return start;
  }
  if (!doc.is_object())
    return dori::Error(std::string("invalid type: ") + doc.type_name() + ", expected an object or an array");
  // Members in file order, as a streaming reader meets them; missing ones last.
  std::array<bool, kFields.size()> found{};
  for (const auto& [key, value] : doc.items()) {
    // A key that matches no field falls through this loop and is ignored.
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      if (key != kFields[i]) continue;
      if (auto st = read_field(i, value, start); !st) return st.error();
      found[i] = true;
    }
  }
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (!found[i]) return dori::Error(std::string("missing field `") + kFields[i] + "`");
  return start;
}

}  // namespace dori_core::sandbox
