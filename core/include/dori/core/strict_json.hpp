#pragma once
// The strict reader of JSON records: a pull reader and the typed field
// readers built on it. A record decodes from an object by key (unknown keys
// skipped, a key given twice fails) or from an array by position; members
// keep their JSON kind and integers their width. Callers enter through
// read_text, read_value and parse; inside them failures travel as
// ReadFailure and come out as dori::Error.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::strict_json {

struct ReadFailure {
  std::string message;
};

class Reader {
 public:
  // `positions`: failures end in " at line L column C".
  Reader(std::string_view text, bool positions);

  // The first character of the next value after white space; '\0' at the end.
  char peek();
  std::string string();
  bool boolean();
  std::uint64_t u64();
  std::int64_t i64();
  std::int32_t i32();
  // Any number, narrowed to a 32-bit float.
  float f32();
  // Consumes a null when one comes next.
  bool take_null();
  void skip();
  Json value();

  // An object: begin_object, then next_key until it gives nothing.
  void begin_object(std::string_view expected);
  std::optional<std::string> next_key();
  // An array: begin_array, then next_element while it is true.
  void begin_array(std::string_view expected);
  bool next_element();
  // Only white space may remain.
  void end();

  [[noreturn]] void fail(std::string message) const;
  // "invalid type: <what comes next>, expected <expected>".
  [[noreturn]] void invalid_type(std::string_view expected);

 private:
  void skip_space();
  void expect_literal(std::string_view word);
  void enter();
  std::string_view number_token();
  template <class T>
  T integer(std::string_view expected);
  unsigned hex4();

  std::string_view text_;
  std::size_t pos_ = 0;
  bool positions_;
  int depth_ = 0;
  // Per open container: whether an element or member has been read yet.
  std::vector<bool> started_;
};

// Typed reading: Read<T>::read fills `out` from the next value.
template <class T>
struct Record;  // specialised per record: expected text and field table

template <class T>
struct Read {
  static void read(Reader& r, T& out);
};

template <>
struct Read<std::string> {
  static void read(Reader& r, std::string& out) { out = r.string(); }
};
template <>
struct Read<bool> {
  static void read(Reader& r, bool& out) { out = r.boolean(); }
};
template <>
struct Read<std::uint64_t> {
  static void read(Reader& r, std::uint64_t& out) { out = r.u64(); }
};
template <>
struct Read<std::int64_t> {
  static void read(Reader& r, std::int64_t& out) { out = r.i64(); }
};
template <>
struct Read<std::int32_t> {
  static void read(Reader& r, std::int32_t& out) { out = r.i32(); }
};

// Any value, kept as read.
template <>
struct Read<Json> {
  static void read(Reader& r, Json& out) { out = r.value(); }
};
template <class T>
struct Read<std::optional<T>> {
  static void read(Reader& r, std::optional<T>& out) {
    if (r.take_null()) {
      out.reset();
      return;
    }
    T value{};
    Read<T>::read(r, value);
    out = std::move(value);
  }
};
template <class T>
struct Read<std::vector<T>> {
  static void read(Reader& r, std::vector<T>& out) {
    out.clear();
    r.begin_array("a sequence");
    while (r.next_element()) {
      T value{};
      Read<T>::read(r, value);
      out.push_back(std::move(value));
    }
  }
};

// One key of a record and how it fills its member.
template <class T>
struct Field {
  std::string_view key;
  void (*read)(Reader&, T&);
};

template <class C, class M>
C record_of(M C::*);

template <auto Member>
constexpr auto field(std::string_view key) {
  using T = decltype(record_of(Member));
  return Field<T>{key, [](Reader& r, T& out) {
                    Read<std::remove_cvref_t<decltype(out.*Member)>>::read(r, out.*Member);
                  }};
}

// An object by key (unknown keys skipped, a repeated known key fails) or an
// array by position; missing fields keep their defaults.
template <class T, std::size_t N>
void read_record(Reader& r, T& out, std::string_view expected, const std::array<Field<T>, N>& fields) {
  out = T{};
  if (r.peek() == '[') {
    r.begin_array(expected);
    std::size_t i = 0;
    while (r.next_element()) {
      if (i == N) r.fail("invalid length " + std::to_string(N + 1) + ", expected fewer elements in array");
      fields[i++].read(r, out);
    }
    return;
  }
  r.begin_object(expected);
  std::array<bool, N> seen{};
  while (auto key = r.next_key()) {
    std::size_t i = 0;
    while (i < N && fields[i].key != *key) ++i;
    if (i == N) {
      r.skip();
      continue;
    }
    if (seen[i]) r.fail("duplicate field `" + *key + "`");
    seen[i] = true;
    fields[i].read(r, out);
  }
}

template <class T>
void Read<T>::read(Reader& r, T& out) {
  read_record(r, out, Record<T>::kExpected, Record<T>::fields());
}

// The whole text as one T with nothing but white space after it.
template <class T>
dori::Result<T> read_text(std::string_view text, bool positions = true) {
  try {
    Reader r(text, positions);
    T out{};
    Read<T>::read(r, out);
    r.end();
    return out;
  } catch (const ReadFailure& failure) {
    return dori::Error(failure.message);
  }
}

// A parsed value read as T; failures name no position.
template <class T>
dori::Result<T> read_value(const Json& value) {
  return read_text<T>(value.dump(-1, ' ', false, Json::error_handler_t::replace), false);
}

// One JSON value of any kind, nothing but white space around it; a key given
// twice keeps its last value. Failures end in " at line L column C".
dori::Result<Json> parse(std::string_view text);

}  // namespace dori_core::strict_json
