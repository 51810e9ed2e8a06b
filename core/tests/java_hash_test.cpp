#include "dori/core/java_hash.hpp"

#include <gtest/gtest.h>

namespace {

namespace java_hash = dori_core::java_hash;

TEST(JavaHash, StringHashOverUtf16CodeUnits) {
  const struct {
    const char* text;
    std::int32_t hash;
  } cases[] = {
      {"", 0},
      {"a", 97},
      {"hello", 99162322},
      {"polygenelubricants", -2147483648},  // wraps to the lowest value
      {"\xC3\xA9", 233},                    // é: one unit
      {"\xF0\x9F\x98\x80", 1772899},        // U+1F600: the pair D83D DE00
      {"\xC3", 65533},                      // a cut sequence counts as U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(java_hash::string_hash(c.text), c.hash) << c.text;
}

TEST(JavaHash, TableOrderByBucketThenPresentOrder) {
  // "x" 120, "e" 101, "b" 98, "d" 100: buckets at capacity 2 are 0, 1, 0, 0.
  const std::vector<std::string> keys = {"e", "x", "b", "d"};
  EXPECT_EQ(java_hash::table_order(keys, 2), (std::vector<std::string>{"x", "b", "d", "e"}));
  EXPECT_EQ(java_hash::table_order(keys, 4), (std::vector<std::string>{"x", "d", "e", "b"}));
  EXPECT_EQ(java_hash::table_order(keys, 1), keys);
}

}  // namespace
