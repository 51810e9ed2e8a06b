#pragma once
// Unicode white space (the White_Space property) at the end of UTF-8 text.

#include <cstddef>
#include <string_view>

namespace dori_core::unicode_space {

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

}  // namespace dori_core::unicode_space
