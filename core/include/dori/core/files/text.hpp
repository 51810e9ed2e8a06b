#pragma once
// Small text helpers: fixed-decimal numbers, Java's trim, folder-name slugs
// and Base64.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dori_core::files {

// `value` with exactly `decimals` digits after the point (callers pass 0 to
// 3), rounded half up on the shortest decimal text of the value. NaN and the
// infinities are written "NaN", "inf" and "-inf".
std::string format_decimal(double value, unsigned decimals);

// `text` without the characters at both ends whose code point is U+0020 or
// below. A slice of the input.
std::string_view trim_java(std::string_view text);

// The text lower-cased with the full Unicode rules; a-z, 0-9, "_" and "-"
// are kept and every run of other characters becomes one "-".
std::string slugify(std::string_view text);

// The bytes of Base64 characters of the standard alphabet ("+" and "/"),
// added one at a time; leftover bits at the end are dropped. What the
// strict reader below and the launcher's lenient one share: each decides
// for itself what else a text may hold.
class Base64Bytes {
 public:
  explicit Base64Bytes(std::size_t characters) { bytes_.reserve(characters * 3 / 4); }
  // False, taking nothing, for a character outside the alphabet.
  bool add(char c);
  std::vector<std::uint8_t> take() && { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

// Standard Base64 ("+" and "/", at most two "=" at the end); nothing when
// the text holds any other character or has an impossible length.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);
// Standard Base64 with "=" padding.
std::string encode_base64(std::span<const std::uint8_t> bytes);

}  // namespace dori_core::files
