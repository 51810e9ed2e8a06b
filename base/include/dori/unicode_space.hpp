#pragma once
// Unicode white space (the White_Space property) in UTF-8 text.

#include <cstddef>
#include <string_view>
#include <vector>

namespace dori::unicode_space {

// The number of bytes of white space that end `text`.
inline std::size_t trailing_space_bytes(std::string_view text) {
  // Multi-byte white space: U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
  // U+2029, U+202F, U+205F, U+3000.
  auto multi_byte_at_end = [](std::string_view t) -> std::size_t {
    auto ends = [&](std::string_view s) { return t.size() >= s.size() && t.substr(t.size() - s.size()) == s; };
    if (ends("\xC2\x85") || ends("\xC2\xA0")) return 2;
    if (ends("\xE1\x9A\x80") || ends("\xE2\x80\xA8") || ends("\xE2\x80\xA9") || ends("\xE2\x80\xAF") ||
        ends("\xE2\x81\x9F") || ends("\xE3\x80\x80"))
      return 3;
    if (t.size() >= 3 && t.substr(t.size() - 3, 2) == "\xE2\x80") {
      auto last = static_cast<unsigned char>(t.back());
      if (last >= 0x80 && last <= 0x8A) return 3;
    }
    return 0;
  };
  std::size_t end = text.size();
  while (end > 0) {
    char c = text[end - 1];
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      --end;
      continue;
    }
    std::size_t n = multi_byte_at_end(text.substr(0, end));
    if (n == 0) break;
    end -= n;
  }
  return text.size() - end;
}

// True when the text is empty or white space only.
inline bool is_blank(std::string_view text) { return trailing_space_bytes(text) == text.size(); }

// Byte length of the white-space character at `i`, 0 for any other.
inline std::size_t space_at(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  unsigned c = at(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;
  if (c == 0xE2 && at(1) == 0x80 &&
      ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
    return 3;
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
  return 0;
}

// The runs of text between runs of white space.
inline std::vector<std::string_view> split(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < s.size();) {
    if (std::size_t n = space_at(s, i)) {
      if (start != std::string_view::npos) out.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
      i += n;
    } else {
      if (start == std::string_view::npos) start = i;
      ++i;
    }
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

// The text without white space at both ends.
inline std::string_view trim(std::string_view s) {
  auto words = split(s);
  if (words.empty()) return {};
  const char* end = words.back().data() + words.back().size();
  return {words.front().data(), static_cast<std::size_t>(end - words.front().data())};
}

}  // namespace dori::unicode_space
