/*
 * Reads JSON text strictly, either into a Json tree through parse or piece by piece through
 * Reader's typed calls. The calls share one position that moves forward through the text, and a
 * stack with one flag for each open object or array. Callers open a container, then alternate
 * next_key or next_element with a read of the value until the end is reported. Failures are thrown
 * as ReadFailure, which parse turns into an error result.
 */
#include "dori/core/strict_json.hpp"

#include <charconv>

#include <unicode/utf8.h>

#include "dori/json_escape.hpp"
#include "dori/utf8.hpp"

namespace dori_core::strict_json {

namespace {

constexpr int kMaxDepth = kMaxJsonNesting;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_integer_token(std::string_view token) {
  return token.find_first_of(".eE") == std::string_view::npos;
}

}  // namespace

Reader::Reader(std::string_view text, bool positions) : text_(text), positions_(positions) {
  // Checked once up front, so string can copy bytes without looking at their encoding. Positions
  // are switched off because this failure isn't tied to a place in the text.
  if (!dori::utf8::valid(text)) {
    positions_ = false;
    fail("invalid UTF-8 in the reply");
  }
}

// Doesn't return. The place is worked out by walking from the start up to pos_, so callers choose
// what is reported by how far they have moved. The column counts bytes, and is 0 right after a
// line break.
void Reader::fail(std::string message) const {
  if (positions_) {
    std::size_t line = 1;
    std::size_t column = 0;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    message += " at line " + std::to_string(line) + " column " + std::to_string(column);
  }
  throw ReadFailure{std::move(message)};
}

void Reader::skip_space() {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
}

char Reader::peek() {
  skip_space();
  return pos_ < text_.size() ? text_[pos_] : '\0';
}

void Reader::expect_literal(std::string_view word) {
  if (text_.substr(pos_, word.size()) != word) {
    ++pos_;
    fail("expected ident");
  }
  pos_ += word.size();
}

// The flag pushed here says whether the container has had an entry yet; next_key and next_element
// pop it at the closing bracket. The depth limit also bounds the recursion in value.
void Reader::enter() {
  if (++depth_ > kMaxDepth) fail("recursion limit exceeded");
  started_.push_back(false);
}

unsigned Reader::hex4() {
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos_ >= text_.size()) fail("EOF while parsing a string");
    const char c = text_[pos_++];
    v <<= 4;
    if (is_digit(c)) {
      v |= static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      v |= static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      v |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      fail("invalid escape");
    }
  }
  return v;
}

std::string Reader::string() {
  if (peek() != '"') invalid_type("a string");
  ++pos_;
  std::string out;
  for (;;) {
    if (pos_ >= text_.size()) fail("EOF while parsing a string");
    const char c = text_[pos_++];
    if (c == '"') return out;
    if (static_cast<unsigned char>(c) < 0x20) fail("control character (\\u0000-\\u001F) found while parsing a string");
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos_ >= text_.size()) fail("EOF while parsing a string");
    const char letter = text_[pos_++];
    if (const char escaped = dori::json_escape_char(letter)) {
      out += escaped;
      continue;
    }
    switch (letter) {
      case 'u': {
        std::uint32_t cp = hex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (text_.substr(pos_, 2) != "\\u") fail("unexpected end of hex escape");
          pos_ += 2;
          const std::uint32_t low = hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
          // A surrogate pair joins into one code point: D83D and DE00 give 0x10000 + 0xF400 +
          // 0x200 = 0x1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        char bytes[4];
        std::size_t n = 0;
        // The macro checks nothing, but lone surrogates were refused above and a pair ends at
        // 0x10FFFF, so four bytes are enough.
        U8_APPEND_UNSAFE(bytes, n, cp);
        out.append(bytes, n);
        break;
      }
      default: fail("invalid escape");
    }
  }
}

// Follows the JSON grammar and leaves conversion to the caller. A leading 0 ends the whole part,
// so "012" yields "0" and the 1 trips whatever is read next.
std::string_view Reader::number_token() {
  const std::size_t start = pos_;
  if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
  if (pos_ >= text_.size() || !is_digit(text_[pos_])) fail("invalid number");
  if (text_[pos_] == '0') {
    ++pos_;
  } else {
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) fail("invalid number");
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) fail("invalid number");
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  return text_.substr(start, pos_ - start);
}

// A fraction or exponent is refused even when the value is whole, as in 1.0 or 1e3. from_chars
// takes no minus for an unsigned type, so -1 read as u64 ends in the same "invalid value" error as
// a number too large.
template <class T>
T Reader::integer(std::string_view expected) {
  const char c = peek();
  if (c != '-' && !is_digit(c)) invalid_type(expected);
  const std::string_view token = number_token();
  const std::string tail = "`, expected " + std::string(expected);
  if (!is_integer_token(token)) fail("invalid type: floating point `" + std::string(token) + tail);
  T v = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  if (ec != std::errc() || end != token.data() + token.size()) {
    fail("invalid value: integer `" + std::string(token) + tail);
  }
  return v;
}

std::uint64_t Reader::u64() { return integer<std::uint64_t>("u64"); }

std::int64_t Reader::i64() { return integer<std::int64_t>("i64"); }

std::int32_t Reader::i32() { return integer<std::int32_t>("i32"); }

float Reader::f32() {
  const char c = peek();
  if (c != '-' && !is_digit(c)) invalid_type("f32");
  const std::string_view token = number_token();
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size()) fail("number out of range");
  return static_cast<float>(value);
}

bool Reader::boolean() {
  const char c = peek();
  if (c == 't') {
    expect_literal("true");
    return true;
  }
  if (c == 'f') {
    expect_literal("false");
    return false;
  }
  invalid_type("a boolean");
}

bool Reader::take_null() {
  if (peek() != 'n') return false;
  expect_literal("null");
  return true;
}

void Reader::begin_object(std::string_view expected) {
  if (peek() != '{') invalid_type(expected);
  ++pos_;
  enter();
}

// Once a key is returned, its value must be read or skipped before the next call, as the position
// stands just after the colon.
std::optional<std::string> Reader::next_key() {
  char c = peek();
  if (c == '}') {
    ++pos_;
    --depth_;
    started_.pop_back();
    return std::nullopt;
  }
  // From the second entry on a comma is required, and a quote has to follow it, so {"a":1,} fails
  // with "key must be a string".
  if (started_.back()) {
    if (c != ',') fail(c == '\0' ? "EOF while parsing an object" : "expected `,` or `}`");
    ++pos_;
    c = peek();
  }
  started_.back() = true;
  if (c != '"') fail(c == '\0' ? "EOF while parsing an object" : "key must be a string");
  std::string key = string();
  if (peek() != ':') fail("expected `:`");
  ++pos_;
  return key;
}

void Reader::begin_array(std::string_view expected) {
  if (peek() != '[') invalid_type(expected);
  ++pos_;
  enter();
}

bool Reader::next_element() {
  char c = peek();
  if (c == ']') {
    ++pos_;
    --depth_;
    started_.pop_back();
    return false;
  }
  if (started_.back()) {
    if (c != ',') fail(c == '\0' ? "EOF while parsing a list" : "expected `,` or `]`");
    ++pos_;
    // The test at the top sees a closing bracket only when no comma stands before it, so [1,] has
    // to be caught here.
    if (peek() == ']') fail("trailing comma");
  }
  started_.back() = true;
  return true;
}

void Reader::end() {
  if (peek() != '\0') fail("trailing characters");
}

// Builds the value and drops it, so skipped parts get the same checks as parts that are kept.
void Reader::skip() { static_cast<void>(value()); }

Json Reader::value() {
  const char c = peek();
  switch (c) {
    case '{': {
      begin_object("a map");
      // A repeated key overwrites the earlier one, so the last value wins.
      Json out = Json::object();
      while (auto key = next_key()) out[*key] = value();
      return out;
    }
    case '[': {
      begin_array("a sequence");
      Json out = Json::array();
      while (next_element()) out.push_back(value());
      return out;
    }
    case '"': return string();
    case 't':
    case 'f': return boolean();
    case 'n':
      expect_literal("null");
      return nullptr;
    case '\0': fail("EOF while parsing a value");
    default: break;
  }
  const std::string_view token = number_token();
  // Whole numbers become unsigned, or signed after a minus. One that doesn't fit 64 bits falls
  // through to double, as 18446744073709551616 does. A number too large for a double, such as
  // 1e400, is an error.
  if (is_integer_token(token)) {
    if (token.front() == '-') {
      std::int64_t v = 0;
      if (std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc()) return v;
    } else {
      std::uint64_t v = 0;
      if (std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc()) return v;
    }
  }
  double d = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
  if (ec != std::errc() || end != token.data() + token.size()) fail("number out of range");
  return d;
}

// Doesn't return. Scalars are read here to quote them, so the reported place lies after them,
// while for an object or array it is the opening bracket. i32 on "x" reports: invalid type: string
// "x", expected i32.
void Reader::invalid_type(std::string_view expected) {
  const std::string tail = ", expected " + std::string(expected);
  std::string what;
  switch (peek()) {
    case '\0': fail("EOF while parsing a value");
    case '{': what = "map"; break;
    case '[': what = "sequence"; break;
    case 'n':
      expect_literal("null");
      what = "null";
      break;
    case 't':
    case 'f': what = std::string("boolean `") + (boolean() ? "true" : "false") + "`"; break;
    case '"': what = "string " + Json(string()).dump(-1, ' ', false, Json::error_handler_t::replace); break;
    default: {
      const char c = peek();
      if (c != '-' && !is_digit(c)) fail("expected value");
      const std::string_view token = number_token();
      what = (is_integer_token(token) ? "integer `" : "floating point `") + std::string(token) + "`";
    }
  }
  fail("invalid type: " + what + tail);
}

dori::Result<Json> parse(std::string_view text) {
  try {
    // Made inside the try because the constructor throws on invalid UTF-8. end then refuses text
    // after the value, as in "1 2".
    Reader r(text, true);
    Json value = r.value();
    r.end();
    return value;
  } catch (const ReadFailure& failure) {
    return dori::Error(failure.message);
  }
}

}  // namespace dori_core::strict_json
