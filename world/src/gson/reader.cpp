// The reader: one pass over the text, at most 64 values deep. Values are
// read into their places in the tree; the first failure's message is kept
// and ends the read.

#include <unordered_map>

#include "dori/json_escape.hpp"
#include "dori/utf8.hpp"
#include "dori/world/gson.hpp"
#include "gson/number.hpp"

namespace dori_world::gson {

namespace {

// Bounds the recursion of parse_value. Scalars count too: 63 nested arrays may hold a number,
// which is then the 64th level, but 64 nested arrays may not.
constexpr std::uint32_t kMaxDepth = 64;
// Past this many members an object finds a repeated name through an index
// instead of scanning its members.
constexpr std::size_t kIndexedMembers = 16;

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
// A colon or a quote does not end a token, so 1:2 is taken whole and then refused as a bad value.
bool ends_token(char c) { return is_space(c) || c == ',' || c == ']' || c == '}'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Holds a view of the text, not a copy, so the text must outlive the reader. The parse methods
// return false on failure with the message in error_, and the caller must stop there: neither pos_
// nor depth_ is put back.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  const std::string& error() const { return error_; }

  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }
  bool at_end() const { return pos_ >= text_.size(); }

  // Reads one value of any kind and leaves pos_ just after it. Arrays and objects come back here
  // for their contents, so the depth check covers both.
  bool parse_value(Value& out) {
    skip_space();
    if (++depth_ > kMaxDepth) return fail("too deep");
    if (at_end()) return fail("unexpected end");
    bool read = false;
    switch (text_[pos_]) {
      case '"': read = parse_string_value(out); break;
      case '[': ++pos_; read = parse_array(out); break;
      case '{': ++pos_; read = parse_members(out); break;
      default: read = parse_token(out); break;
    }
    // The level is given back only on success; after a failure nothing more is read, so the count
    // no longer matters.
    if (read) --depth_;
    return read;
  }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  bool fail_expected(char c) { return fail(std::string("expected ") + c + " at " + std::to_string(pos_)); }

  // Skips blanks; false (with "unexpected end") at the end of the text.
  bool more_text() {
    skip_space();
    return !at_end() || fail("unexpected end");
  }

  bool expect(char c) {
    if (!more_text()) return false;
    if (text_[pos_] != c) return fail_expected(c);
    ++pos_;
    return true;
  }

  // Appends to out without clearing it, so callers pass an empty string. Leading blanks are
  // skipped, and raw control characters such as newlines inside the quotes are kept.
  bool parse_string(std::string& out) {
    if (!more_text()) return false;
    if (text_[pos_] != '"') return fail_expected('"');
    ++pos_;
    for (;;) {
      // Everything up to the next quote or backslash is taken unchanged.
      const std::size_t stop = text_.find_first_of("\"\\", pos_);
      if (stop == std::string_view::npos) return fail("unterminated string");
      out.append(text_, pos_, stop - pos_);
      pos_ = stop + 1;
      if (text_[stop] == '"') return true;
      if (at_end()) return fail("unexpected end");
      const char letter = text_[pos_++];
      // A zero result leaves the letter to the switch below, where u is the one escape still
      // accepted.
      if (const char escaped = dori::json_escape_char(letter)) {
        out += escaped;
        continue;
      }
      switch (letter) {
        case 'u': {
          char32_t code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            char32_t low = 0;
            if (!hex4(low)) return false;
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low & 0x3FF);
          }
          // A lone surrogate of either kind.
          dori::utf8::append(out, code >= 0xD800 && code <= 0xDFFF ? char32_t{0xFFFD} : code);
          break;
        }
        default: return fail("bad escape");
      }
    }
  }

  bool parse_string_value(Value& out) {
    std::string text;
    if (!parse_string(text)) return false;
    out = Value::string(std::move(text));
    return true;
  }

  bool hex4(char32_t& unit) {
    // pos_ never passes the end of the text, so the subtraction cannot wrap below zero.
    if (text_.size() - pos_ < 4) return fail("bad \\u");
    for (std::size_t k = 0; k < 4; ++k) {
      const int d = hex_digit(text_[pos_ + k]);
      if (d < 0) return fail("bad \\u");
      // Builds on the value passed in, so both callers start from zero.
      unit = unit * 16 + static_cast<char32_t>(d);
    }
    pos_ += 4;
    return true;
  }

  // The token may be empty, as at the second comma of [1,,2]; it then matches no form and fails as
  // a bad value.
  bool parse_token(Value& out) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !ends_token(text_[pos_])) ++pos_;
    const std::string_view token = text_.substr(start, pos_ - start);
    if (token == "true" || token == "false") {
      out = Value::boolean(token == "true");
    } else if (token == "null") {
      out = Value();
    } else if (is_float_literal(token)) {
      // The number keeps its source text and is converted only when a getter asks, so 1.50 is
      // written back as 1.50 and long integers lose no digits.
      out = Value::number(std::string(token));
    } else {
      return fail("bad value " + std::string(token));
    }
    return true;
  }

  // After an element: a ',' is consumed and another may follow (true in
  // `more`); otherwise `close` must come.
  bool separator(char close, bool& more) {
    if (!more_text()) return false;
    more = text_[pos_] == ',';
    if (more) {
      ++pos_;
      return true;
    }
    return expect(close);
  }

  bool parse_array(Value& out) {
    Array elements;
    // The closing bracket is looked for before each element, which ends an empty array and also
    // one with a comma after its last element.
    for (bool more = true; more;) {
      if (!more_text()) return false;
      if (text_[pos_] == ']') {
        ++pos_;
        break;
      }
      // The element is read straight into its slot. The reference stays good because nested arrays
      // fill vectors of their own, and this one grows only on the next round.
      if (!parse_value(elements.emplace_back()) || !separator(']', more)) return false;
    }
    out = Value::array(std::move(elements));
    return true;
  }

  bool parse_members(Value& out) {
    std::vector<Member> members;
    std::unordered_map<std::string, std::size_t> index;
    for (bool more = true; more;) {
      if (!more_text()) return false;
      if (text_[pos_] == '}') {
        ++pos_;
        break;
      }
      std::string name;
      Value value;
      if (!parse_string(name) || !expect(':') || !parse_value(value)) return false;
      add_member(members, index, std::move(name), std::move(value));
      if (!separator('}', more)) return false;
    }
    // from_members does not look for repeated names; add_member has already merged them.
    out = Value::object(JsonObject::from_members(std::move(members)));
    return true;
  }

  // A repeated name keeps its place and takes the last value.
  static void add_member(std::vector<Member>& members, std::unordered_map<std::string, std::size_t>& index,
                         std::string name, Value value) {
    // While fewer than 16 members are held, a scan finds repeats and the index stays empty.
    if (members.size() < kIndexedMembers) {
      for (Member& m : members) {
        if (m.name == name) {
          m.value = std::move(value);
          return;
        }
      }
      members.push_back(Member{std::move(name), std::move(value)});
      return;
    }
    // Built once, when a member arrives with 16 already held; from then on the emplace below keeps
    // it in step with the vector.
    if (index.empty()) {
      for (std::size_t i = 0; i < members.size(); ++i) index.emplace(members[i].name, i);
    }
    // The current size is the position the new member will take, so this must come before the
    // push_back. The name is copied because the member still needs it.
    const auto [it, added] = index.emplace(name, members.size());
    if (added) {
      members.push_back(Member{std::move(name), std::move(value)});
    } else {
      members[it->second].value = std::move(value);
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::uint32_t depth_ = 0;
  std::string error_;
};

}  // namespace

// Syntax errors are reported first, then trailing data, then the wrong kind of value: "[1] x"
// fails with "trailing data", not "not a JSON object".
Checked<JsonObject> parse_object(std::string_view text) {
  Reader reader(text);
  reader.skip_space();
  Value top;
  if (!reader.parse_value(top)) return reader.error();
  reader.skip_space();
  if (!reader.at_end()) return std::string("trailing data");
  JsonObject* object = std::get_if<JsonObject>(&top.data());
  if (!object) return std::string("not a JSON object");
  return std::move(*object);
}

}  // namespace dori_world::gson
