/*
 * Pins down how loosely typed JSON is turned into integers and strings, and how request bodies are
 * written out. The readers give an empty optional where a value doesn't fit, so callers need no
 * exception handling for odd replies. The field helpers apply the same conversions to a named
 * member of an object, and the writer's output is compared byte for byte.
 */
#include "dori/net/json.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using dori_core::Json;
namespace nj = dori_net::json;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(NetJson, AsI64ReadsEveryKind) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> want;
  };
  // JSON numbers are cut toward zero and saturate at the 64-bit limits, while text must be a whole
  // integer in range. So 18446744073709551615 as a number gives the maximum, but
  // "9223372036854775808" as text gives nothing.
  const Case cases[] = {
      {"42", 42},
      {"-7", -7},
      {"9223372036854775807", kMax},
      {"18446744073709551615", kMax},  // above the signed range: saturated
      {"2.9", 2},
      {"-2.9", -2},  // cut toward zero
      {"1e300", kMax},
      {"-1e300", kMin},
      {R"("123")", 123},
      {R"("-123")", -123},
      {R"("+5")", 5},
      {R"("9223372036854775808")", std::nullopt},  // out of range as text
      {R"("1.5")", std::nullopt},
      {R"(" 1")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("-")", std::nullopt},
      {R"("+-1")", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[1]", std::nullopt},
      {R"({"a":1})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(nj::as_i64(Json::parse(c.json)), c.want) << c.json;
  // JSON text has no NaN, so the value is built directly; it converts to 0 and not to an empty
  // result.
  EXPECT_EQ(nj::as_i64(Json(std::numeric_limits<double>::quiet_NaN())), 0);
}

TEST(NetJson, AsStringAndGetString) {
  struct Case {
    const char* json;
    std::optional<std::string> want;
  };
  // Fractions keep their point, so 1.0 stays "1.0". Large values switch to an exponent at 1e16,
  // and small ones somewhere between 0.000012 and 0.0000012. Null, arrays and objects have no text
  // form.
  const Case cases[] = {
      {R"("text")", "text"}, {"true", "true"},    {"false", "false"},    {"12", "12"},
      {"-3", "-3"},          {"1.5", "1.5"},      {"null", std::nullopt}, {"[]", std::nullopt},
      {"{}", std::nullopt},  {"1.0", "1.0"},      {"0.1", "0.1"},        {"1e21", "1e21"},
      {"-2.5e-7", "-2.5e-7"}, {"1e15", "1000000000000000.0"}, {"1e16", "1e16"}, {"0.00012", "0.00012"},
      {"0.000012", "0.000012"}, {"0.0000012", "1.2e-6"}, {"18446744073709551615", "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(nj::as_string(Json::parse(c.json)), c.want) << c.json;

  Json obj = Json::parse(R"({"s": "x", "n": 3, "o": {}})");
  EXPECT_EQ(nj::get_string(obj, "s"), "x");
  EXPECT_EQ(nj::get_string(obj, "n"), "3");
  EXPECT_EQ(nj::get_string(obj, "o"), std::nullopt);
  EXPECT_EQ(nj::get_string(obj, "missing"), std::nullopt);
  EXPECT_EQ(nj::get_string(Json::parse(R"(["s"])"), "s"), std::nullopt);

  EXPECT_EQ(nj::get_i64(obj, "n"), 3);
  EXPECT_EQ(nj::get_i64(obj, "s"), std::nullopt);
  EXPECT_EQ(nj::get_i64(Json::parse(R"({"a": "-12"})"), "a"), -12);
  // The key "0" is not taken as an array index; only objects have fields.
  EXPECT_EQ(nj::get_i64(Json::parse("[3]"), "0"), std::nullopt);
}

TEST(NetJson, StringFieldOnlyFromObjectsAndStrings) {
  EXPECT_EQ(nj::string_field(R"({"id": "abc", "n": 1})", "id"), "abc");
  // Unlike get_string, this helper does not convert: a number under the key counts as absent. It
  // also takes raw text, so input that doesn't parse simply gives nothing.
  EXPECT_EQ(nj::string_field(R"({"id": "abc", "n": 1})", "n"), std::nullopt);
  EXPECT_EQ(nj::string_field(R"({"id": "abc"})", "url"), std::nullopt);
  EXPECT_EQ(nj::string_field(R"(["id"])", "id"), std::nullopt);
  EXPECT_EQ(nj::string_field("not json", "id"), std::nullopt);
}

TEST(NetJson, JsonBodyIsCompactWithLineSeparatorsEscaped) {
  Json v = Json::object();
  // The value holds the two separator characters themselves; the raw string below expects them as
  // six-character escapes.
  v["itemId"] = "a\u2028b\u2029c";
  v["n"] = 1;
  EXPECT_EQ(dori_net::http::json_body(v), R"({"itemId":"a\u2028b\u2029c","n":1})");

  Json ordered = Json::object();
  // Adding b before a shows that members are written in insertion order, not sorted.
  ordered["b"] = 1;
  ordered["a"] = Json::array({true, nullptr});
  // Infinity has no JSON form and becomes null, while negative zero keeps its sign.
  ordered["f"] = Json::array({1.0, 0.1, 1e21, -0.0, std::numeric_limits<double>::infinity()});
  // Control characters below 0x20 are escaped, but 0x7f, the accented letter and the slash pass
  // through unchanged.
  ordered["text"] = "\"\\\b\t\n\f\r\x01\x1f\x7f é/";
  EXPECT_EQ(dori_net::http::json_body(ordered),
            R"({"b":1,"a":[true,null],"f":[1.0,0.1,1e21,-0.0,null],"text":"\"\\\b\t\n\f\r\u0001\u001f)" "\x7f"
            R"( é/"})");
  // Text that isn't valid UTF-8 turns the whole body into null instead of throwing.
  EXPECT_EQ(dori_net::http::json_body(Json({{"k", std::string("bad\xff")}})), "null");
}

}  // namespace
