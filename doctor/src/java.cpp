/*
 * Gives UTF-8 text the behaviour of Java's string functions: whitespace, lengths in UTF-16 units,
 * line splitting, number parsing, string hashes, HashMap order and .properties files. decode_at is
 * the base for most of it; it reads one code point at a time and turns broken bytes into U+FFFD,
 * so loops over arbitrary bytes still move forward. Functions that return string_view hand out
 * parts of the caller's text, which must outlive them.
 */
#include "dori/doctor/java.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "dori/core/unicode_case.hpp"
#include "dori/utf8.hpp"

namespace dori_doctor {
namespace {

// One decoded character and the number of bytes it used; the size is at least 1, which keeps the
// calling loops from standing still.
struct Decoded {
  char32_t code = 0;
  std::size_t size = 1;
};

// The code point at `i`; a byte that starts no valid sequence reads as
// U+FFFD of one byte.
Decoded decode_at(std::string_view s, std::size_t i) {
  // Has no bounds check of its own: `i` must lie inside the text, and later bytes may be read only
  // after the length test below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  std::size_t n = 0;
  char32_t code = 0;
  // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
  // character.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    code = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    code = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    code = b0 & 0x07u;
  } else {
    return {0xFFFD, 1};
  }
  if (i + n > s.size()) return {0xFFFD, 1};
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {0xFFFD, 1};
    code = (code << 6) | (byte(k) & 0x3Fu);
  }
  // Indexed by the sequence length and used to reject overlong forms: E0 80 80 decodes to 0, below
  // the 0x800 that three bytes require. The same test refuses surrogates (ED A0 80) and values
  // past the last code point (F4 90 80 80).
  const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < lowest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1};
  return {code, n};
}

// The start of the code point that ends at `end`.
std::size_t previous_start(std::string_view s, std::size_t end) {
  // Needs end > 0. Goes back over at most three continuation bytes and then decodes forward to
  // confirm the guess; if the sequence does not end exactly at `end`, the last byte counts as a
  // character by itself.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && dori::utf8::continues(s[start])) --start;
  return decode_at(s, start).size == end - start ? start : end - 1;
}

bool is_property_space(char32_t c) { return c == ' ' || c == '\t' || c == '\f'; }

std::size_t skip_property_space(const std::u32string& line, std::size_t at) {
  while (at < line.size() && is_property_space(line[at])) ++at;
  return at;
}

// One element per character lets the property parser look ahead and skip by index without
// splitting a multi-byte sequence.
std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    out += d.code;
    i += d.size;
  }
  return out;
}

std::optional<int> hex_digit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<std::string> unescape(std::u32string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c != '\\') {
      dori::utf8::append_utf16(out, c);
      continue;
    }
    if (++i == text.size()) break;  // a backslash at the very end is dropped
    c = text[i];
    if (c == 'u') {
      // `i` stands on the 'u', so four more characters have to follow it.
      if (text.size() - i - 1 < 4) return std::nullopt;
      char16_t unit = 0;
      for (std::size_t k = 1; k <= 4; ++k) {
        const auto digit = hex_digit(text[i + k]);
        if (!digit) return std::nullopt;
        // Shifts in one hex digit at a time: 0041 runs through 0, 0, 4 and 0x41, which is 'A'.
        unit = static_cast<char16_t>((unit << 4) | *digit);
      }
      out += unit;
      // Stops on the last digit, because the loop's own increment moves past it.
      i += 4;
    } else {
      switch (c) {
        case 't':
          out += u'\t';
          break;
        case 'n':
          out += u'\n';
          break;
        case 'r':
          out += u'\r';
          break;
        case 'f':
          out += u'\f';
          break;
        default:
          // For any other character the backslash just disappears, so "\:" gives ":" and "\\"
          // gives one backslash.
          dori::utf8::append_utf16(out, c);
      }
    }
  }
  return dori::utf8::from_utf16(out);
}

std::size_t trailing_backslashes(const std::u32string& line) {
  std::size_t n = 0;
  while (n < line.size() && line[line.size() - 1 - n] == '\\') ++n;
  return n;
}

}  // namespace

bool is_blank(std::string_view text) { return java::strip(text).empty(); }

namespace java {

// Follows Java's Character.isWhitespace, so the no-break spaces U+00A0, U+2007 and U+202F are
// missing on purpose; the gap at 0x2007 is not a slip.
bool is_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
         (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

std::string_view strip(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded d = decode_at(text, begin);
    if (!is_whitespace(d.code)) break;
    begin += d.size;
  }
  std::size_t end = text.size();
  // Walks backwards by whole characters and stops at `begin`, so a text of nothing but whitespace
  // gives an empty view.
  while (end > begin) {
    const std::size_t start = previous_start(text, end);
    if (!is_whitespace(decode_at(text, start).code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// Unlike strip, this removes all characters up to U+0020, control characters included, and no
// Unicode spaces. The cast matters: where char is signed, bytes of multi-byte characters would be
// negative and count as low.
std::string_view trim(std::string_view text) {
  const auto low = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && low(text.front())) text.remove_prefix(1);
  while (!text.empty() && low(text.back())) text.remove_suffix(1);
  return text;
}

// Counts UTF-16 units from the lead bytes alone: four-byte characters count as two, other
// characters as one, and continuation bytes add nothing. A letter followed by one emoji gives 3.
std::size_t length(std::string_view text) {
  std::size_t n = 0;
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      n += 1;
    } else if (b >= 0xC0) {
      n += b >= 0xF0 ? 2 : 1;
    }
  }
  return n;
}

std::string take_units(std::string_view text, std::size_t units) {
  std::string out;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < text.size() && taken < units;) {
    const Decoded d = decode_at(text, i);
    const std::size_t need = d.code >= 0x10000 ? 2 : 1;
    // A character that needs two units does not fit into one remaining unit. Java would keep the
    // lone first half, which UTF-8 cannot hold, so U+FFFD takes its place.
    if (taken + need > units) {
      dori::utf8::append(out, 0xFFFD);  // the first half of a pair, cut off
      break;
    }
    dori::utf8::append(out, d.code);
    taken += need;
    i += d.size;
  }
  return out;
}

std::string abbreviate(std::string_view line) {
  constexpr std::size_t kMost = 220;
  // The limit is in UTF-16 units and excludes the dots, so a shortened line can reach 223 units.
  if (length(line) <= kMost) return std::string(line);
  return take_units(line, kMost) + "...";
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    out.push_back(text.substr(start, i - start));
    // "\r\n" is one line end. Text after the last line end forms a line, but a final line end adds
    // no empty one: "a\r\n\nb\n" gives "a", "" and "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

std::string to_lower(std::string_view text) { return dori_core::unicode_case::lower(text); }

std::optional<std::int32_t> parse_int(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // Needed even though from_chars parses the number, since from_chars accepts a minus sign itself
  // and would let "+-5" through.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Parsed in 64 bits and negated before the range check, so that "-2147483648" is accepted while
  // "2147483648" is not.
  if (text.front() == '-') value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Java's String.hashCode: 31 * h + unit over the UTF-16 units, so "ab" gives 97 * 31 + 98 = 3105.
// The sum is unsigned because it is meant to wrap, which would be undefined for a signed integer.
std::int32_t string_hash(std::string_view text) {
  std::uint32_t h = 0;
  std::u16string units;
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    units.clear();
    dori::utf8::append_utf16(units, d.code);
    for (char16_t u : units) h = 31 * h + u;
    i += d.size;
  }
  return static_cast<std::int32_t>(h);
}

// Lists the members in the bucket order of a Java HashMap. The pointers reach into `object`, which
// must stay alive and unchanged; anything but an object gives an empty list.
std::vector<std::pair<const std::string*, const dori_core::Json*>> hash_map_order(const dori_core::Json& object) {
  std::vector<std::pair<const std::string*, const dori_core::Json*>> out;
  if (!object.is_object()) return out;
  // The table starts at 16 buckets and doubles while more than three quarters are filled: 12
  // members stay at 16, 13 need 32.
  std::size_t size = 16;
  while (object.size() * 4 > size * 3) size *= 2;
  std::vector<std::pair<std::size_t, std::pair<const std::string*, const dori_core::Json*>>> keyed;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const auto h = static_cast<std::uint32_t>(string_hash(it.key()));
    // Mixes the upper half of the hash into the lower, then masks it; the mask works because the
    // size is a power of two.
    keyed.push_back({(size - 1) & (h ^ (h >> 16)), {&it.key(), &it.value()}});
  }
  // Members that share a bucket keep the object's own order, which is why the sort must be stable.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : keyed) out.push_back(entry.second);
  return out;
}

std::optional<std::string> invert_upper_bound(std::string_view predicate) {
  const std::string_view text = trim(predicate);
  if (text.empty() || text.find(' ') != std::string_view::npos || text.find("||") != std::string_view::npos)
    return std::nullopt;
  // "<=" has to be tested before "<", which would match it too and leave the "=" in the version.
  // "<=1.2" becomes ">1.2" and "<2.0" becomes ">=2.0"; ranges with a space or "||" are refused
  // above.
  if (text.starts_with("<=")) return ">" + std::string(trim(text.substr(2)));
  if (text.starts_with("<")) return ">=" + std::string(trim(text.substr(1)));
  return std::nullopt;
}

std::optional<std::string> unescape_property(std::string_view text) { return unescape(code_points(text)); }

// Parses .properties text in steps: joins continued lines, finds the end of the key, skips the
// separator and unescapes both halves. Splitting comes before unescaping, so that escaped
// separators stay part of the key.
std::optional<std::map<std::string, std::string>> read_properties(std::string_view text) {
  std::map<std::string, std::string> out;
  const std::vector<std::string_view> raw = lines(text);
  for (std::size_t index = 0; index < raw.size(); ++index) {
    std::u32string line = code_points(raw[index]);
    line.erase(0, skip_property_space(line, 0));
    if (line.empty() || line.front() == '#' || line.front() == '!') continue;
    // An odd number of backslashes at the end means the last one continues the line; an even
    // number is made of escaped pairs and ends it.
    while (trailing_backslashes(line) % 2 == 1) {
      line.pop_back();
      if (++index == raw.size()) break;
      std::u32string next = code_points(raw[index]);
      // Leading blanks of the continuation are dropped. A '#' or '!' at its start is ordinary
      // text, since the comment check ran on the first line only.
      line += next.substr(skip_property_space(next, 0));
    }
    std::size_t key_end = 0;
    while (key_end < line.size()) {
      const char32_t c = line[key_end];
      if (c == '\\') {
        // Steps over the backslash and the character it escapes, so "a\=b=c" is split at the
        // second '=' into "a=b" and "c".
        key_end += 2;
        continue;
      }
      if (c == '=' || c == ':' || is_property_space(c)) break;
      ++key_end;
    }
    key_end = std::min(key_end, line.size());
    std::size_t value_start = skip_property_space(line, key_end);
    // At most one '=' or ':' is consumed, with blanks allowed around it. "k v", "k=v" and "k : v"
    // all give "v", but "k==v" gives "=v".
    if (value_start < line.size() && (line[value_start] == '=' || line[value_start] == ':'))
      value_start = skip_property_space(line, value_start + 1);
    auto key = unescape(std::u32string_view(line).substr(0, key_end));
    auto value = unescape(std::u32string_view(line).substr(value_start));
    if (!key || !value) return std::nullopt;
    // For a repeated key the last value wins.
    out.insert_or_assign(std::move(*key), std::move(*value));
  }
  return out;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // In Latin-1 a byte's value is its code point, so E9 becomes C3 A9. The cast to unsigned char
  // keeps bytes from 0x80 up from turning negative where char is signed.
  for (char c : bytes) dori::utf8::append(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace java
}  // namespace dori_doctor
