/*
 * Checks the helpers that read loosely typed JSON values and write JSON text. Reading a number
 * from a value is lenient about blanks and range, while parsing a decimal text is strict about its
 * form. Writing is checked by comparing whole texts, so indentation, escapes and dropped members
 * all count.
 */
#include "dori/core/data/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

namespace json = dori_core::data::json;
using dori_core::Json;

struct I64Case {
  const char* name;
  Json value;
  // Empty means the value is not a number at all, which differs from a result of 0, as NaN gives.
  std::optional<std::int64_t> expected;
};

TEST(DataJson, AsI64ReadsNumbersAndNumberTexts) {
  // Fractions are cut towards zero, so 7.9 gives 7 and -2.5 gives -2. Values past the 64-bit range
  // stop at its nearest end instead of wrapping.
  const I64Case cases[] = {
      {"integer", 12, 12},
      {"negative integer", -40, -40},
      {"text with blanks", " 7.9 ", 7},
      {"negative fraction", -2.5, -2},
      {"huge float", 1e300, std::numeric_limits<std::int64_t>::max()},
      {"huge negative float", -1e300, std::numeric_limits<std::int64_t>::min()},
      {"unsigned past the range", std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::int64_t>::max()},
      {"exponent text", "1e3", 1000},
      {"text with a plus", "+4", 4},
      {"infinite text", "-inf", std::numeric_limits<std::int64_t>::min()},
      {"NaN text", "NaN", 0},
      {"letters", "abc", std::nullopt},
      {"text with a trailing letter", "12a", std::nullopt},
      {"a lone point", ".", std::nullopt},
      {"empty text", "", std::nullopt},
      {"true", true, std::nullopt},
      {"null", nullptr, std::nullopt},
      {"array", Json::array({1}), std::nullopt},
      {"object", Json::object(), std::nullopt},
  };
  for (const I64Case& c : cases) EXPECT_EQ(json::as_i64(c.value), c.expected) << c.name;
}

TEST(DataJson, ParseDecimalFollowsTheLiteralForms) {
  EXPECT_EQ(json::parse_decimal("1.5"), 1.5);
  EXPECT_EQ(json::parse_decimal("1."), 1.0);
  EXPECT_EQ(json::parse_decimal(".5"), 0.5);
  EXPECT_EQ(json::parse_decimal("-2e-1"), -0.2);
  EXPECT_EQ(json::parse_decimal("Infinity"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(json::parse_decimal("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(json::parse_decimal("1e-400"), 0.0);
  // NaN is not equal to itself, so it needs isnan and not a comparison.
  EXPECT_TRUE(std::isnan(*json::parse_decimal("nan")));
  // The whole text must match, so blanks at either end are refused here although as_i64 accepts "
  // 7.9 ".
  for (const char* bad : {"", "+", "e5", "1e", "1e+", "0x10", " 1", "1 ", "1,5", "--1", "infinit"}) {
    EXPECT_FALSE(json::parse_decimal(bad)) << bad;
  }
}

TEST(DataJson, FromF32WritesTheFloatsOwnDigits) {
  // Widened to double, 0.1f would print as 0.10000000149011612; the shortest digits of the float
  // itself are wanted.
  EXPECT_EQ(json::pretty_text(Json{{"v", json::from_f32(0.1f)}}), "{\n  \"v\": 0.1\n}");
  EXPECT_EQ(json::pretty_text(Json{{"v", json::from_f32(1.0f)}}), "{\n  \"v\": 1.0\n}");
  EXPECT_EQ(json::pretty_text(Json{{"v", json::from_f32(0.9f)}}), "{\n  \"v\": 0.9\n}");
  // JSON has no NaN or infinity, so these become null, and pretty_text then drops such a member
  // from its object.
  EXPECT_TRUE(json::from_f32(std::numeric_limits<float>::quiet_NaN()).is_null());
  EXPECT_TRUE(json::from_f32(-std::numeric_limits<float>::infinity()).is_null());
}

TEST(DataJson, PrettyTextDropsNullMembersAtEveryDepth) {
  const Json value = Json::parse(R"({"a": null, "b": [null, {"c": null}]})");
  // A null inside an array stays, since removing it would shift the later elements.
  EXPECT_EQ(json::pretty_text(value), "{\n  \"b\": [\n    null,\n    {}\n  ]\n}");
  EXPECT_EQ(json::pretty_text(Json::object()), "{}");
  EXPECT_EQ(json::pretty_text(Json{{"k", "<a & b='c'>"}}), "{\n  \"k\": \"\\u003ca \\u0026 b\\u003d\\u0027c\\u0027\\u003e\"\n}");
}

TEST(DataJson, IsTrueTakesBooleansAndTrueTexts) {
  EXPECT_TRUE(json::is_true(true));
  EXPECT_TRUE(json::is_true("TRUE"));
  EXPECT_TRUE(json::is_true("tRuE"));
  EXPECT_FALSE(json::is_true(false));
  EXPECT_FALSE(json::is_true(" true"));
  EXPECT_FALSE(json::is_true(1));
  EXPECT_FALSE(json::is_true(nullptr));
}

}  // namespace
