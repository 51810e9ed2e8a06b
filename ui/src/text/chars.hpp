#pragma once
// Characters of UTF-8 text for the text code: decoding one at a time and
// the Unicode classes that line breaking and word moves need.

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dori_ui::text::chars {

// The character at `at`, moving `at` past it; an invalid sequence reads as
// U+FFFD and is passed over.
inline char32_t next(std::string_view text, std::size_t& at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t i = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(bytes, i, static_cast<std::int32_t>(text.size()), c);
  at = static_cast<std::size_t>(i);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// The start of the character that ends just before `at`.
inline std::size_t previous_start(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t i = static_cast<std::int32_t>(at);
  U8_BACK_1(bytes, 0, i);
  return static_cast<std::size_t>(i);
}

// The Unicode White_Space property.
inline bool white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

// Letters, digits and the underscore, and every alphabetic or numeric
// character.
inline bool word(char32_t c) {
  if (c == U'_') return true;
  const auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK) != 0;
}

// Characters in a text (each invalid byte counts as one).
inline std::size_t count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size(); ++n) next(text, at);
  return n;
}

}  // namespace dori_ui::text::chars
