// Stepping through UTF-8 text by characters: counts, the start and end of
// the character at a byte, and cuts after a number of characters.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "dori/utf8.hpp"

namespace {

// "a", "é" (2 bytes), "€" (3), "😀" (4), "b".
constexpr std::string_view kMixed = "a\u00e9\u20ac\U0001F600b";

TEST(Utf8, CharacterBoundariesFromAnyByte) {
  const struct {
    std::size_t at;
    std::size_t start;  // char_start
    std::size_t end;    // char_end
  } cases[] = {
      {0, 0, 0},   {1, 1, 1},  // "a", then the lead of "é"
      {2, 1, 3},                // inside "é"
      {4, 3, 6},  {5, 3, 6},   // inside "€"
      {7, 6, 10}, {9, 6, 10},  // inside "😀"
      {10, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(dori::utf8::char_start(kMixed, c.at), c.start);
    EXPECT_EQ(dori::utf8::char_end(kMixed, c.at), c.end);
  }
  EXPECT_EQ(dori::utf8::char_end(kMixed, kMixed.size()), kMixed.size()) << "the end stays the end";
  EXPECT_EQ(dori::utf8::char_end("\x80\x80", 0), 2u) << "stray continuation bytes end at the text's end";
  EXPECT_EQ(dori::utf8::char_start("\x80\x80", 1), 0u) << "and start at its start";
}

TEST(Utf8, CountsAndCutsByCharacters) {
  EXPECT_EQ(dori::utf8::code_points(kMixed), 5u);
  EXPECT_EQ(dori::utf8::code_points(""), 0u);
  const struct {
    std::size_t count;
    std::optional<std::size_t> cut;
  } cases[] = {{0, 0}, {2, 3}, {3, 6}, {4, 10}, {5, std::nullopt}, {9, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(dori::utf8::code_point_cut(kMixed, c.count), c.cut) << c.count;
}

}  // namespace
