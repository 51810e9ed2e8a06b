/*
 * Turns numbers and bytes into text and decodes Base64 without using the locale. Decimals are
 * rounded on the shortest digits that read back to the value, so the work is done on strings
 * rather than in binary arithmetic. Base64 decoding passes each character to an accumulator that
 * carries unfinished bits from one call to the next, and the first character outside the alphabet
 * ends it with no result.
 */
#include "dori/core/files/text.hpp"

#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "dori/core/unicode_case.hpp"

namespace dori_core::files {
namespace {

// The shortest decimal digits that read back to |value|, split at the point
// into integer and fraction digits (positional, never an exponent).
struct PlainDigits {
  std::string integer;
  std::string fraction;
};

// Takes a finite, non-negative value. The scientific form gives the digits, and its exponent
// places the point: 1234.5 is written 1.2345e+03, so the digits 12345 split after 3 + 1 places
// into "1234" and "5".
PlainDigits plain_digits(double magnitude) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  auto e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view exp_text = text.substr(e + 1);
  // to_chars writes "e+03" but from_chars accepts no plus sign; left in, it would leave the
  // exponent at 0.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  PlainDigits out;
  if (exponent >= 0) {
    auto int_len = static_cast<std::size_t>(exponent) + 1;
    // Too few digits to reach the point: 1e20 has the single digit "1" and gets 20 zeros.
    if (digits.size() <= int_len) {
      out.integer = digits + std::string(int_len - digits.size(), '0');
    } else {
      out.integer = digits.substr(0, int_len);
      out.fraction = digits.substr(int_len);
    }
  } else {
    out.integer = "0";
    // 0.00125 is 1.25e-03, so two zeros go before "125".
    out.fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return out;
}

// Adds one to a decimal digit string, growing it when every digit was 9.
void increment_digits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The inverse of the alphabet in encode_base64. Padding and white space give -1 as well.
int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool is_slug_char(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

}  // namespace

// Rounds half away from zero on the decimal digits: 1.005 with two decimals gives "1.01", although
// the stored binary value lies slightly below 1.005.
std::string format_decimal(double value, unsigned decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";

  PlainDigits plain = plain_digits(std::fabs(value));
  std::string digits = plain.integer + plain.fraction.substr(0, decimals);
  if (plain.fraction.size() < decimals) digits.append(decimals - plain.fraction.size(), '0');
  // The carry may add a digit: 9.996 with two decimals goes from "999" to "1000". The integer
  // length is therefore taken afterwards, counted from the end, which gives "10.00".
  if (plain.fraction.size() > decimals && plain.fraction[decimals] >= '5') increment_digits(digits);

  // The sign bit survives rounding, so -0.001 with two decimals reads "-0.00".
  std::string out = std::signbit(value) ? "-" : "";
  std::size_t int_len = digits.size() - decimals;
  out += digits.substr(0, int_len);
  if (decimals > 0) {
    out += '.';
    out += digits.substr(int_len);
  }
  return out;
}

std::string_view trim_java(std::string_view text) {
  // Code points up to U+0020 are single bytes in UTF-8 and never occur
  // inside a longer sequence, so trimming bytes is trimming characters.
  auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A run of other characters becomes one dash, also at either end. A dash in the text is kept and
// ends the run, so "a - b" gives "a---b".
std::string slugify(std::string_view text) {
  const icu::UnicodeString lower = icu::UnicodeString::fromUTF8(unicode_case::lower(text));

  std::string out;
  bool in_run = false;
  // Every character outside ASCII is a run character, so walking UTF-16
  // units (a surrogate pair is two run units) gives the same slug.
  for (std::int32_t i = 0; i < lower.length(); ++i) {
    char16_t c = lower.charAt(i);
    if (is_slug_char(c)) {
      out += static_cast<char>(c);
      in_run = false;
    } else if (!in_run) {
      out += '-';
      in_run = true;
    }
  }
  return out;
}

bool Base64Bytes::add(char c) {
  const int v = base64_value(c);
  if (v < 0) return false;
  // The buffer holds the bits not yet output. "TW" is 19 and 22: 19 * 64 + 22 = 1238 in 12 bits,
  // which gives the byte 77 and leaves the value 6 in 4 bits.
  buffer_ = (buffer_ << 6) | static_cast<std::uint32_t>(v);
  bits_ += 6;
  if (bits_ >= 8) {
    bits_ -= 8;
    bytes_.push_back(static_cast<std::uint8_t>(buffer_ >> bits_));
    buffer_ &= (1u << bits_) - 1;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::size_t padding = 0;
  while (!text.empty() && text.back() == '=') {
    text.remove_suffix(1);
    ++padding;
  }
  // Padding may be left out. One character over a multiple of four carries only 6 bits, too few
  // for a byte.
  if (padding > 2 || text.size() % 4 == 1) return std::nullopt;
  Base64Bytes bytes(text.size());
  for (const char c : text) {
    if (!bytes.add(c)) return std::nullopt;
  }
  return std::move(bytes).take();
}

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (left > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
    if (left > 2) group |= bytes[i + 2];
    for (std::size_t k = 0; k < 4; ++k) {
      // n bytes fill n + 1 characters: the single byte 0x4D gives "TQ==".
      out.push_back(k <= left ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=');
    }
  }
  return out;
}

}  // namespace dori_core::files
