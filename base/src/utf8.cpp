/*
 * Checks, repairs, converts and cuts UTF-8. `valid` and `lossy` share `valid_length`, which judges
 * one sequence at a time, and `from_utf16` relies on `append` to replace lone surrogates. The
 * counting and cutting functions only tell continuation bytes from others, so they accept invalid
 * text without reporting it.
 */
#include "dori/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace dori::utf8 {
namespace {

// The top bit of each of eight bytes. ASCII bytes have it clear, so a zero result means eight
// ASCII characters in either byte order.
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Length of the valid sequence starting at i, or 0 when it is invalid. The
// rules are those of the Unicode standard (no overlongs, no surrogates, at
// most U+10FFFF); an invalid sequence is replaced by one U+FFFD per maximal
// invalid prefix, as most decoders do.
std::size_t valid_length(std::string_view s, std::size_t i, std::size_t* bad_len) {
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t c = b(i);
  *bad_len = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  // These limits apply to the second byte only. Raising `lo` after E0 and F0 shuts out overlong
  // forms; lowering `hi` after ED shuts out surrogates, and after F4 values above U+10FFFF.
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) need = 1;
  else if (c == 0xE0) { need = 2; lo = 0xA0; }
  else if (c >= 0xE1 && c <= 0xEC) need = 2;
  else if (c == 0xED) { need = 2; hi = 0x9F; }
  else if (c >= 0xEE && c <= 0xEF) need = 2;
  else if (c == 0xF0) { need = 3; lo = 0x90; }
  else if (c >= 0xF1 && c <= 0xF3) need = 3;
  else if (c == 0xF4) { need = 3; hi = 0x8F; }
  else return 0;
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) { *bad_len = k; return 0; }
    std::uint8_t d = b(i + k);
    std::uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    // The offending byte is not counted, as it may start a character. In E2 82 41 the check fails
    // at k = 2, so two bytes are replaced and the "A" is kept.
    if (d < l || d > h) { *bad_len = k; return 0; }
  }
  return need + 1;
}

}  // namespace

std::string lossy(std::string_view s) {
  // Most texts are valid already: checked a word at a time, copied at once.
  if (valid(s)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t bad = 1;
    std::size_t n = valid_length(s, i, &bad);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      i += bad;
    }
  }
  return out;
}

bool valid(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Runs of ASCII, eight bytes at a time.
    if (std::uint64_t word = 0; i + sizeof word <= s.size()) {
      // Copied rather than read through a cast pointer, since the position may not be aligned for
      // a word.
      std::memcpy(&word, s.data() + i, sizeof word);
      if ((word & kHighBits) == 0) {
        i += sizeof word;
        continue;
      }
    }
    // Reached for a word with a non-ASCII byte or for the last few bytes; one character is
    // checked, then whole words are tried again.
    std::size_t bad = 1;
    std::size_t n = valid_length(s, i, &bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The lead byte takes the top bits and each further byte six more: U+20AC becomes E2 82 AC.
void append(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Expects a value of at most U+10FFFF and, unlike `append`, writes a surrogate as it is. U+1F600
// becomes D83D DE00.
void append_utf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

std::string from_utf16(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      append(out, u);  // a lone surrogate becomes U+FFFD
    }
  }
  return out;
}

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += !continues(c);
  return n;
}

// At the start of a character `at` comes back unchanged, so to step over one, pass a position
// after its first byte.
std::size_t char_end(std::string_view text, std::size_t at) {
  while (at < text.size() && continues(text[at])) ++at;
  return at;
}

std::size_t char_start(std::string_view text, std::size_t at) {
  while (at > 0 && continues(text[at])) --at;
  return at;
}

std::optional<std::size_t> code_point_cut(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (continues(text[at])) continue;
    // Tested only at a character's start, so the cut never splits one: "aé€" with a count of 2
    // gives 3, and with 3 gives none.
    if (seen == count) return at;
    ++seen;
  }
  return std::nullopt;
}

std::string shorten(std::string_view text, std::size_t count) {
  const std::optional<std::size_t> cut = code_point_cut(text, count);
  if (!cut) return std::string(text);
  // The added mark is not part of `count`, so a cut text has `count` + 1 code points.
  return std::string(text.substr(0, *cut)) + "\u2026";
}

}  // namespace dori::utf8
