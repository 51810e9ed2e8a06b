#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dori::utf8 {

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy(std::string_view bytes);
// True when the bytes are valid UTF-8.
bool valid(std::string_view bytes);

// Appends the UTF-8 form of a code point; a surrogate or a value above
// U+10FFFF is written as U+FFFD.
void append(std::string& out, char32_t code_point);
// Appends the UTF-16 code units of a code point.
void append_utf16(std::u16string& out, char32_t code_point);
// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string from_utf16(std::u16string_view units);

// True for a byte that continues a character (10xxxxxx), not one that
// starts it.
constexpr bool continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
// The number of code points: the bytes that start one.
std::size_t code_points(std::string_view text);
// `at` moved on past the continuation bytes there: the next character's
// start, or the text's end.
std::size_t char_end(std::string_view text, std::size_t at);
// `at` (below the text's size) moved back to the start of the character it
// is inside.
std::size_t char_start(std::string_view text, std::size_t at);

// The byte length of the first `count` code points; none when the text has
// no more than that.
std::optional<std::size_t> code_point_cut(std::string_view text, std::size_t count);
// The text cut after `count` code points with "…" added; shorter text as it is.
std::string shorten(std::string_view text, std::size_t count);

}  // namespace dori::utf8
