/*
 * Looks up, converts, copies and prints the values of a JSON tree. A typed getter first finds its
 * member, or fails with a missing-member message, and then checks the kind of value; failures
 * travel back as text inside Checked. Numbers are stored as text, so the add methods format them
 * and the numeric getters parse them on each call. Strings pass through the same number_text step,
 * which lets a quoted number be read as a number.
 */
#include <algorithm>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/debug_text.hpp"
#include "dori/java_cast.hpp"
#include "dori/world/gson.hpp"
#include "gson/number.hpp"

namespace dori_world::gson {

namespace {

void append_debug_text(std::string& out, std::string_view text) { out += dori::debug_quoted(text); }

void append_debug(std::string& out, const Value& value);

// Writes the name, brackets and commas for arrays and objects alike; the callback appends each
// item itself.
template <class List, class Each>
void append_list(std::string& out, const char* name, const List& list, Each each) {
  out += name;
  out += "([";
  bool first = true;
  for (const auto& item : list) {
    if (!first) out += ", ";
    first = false;
    each(item);
  }
  out += "])";
}

// Recurses through the lambdas for nested values: an array of true and null gives
// Array([Bool(true), Null]).
void append_debug(std::string& out, const Value& value) {
  struct Visit {
    std::string& out;
    void operator()(const Value::Null&) const { out += "Null"; }
    void operator()(bool b) const { out += b ? "Bool(true)" : "Bool(false)"; }
    void operator()(const Value::Num& n) const {
      out += "Num(";
      append_debug_text(out, n.text);
      out += ')';
    }
    void operator()(const Value::Str& s) const {
      out += "Str(";
      append_debug_text(out, s.text);
      out += ')';
    }
    void operator()(const Array& a) const {
      append_list(out, "Array", a, [this](const Value& v) { append_debug(out, v); });
    }
    void operator()(const JsonObject& o) const {
      append_list(out, "Object", o.members(), [this](const Member& m) {
        out += '(';
        append_debug_text(out, m.name);
        out += ", ";
        append_debug(out, m.value);
        out += ')';
      });
    }
  };
  std::visit(Visit{out}, value.data());
}

// The text of a Num or Str, else null.
const std::string* number_text(const Value& value) {
  // The pointer leads into the value's own text, so it is good only while that value lives
  // unchanged.
  if (const auto* n = value.as<Value::Num>()) return &n->text;
  if (const auto* s = value.as<Value::Str>()) return &s->text;
  return nullptr;
}

std::string failure(const char* what, const Value& value) { return what + value.debug(); }

}  // namespace

JsonObject::JsonObject() = default;
JsonObject::~JsonObject() = default;
JsonObject::JsonObject(JsonObject&&) noexcept = default;
JsonObject& JsonObject::operator=(JsonObject&&) noexcept = default;

// A linear scan that gives the first match, or the end of the members when there is none.
std::vector<Member>::iterator JsonObject::find(std::string_view name) {
  return std::find_if(members_.begin(), members_.end(), [name](const Member& m) { return m.name == name; });
}

// Replacing a value keeps the member's place, so the order of the written text does not change.
// The add methods all come through here, so adding an existing name replaces its value and never
// makes a second member.
void JsonObject::set(std::string_view name, Value value) {
  const auto it = find(name);
  if (it != members_.end()) {
    it->value = std::move(value);
  } else {
    members_.push_back(Member{std::string(name), std::move(value)});
  }
}

void JsonObject::add_str(std::string_view name, std::string_view text) { set(name, Value::string(std::string(text))); }
void JsonObject::add_string(std::string_view name, std::string text) { set(name, Value::string(std::move(text))); }
void JsonObject::add_bool(std::string_view name, bool value) { set(name, Value::boolean(value)); }
void JsonObject::add_int(std::string_view name, std::int32_t value) { set(name, Value::number(int_to_string(value))); }
void JsonObject::add_long(std::string_view name, std::int64_t value) { set(name, Value::number(std::to_string(value))); }
void JsonObject::add_usize(std::string_view name, std::uint64_t value) { set(name, Value::number(std::to_string(value))); }
// NaN and the infinities are stored as names such as NaN, still as a number and not a string.
void JsonObject::add_double(std::string_view name, double value) { set(name, Value::number(format_double(value))); }
void JsonObject::add_float(std::string_view name, float value) { set(name, Value::number(format_float(value))); }
void JsonObject::add_array(std::string_view name, Array values) { set(name, Value::array(std::move(values))); }

const Value* JsonObject::get(std::string_view name) const {
  // The cast is there only to reach the non-const find, which changes nothing; the result goes out
  // as a const pointer. Adding a member later can move the members and leave that pointer
  // dangling.
  const auto it = const_cast<JsonObject*>(this)->find(name);
  return it == members_.end() ? nullptr : &it->value;
}

namespace {

// The member or "missing member {name}".
Checked<const Value*> member(const JsonObject& object, std::string_view name) {
  // A member holding JSON null counts as present, so the getters report it as the wrong kind, as
  // in "not a string: Null", and not as missing.
  if (const Value* v = object.get(name)) return v;
  return "missing member " + std::string(name);
}

}  // namespace

// A number is accepted too and gives its stored text, so 12 reads as "12". The view points into
// this object.
Checked<std::string_view> JsonObject::get_str(std::string_view name) const {
  const auto v = member(*this, name);
  if (!v) return v.error();
  if (const std::string* text = number_text(**v)) return std::string_view(*text);
  return failure("not a string: ", **v);
}

Checked<bool> JsonObject::get_bool(std::string_view name) const {
  const auto v = member(*this, name);
  if (!v) return v.error();
  if (const bool* b = (*v)->as<bool>()) return *b;
  // A string never fails here: "TRUE" gives true and any other text, even an empty one, gives
  // false. A number is refused below.
  if (const auto* s = (*v)->as<Value::Str>()) return dori::ascii::equal_ignoring_case(s->text, "true");
  return failure("not a boolean: ", **v);
}

Checked<const Array*> JsonObject::get_array(std::string_view name) const {
  const auto v = member(*this, name);
  if (!v) return v.error();
  if (const Array* a = (*v)->as<Array>()) return a;
  return failure("not an array: ", **v);
}

Checked<const JsonObject*> JsonObject::get_object(std::string_view name) const {
  const auto v = member(*this, name);
  if (!v) return v.error();
  if (const JsonObject* o = (*v)->as<JsonObject>()) return o;
  return failure("not an object: ", **v);
}

Checked<double> JsonObject::get_number(std::string_view name) const {
  const auto v = member(*this, name);
  if (!v) return v.error();
  return (*v)->as_number();
}

// Parsing follows float_literal, so the text "nan" succeeds and gives NaN. A value of another kind
// is reported by its debug form, a bad text as it stands.
Checked<double> Value::as_number() const {
  const std::string* text = number_text(*this);
  if (!text) return failure("not a number: ", *this);
  if (const auto d = float_literal(*text)) return *d;
  return "not a number: " + *text;
}

Checked<std::int64_t> JsonObject::get_long(std::string_view name) const {
  const auto v = member(*this, name);
  if (!v) return v.error();
  return (*v)->as_long();
}

Checked<std::int32_t> JsonObject::get_int(std::string_view name) const {
  const auto l = get_long(name);
  if (!l) return l.error();
  // Keeps the low 32 bits instead of failing on a large value: 4294967297 gives 1 and 2147483648
  // gives -2147483648. The casts go through unsigned types to take the bits unchanged.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*l)));
}

JsonObject JsonObject::deep_clone() const {
  JsonObject copy;
  copy.members_.reserve(members_.size());
  for (const Member& m : members_) copy.members_.push_back(Member{m.name, m.value.deep_clone()});
  return copy;
}

// Takes the list as it is, so the caller must see that names are unique; with a repeat, find would
// reach only the first.
JsonObject JsonObject::from_members(std::vector<Member> members) {
  JsonObject object;
  object.members_ = std::move(members);
  return object;
}

Checked<std::int64_t> Value::as_long() const {
  const std::string* text = number_text(*this);
  if (!text) return failure("not a number: ", *this);
  // The integer form is tried first because a double cannot hold every 64-bit integer:
  // 9007199254740993 would become 9007199254740992. Texts with a point or exponent, or integers
  // beyond 64 bits, go through the double below.
  if (const auto i = integer_literal(*text)) return *i;
  if (const auto d = float_literal(*text)) return dori::java::to_long(*d);
  return "not a number: " + *text;
}

// A value that is not an array gives an empty array, not a failure.
Array Value::clone_array() const {
  Array copy;
  if (const Array* a = as<Array>()) {
    copy.reserve(a->size());
    for (const Value& v : *a) copy.push_back(v.deep_clone());
  }
  return copy;
}

// Containers copy their contents through this same method, so the copy shares nothing with the
// source. Null matches none of the tests and is the final return.
Value Value::deep_clone() const {
  if (as<Array>()) return array(clone_array());
  if (const JsonObject* o = as<JsonObject>()) return object(o->deep_clone());
  if (const auto* n = as<Num>()) return number(n->text);
  if (const auto* s = as<Str>()) return string(s->text);
  if (const bool* b = as<bool>()) return boolean(*b);
  return Value();
}

std::string Value::debug() const {
  std::string out;
  append_debug(out, *this);
  return out;
}

}  // namespace dori_world::gson
