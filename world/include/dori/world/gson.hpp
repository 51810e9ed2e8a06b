#pragma once
// The arcade's JSON: a tree of values whose numbers stay text, a reader of
// documents whose top level is an object, a compact writer, and numbers in
// the forms of Java's Integer, Long, Float and Double toString. The save
// file, the relay's lines and the party messages all go through it.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dori/expected.hpp"

namespace dori_world::gson {

class Value;
struct Member;
using Array = std::vector<Value>;

// A result or the failure's message text.
template <class T>
using Checked = dori::Expected<T, std::string>;

// Members in the order they were first added or read; a name at most once.
// Names compare byte for byte; lookups scan from the first member.
class JsonObject {
 public:
  JsonObject();
  ~JsonObject();
  JsonObject(JsonObject&&) noexcept;
  JsonObject& operator=(JsonObject&&) noexcept;
  // Copies are made on purpose only (deep_clone).
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  // Each setter replaces the value of a member of that name in place, else
  // appends the member.
  void set(std::string_view name, Value value);
  void add_str(std::string_view name, std::string_view text);
  // The same, taking the text over.
  void add_string(std::string_view name, std::string text);
  void add_bool(std::string_view name, bool value);
  void add_int(std::string_view name, std::int32_t value);
  void add_long(std::string_view name, std::int64_t value);
  void add_usize(std::string_view name, std::uint64_t value);
  void add_double(std::string_view name, double value);
  void add_float(std::string_view name, float value);
  void add_array(std::string_view name, Array values);

  const std::vector<Member>& members() const { return members_; }
  // The member's value, or null when there is none.
  const Value* get(std::string_view name) const;
  bool has(std::string_view name) const { return get(name) != nullptr; }

  // Each fails with "missing member {name}" when the member is not there.
  // A Str, or a Num's text.
  Checked<std::string_view> get_str(std::string_view name) const;
  // A Bool; a Str is true exactly when it reads "true" in any case.
  Checked<bool> get_bool(std::string_view name) const;
  Checked<const Array*> get_array(std::string_view name) const;
  Checked<const JsonObject*> get_object(std::string_view name) const;
  // A Num or Str whose text is a float literal.
  Checked<double> get_number(std::string_view name) const;
  // Value::as_long of the member; get_int keeps its low 32 bits.
  Checked<std::int64_t> get_long(std::string_view name) const;
  Checked<std::int32_t> get_int(std::string_view name) const;

  JsonObject deep_clone() const;
  // An object of members whose names are distinct (the reader's).
  static JsonObject from_members(std::vector<Member> members);

 private:
  std::vector<Member>::iterator find(std::string_view name);
  std::vector<Member> members_;
};

class Value {
 public:
  struct Null {};
  // A number's text, exactly as read or as formatted when set.
  struct Num {
    std::string text;
  };
  struct Str {
    std::string text;
  };
  using Data = std::variant<Null, bool, Num, Str, Array, JsonObject>;

  Value() = default;
  explicit Value(Data data) : data_(std::move(data)) {}
  Value(Value&&) noexcept = default;
  Value& operator=(Value&&) noexcept = default;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  static Value boolean(bool b) { return Value(Data(b)); }
  static Value number(std::string text) { return Value(Data(Num{std::move(text)})); }
  static Value string(std::string text) { return Value(Data(Str{std::move(text)})); }
  static Value array(Array values) { return Value(Data(std::move(values))); }
  static Value object(JsonObject object) { return Value(Data(std::move(object))); }

  const Data& data() const { return data_; }
  Data& data() { return data_; }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&data_);
  }

  // A Num or Str: its integer literal, else its float literal truncated
  // toward zero (NaN 0, saturated at the ends); "not a number: {}".
  Checked<std::int64_t> as_long() const;
  // A Num or Str whose text is a float literal; "not a number: {}".
  Checked<double> as_number() const;
  // An independent copy of an Array's elements (none for other values).
  Array clone_array() const;
  Value deep_clone() const;
  // The form error messages show: Num("1"), Array([Null, Bool(true)]), ...
  std::string debug() const;

 private:
  Data data_;
};

struct Member {
  std::string name;
  Value value;
};

// Reads a whole document whose top level is an object; the first error's
// message otherwise.
Checked<JsonObject> parse_object(std::string_view text);

// Compact text: no blank or line break anywhere.
void write_object(std::string& out, const JsonObject& object);
void write_value(std::string& out, const Value& value);
void write_string(std::string& out, std::string_view text);

// Integer.toString.
std::string int_to_string(std::int32_t value);
// Double.toString and Float.toString: the shortest digits that read back as
// the value, plain from 0.001 to below 10^7, else Java's scientific form;
// "NaN", "Infinity", "-Infinity".
std::string format_double(double value);
std::string format_float(float value);

}  // namespace dori_world::gson
