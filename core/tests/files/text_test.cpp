/*
 * Exercises the text helpers with tables of inputs and exact expected outputs: decimal formatting,
 * trimming, slugs and Base64. Each table is walked by one loop of EXPECT checks, so a wrong row
 * does not stop the rows after it. The two Base64 directions are tied together, as what the
 * encoder writes must decode to the same bytes.
 */
#include "dori/core/files/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace dori_core::files;

// Digits are rounded from the shortest decimal text of the double, not from its exact binary
// value. 2.675 is stored slightly below 2.675, yet its text ends in 5 and gives 2.68. Ties go away
// from zero, so -2.5 becomes -3, a carry may add a digit (99.95 to 100.0), and the sign survives
// rounding to zero.
TEST(FormatDecimal, RoundsHalfUpOnTheShortestText) {
  struct Case {
    double value;
    unsigned decimals;
    const char* text;
  } cases[] = {
      {0.5, 3, "0.500"},      {0.5, 0, "1"},         {2.675, 2, "2.68"},  // printf would give 2.67
      {9.999, 2, "10.00"},    {1234, 0, "1234"},     {128.0 / 255, 3, "0.502"},
      {-0.0001, 2, "-0.00"},  {0, 1, "0.0"},         {-0.0, 1, "-0.0"},
      {0.86, 3, "0.860"},     {0.12, 3, "0.120"},    {1, 3, "1.000"},
      {99.95, 1, "100.0"},    {0.0004999, 3, "0.000"}, {1e-7, 3, "0.000"},
      {-2.5, 0, "-3"},        {1e23, 0, "100000000000000000000000"},
      {1.25, 1, "1.3"},       {0.125, 2, "0.13"},    {123.456, 0, "123"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_decimal(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(FormatDecimal, NonFiniteValuesAreWrittenAsTheirPlainText) {
  EXPECT_EQ(format_decimal(std::nan(""), 2), "NaN");
  EXPECT_EQ(format_decimal(std::numeric_limits<double>::infinity(), 1), "inf");
  EXPECT_EQ(format_decimal(-std::numeric_limits<double>::infinity(), 0), "-inf");
}

// Only the ends are trimmed, so the space inside "a b" stays. The view holding a NUL is built with
// an explicit length of 4, because a plain C string would end at that first byte.
TEST(TrimJava, RemovesControlCharactersAndSpacesOnly) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {" \t \t ", ""},
      {"", ""},
      {"  a b \n", "a b"},
      {std::string_view("\0\x1f" "x" "\x7f", 4), "x\x7f"},        // DEL is above U+0020
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},                 // U+00A0 stays
      {"\x01\x02\x03", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_java(c.in), c.out);
}

// The result points into the caller's buffer, two bytes in, so it is valid only while that text
// lives unchanged.
TEST(TrimJava, ReturnsASliceOfTheInput) {
  std::string text = "  core  ";
  std::string_view trimmed = trim_java(text);
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(trimmed.size(), 4u);
}

// Lower-casing comes before replacement, which is why the Kelvin sign survives as k. A dash in the
// input is kept and is not part of a run: in "a -b" the space gives one dash and the original dash
// follows it.
TEST(Slugify, LowerCasesAndTurnsRunsIntoOneDash) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"My Profile!", "my-profile-"},
      {"\xC3\x89t\xC3\xA9 2024", "-t-2024"},  // Été 2024
      {"a -b", "a--b"},
      {"Cape_01", "cape_01"},
      {"", ""},
      {"---", "---"},
      {"A  &  B", "a-b"},
      {"\xE2\x84\xAA", "k"},                 // KELVIN SIGN lower-cases to ASCII k
      {"\xC4\xB0x", "i-x"},                  // U+0130 becomes i + U+0307
      {"\xF0\x9F\x98\x80 ok", "-ok"},        // a character outside the BMP
      {"x\xff" "y", "x-y"},                  // invalid UTF-8 is one run character
  };
  for (const auto& c : cases) EXPECT_EQ(slugify(c.in), c.out) << c.in;
}

// An empty vector is a successful decode of empty text, while nullopt means refusal. Padding may
// be left out, but a single left-over character carries just 6 bits and cannot make a byte. In
// "QR==" the bits 010000 010001 give 0x41, and the last 0001 is dropped.
TEST(DecodeBase64, Table) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    const char* in;
    std::optional<Bytes> out;
  } cases[] = {
      {"", Bytes{}},
      {"QQ==", Bytes{0x41}},
      {"QQ", Bytes{0x41}},
      {"QUI=", Bytes{0x41, 0x42}},
      {"QUJD", Bytes{0x41, 0x42, 0x43}},
      {"+/+/", Bytes{0xfb, 0xff, 0xbf}},
      {"QR==", Bytes{0x41}},  // left-over bits are dropped unchecked
      {"QQ===", std::nullopt},
      {"Q", std::nullopt},
      {"QUJDR", std::nullopt},
      {"Q Q=", std::nullopt},
      {"QQ==\n", std::nullopt},
      {"QQ-_", std::nullopt},  // the URL alphabet is not accepted
      {"Q=Q=", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_base64(c.in), c.out) << c.in;
}

TEST(EncodeBase64, PadsAndReadsBack) {
  using Bytes = std::vector<std::uint8_t>;
  const std::pair<Bytes, const char*> cases[] = {
      {{}, ""},
      {{0x41}, "QQ=="},
      {{0x41, 0x42}, "QUI="},
      {{0x41, 0x42, 0x43}, "QUJD"},
      {{0xfb, 0xff, 0xbf, 0x00}, "+/+/AA=="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode_base64(bytes), text);
    EXPECT_EQ(decode_base64(text), bytes) << text;
  }
  // Padding rounds up to whole groups: 32 bytes make 11 groups of three, and 11 times 4 characters
  // is 44.
  EXPECT_EQ(encode_base64(Bytes(32, 0xff)).size(), 44u);
}

}  // namespace
